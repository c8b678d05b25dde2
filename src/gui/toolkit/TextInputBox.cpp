#include "gui/toolkit/TextInputBox.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace {
// Longer runs than this wrap anywhere; shorter ones lay out quickly either way.
constexpr qsizetype kLongestRun = 2000;
// Reading a range through a cursor costs per paragraph; past this share of
// the text, copying the whole raw text is quicker.
constexpr int kWholeTextShare = 6;
} // namespace

TextInputBox::TextInputBox(QWidget* parent) : QPlainTextEdit(parent) {
    // Connected before anyone else can be: the wrap mode is fitted, and the
    // change reported, before the document lays the change out.
    connect(document(), &QTextDocument::contentsChange, this, &TextInputBox::OnContentsChange);
    m_length = document()->characterCount() - 1;
}

bool TextInputBox::HasLongRunWithoutBlanks(QStringView text) {
    qsizetype run = 0;
    for (const QChar unit : text) {
        run = unit.isSpace() ? 0 : run + 1;
        if (run > kLongestRun)
            return true;
    }
    return false;
}

QString TextInputBox::Range(int from, int to) const {
    if (to <= from)
        return {};
    const QTextDocument* doc = document();
    if (to - from > 4096 && to - from > (doc->characterCount() - 1) / kWholeTextShare)
        return doc->toRawText().mid(from, to - from);
    QTextCursor cursor(const_cast<QTextDocument*>(doc));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// Qt's count of removed units is not needed: the lengths before and after
// give it, also where Qt's count is off.
void TextInputBox::OnContentsChange(int position, int /*removed*/, int added) {
    const int oldLength = m_length;
    const int length = document()->characterCount() - 1;
    m_length = length;
    // Qt reports a range that covers the change and may run on past the
    // text's end (its closing paragraph mark) or over units it left as they
    // were. What follows the reported range is unchanged, so the range is
    // measured from the end; a report that does not fit stands for the whole.
    int changedEnd = std::min(position + added, length);
    int oldEnd = oldLength - (length - changedEnd);
    if (position < 0 || position > changedEnd || oldEnd < position) {
        position = 0;
        changedEnd = length;
        oldEnd = oldLength;
    }
    if (oldEnd == position && changedEnd == position)
        return;
    const QString text = Range(position, changedEnd);
    TrackLongRuns(position, oldEnd - position, text);
    emit Edited(position, oldEnd - position, text);
}

int TextInputBox::RunStartBefore(int position) const {
    // Runs near a change are short (a long one is known): read backwards in
    // growing steps until a blank.
    int chunk = 64;
    while (position > 0) {
        const int from = std::max(0, position - chunk);
        const QString piece = Range(from, position);
        for (qsizetype i = piece.size() - 1; i >= 0; --i)
            if (piece[i].isSpace())
                return from + static_cast<int>(i) + 1;
        position = from;
        chunk = std::min(chunk * 4, 1 << 16);
    }
    return 0;
}

int TextInputBox::RunEndFrom(int position) const {
    int chunk = 64;
    while (position < m_length) {
        const int to = std::min(m_length, position + chunk);
        const QString piece = Range(position, to);
        for (qsizetype i = 0; i < piece.size(); ++i)
            if (piece[i].isSpace())
                return position + static_cast<int>(i);
        position = to;
        chunk = std::min(chunk * 4, 1 << 16);
    }
    return m_length;
}

void TextInputBox::TrackLongRuns(int position, int removed, const QString& added) {
    const int addedEnd = position + static_cast<int>(added.size());
    const int delta = static_cast<int>(added.size()) - removed;
    // Known runs that touch the change give its neighbourhood without
    // reading: the part before the change starts where the run did, the part
    // after it ends where the run did.
    int leftStart = -1;
    int rightEnd = -1;
    std::vector<std::pair<int, int>> runs;
    runs.reserve(m_longRuns.size() + 1);
    for (const auto& [start, end] : m_longRuns) {
        if (end < position) {
            runs.emplace_back(start, end);
        } else if (start > position + removed) {
            runs.emplace_back(start + delta, end + delta);
        } else {
            if (start < position)
                leftStart = start;
            if (end > position + removed)
                rightEnd = end + delta;
        }
    }
    if (leftStart < 0)
        leftStart = RunStartBefore(position);
    if (rightEnd < 0)
        rightEnd = RunEndFrom(addedEnd);

    // [leftStart, position) and [addedEnd, rightEnd) hold no blank; blanks or
    // the text's ends lie just outside. The runs in between are whole.
    std::vector<std::pair<int, int>> found;
    int runStart = leftStart;
    auto close = [&found, &runStart](int end) {
        if (end - runStart > kLongestRun)
            found.emplace_back(runStart, end);
    };
    for (qsizetype i = 0; i < added.size(); ++i) {
        if (added[i].isSpace()) {
            close(position + static_cast<int>(i));
            runStart = position + static_cast<int>(i) + 1;
        }
    }
    close(rightEnd);

    if (!found.empty()) {
        runs.insert(runs.end(), found.begin(), found.end());
        std::sort(runs.begin(), runs.end());
    }
    m_longRuns = std::move(runs);
    FitWrapMode();
}

void TextInputBox::FitWrapMode() {
    const QTextOption::WrapMode mode =
        HasLongRun() ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

void TextInputBox::ReplaceText(const QString& text) {
    // The mode the new text needs is set before it comes in, so that it is
    // laid out once, in that mode.
    setWordWrapMode(HasLongRunWithoutBlanks(text) ? QTextOption::WrapAnywhere
                                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The document's own setPlainText skips the char-format pass over the
    // whole text that the box's setPlainText adds; the caret goes back to the
    // start, where the box's would leave it.
    document()->setPlainText(text);
    moveCursor(QTextCursor::Start);
}

void TextInputBox::insertFromMimeData(const QMimeData* source) {
    // A long run coming in is laid out in the mode it needs; one that forms
    // with the text around it is caught when the change is reported.
    if (source && source->hasText() && HasLongRunWithoutBlanks(source->text()))
        setWordWrapMode(QTextOption::WrapAnywhere);
    QPlainTextEdit::insertFromMimeData(source);
}
