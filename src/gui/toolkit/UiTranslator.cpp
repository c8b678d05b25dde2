#include "gui/toolkit/UiTranslator.h"

#include <QCoreApplication>
#include <QString>

UiTranslator::UiTranslator(UiLanguage language) {
    if (language != UiLanguage::English)
        return;
    m_installed = m_translator.load(QStringLiteral(":/i18n/quorbix_en.qm")) &&
                  QCoreApplication::installTranslator(&m_translator);
}

UiTranslator::~UiTranslator() {
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}
