#pragma once
#include "platform/UiLanguage.h"

#include <QTranslator>

// Puts the user interface in one language for as long as it lives. The
// design's Chinese texts are the source texts, so Chinese needs nothing;
// English installs the translation built into the program. Make it before
// the first window: texts are translated as the controls are built.
class UiTranslator {
public:
    explicit UiTranslator(UiLanguage language);
    ~UiTranslator();
    UiTranslator(const UiTranslator&) = delete;
    UiTranslator& operator=(const UiTranslator&) = delete;

    // False for Chinese, and for English should the translation be missing
    // (the interface then stays Chinese).
    bool Installed() const { return m_installed; }

private:
    QTranslator m_translator;
    bool m_installed = false;
};
