#pragma once
#include <QFrame>

// The main window's progress bar (`picProgress`). It keeps the box it was
// last given and draws it again on every repaint, so covering and uncovering
// the window never loses the progress shown. Positions are the bar's own
// twips (15 twips per logical pixel).
class ProgressBar : public QFrame {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    // Empties the bar.
    void ClearBar();
    // Filled box from (0, 0) to (x, bar height). A box drawn over a wider one
    // leaves the wider one showing, as paint over paint would.
    void DrawBox(double xTwips);
    // The box to the bar's full width.
    void FillBar();
    double BarWidthTwips() const;
    // Right edge of the box shown, in twips; 0 when the bar is empty.
    double FilledTo() const { return m_boxTwips; }

    static QColor ProgressColour() { return QColor(10, 36, 106); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_boxTwips = 0;
};
