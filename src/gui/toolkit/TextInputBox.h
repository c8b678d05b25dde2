#pragma once
#include <QPlainTextEdit>
#include <QStringView>

// The text page's input box (`txtString`). Qt lays a paragraph out as it is
// inserted, and wrapping at word boundaries makes one long run without
// blanks (a pasted key or encoded blob) cost time growing with its square.
// The box therefore picks its wrap mode from the text before every insertion:
// at word boundaries as usual, anywhere when such a run is present.
class TextInputBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextInputBox(QWidget* parent = nullptr);

    // Replaces the whole text.
    void ReplaceText(const QString& text);
    // The wrap mode the text needs; the box keeps its mode when it already fits.
    void FitWrapMode(QStringView text);
    static bool HasLongRunWithoutBlanks(QStringView text);

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
