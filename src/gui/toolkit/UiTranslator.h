#pragma once
#include "platform/UiLanguage.h"

#include <QTranslator>

// Puts the user interface in one language for as long as it lives. The
// design's Chinese texts are the source texts, so the program's own texts
// need nothing in Chinese; English installs the translation built into the
// program. Qt's own texts (the open dialog, message box buttons, a field's
// context menu) are English at the source, so Chinese installs Qt's Chinese
// translation (qtbase_zh_CN, from qt6-translations-l10n). Make it before the
// first window: texts are translated as the controls are built.
class UiTranslator {
public:
    explicit UiTranslator(UiLanguage language);
    ~UiTranslator();
    UiTranslator(const UiTranslator&) = delete;
    UiTranslator& operator=(const UiTranslator&) = delete;

    // False for Chinese, and for English should the translation be missing
    // (the interface then stays Chinese).
    bool Installed() const { return m_installed; }
    // True when Qt's own texts are in Chinese: the Chinese interface with
    // Qt's translation found.
    bool QtTextsInstalled() const { return m_qtInstalled; }

private:
    QTranslator m_translator;
    QTranslator m_qtTranslator;
    bool m_installed = false;
    bool m_qtInstalled = false;
};
