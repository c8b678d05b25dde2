#include "gui/toolkit/TextInputBox.h"

#include <QMimeData>
#include <QTextOption>

namespace {
// Longer runs than this wrap anywhere; shorter ones lay out quickly either way.
constexpr qsizetype kLongestRun = 2000;
} // namespace

TextInputBox::TextInputBox(QWidget* parent) : QPlainTextEdit(parent) {}

bool TextInputBox::HasLongRunWithoutBlanks(QStringView text) {
    qsizetype run = 0;
    for (const QChar unit : text) {
        run = unit.isSpace() ? 0 : run + 1;
        if (run > kLongestRun)
            return true;
    }
    return false;
}

void TextInputBox::FitWrapMode(QStringView text) {
    const QTextOption::WrapMode mode = HasLongRunWithoutBlanks(text)
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

void TextInputBox::ReplaceText(const QString& text) {
    FitWrapMode(text);
    setPlainText(text);
}

void TextInputBox::insertFromMimeData(const QMimeData* source) {
    // The box as it will be: what it holds now and what comes in.
    if (source && source->hasText() &&
        (HasLongRunWithoutBlanks(source->text()) || HasLongRunWithoutBlanks(toPlainText())))
        setWordWrapMode(QTextOption::WrapAnywhere);
    QPlainTextEdit::insertFromMimeData(source);
}
