#pragma once
#include <QPlainTextEdit>
#include <QStringView>

#include <utility>
#include <vector>

// The text page's input box (`txtString`).
//
// It reports every change of its document as the units replaced and the
// units that came in (Edited), so that a listener never reads the whole
// text for a key typed.
//
// Qt lays a paragraph out as it is inserted, and wrapping at word boundaries
// makes one long run without blanks (a pasted key or encoded blob) cost time
// growing with its square. The box therefore keeps the long runs the text
// holds, updated from each change's neighbourhood, and picks its wrap mode
// before the change is laid out: at word boundaries as usual, anywhere while
// such a run is present.
class TextInputBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextInputBox(QWidget* parent = nullptr);

    // Replaces the whole text, the fastest way the box has.
    void ReplaceText(const QString& text);
    // Whether the text holds a run without blanks longer than the box wraps
    // at word boundaries.
    bool HasLongRun() const { return !m_longRuns.empty(); }
    static bool HasLongRunWithoutBlanks(QStringView text);

signals:
    // Units [position, position + removed) of the text became `added`.
    // Positions count UTF-16 units of the raw text, where a paragraph break
    // is one U+2029 (and a line break typed with Shift+Enter one U+2028).
    void Edited(int position, int removed, const QString& added);

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    void OnContentsChange(int position, int removedByQt, int added);
    void TrackLongRuns(int position, int removed, const QString& added);
    void FitWrapMode();
    QString Range(int from, int to) const;
    int RunStartBefore(int position) const;
    int RunEndFrom(int position) const;

    // The document's length as last reported.
    int m_length = 0;
    // Maximal runs without blanks longer than the limit, [start, end), in order.
    std::vector<std::pair<int, int>> m_longRuns;
};
