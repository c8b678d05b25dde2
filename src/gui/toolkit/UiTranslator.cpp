/*
 * Loads and installs one translator for the chosen language and takes it out again at the end of
 * its life; the two flags carry what was installed from the constructor to the destructor.
 */
#include "gui/toolkit/UiTranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>

UiTranslator::UiTranslator(UiLanguage language) {
    if (language == UiLanguage::English) {
        // A failed load skips the install, so the flag is true only when both steps worked.
        m_installed = m_translator.load(QStringLiteral(":/i18n/quorbix_en.qm")) &&
                      QCoreApplication::installTranslator(&m_translator);
        return;
    }
    // Without the package Qt's texts stay English; the program's own are
    // Chinese all the same.
    m_qtInstalled = m_qtTranslator.load(QStringLiteral("qtbase_zh_CN"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                    QCoreApplication::installTranslator(&m_qtTranslator);
}

UiTranslator::~UiTranslator() {
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qtTranslator);
}
