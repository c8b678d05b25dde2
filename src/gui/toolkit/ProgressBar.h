#pragma once
#include <QColor>
#include <QFrame>
#include <QString>

// The main window's progress bar (`picProgress`). It keeps the box it was
// last given and draws it again on every repaint, so covering and uncovering
// the window never loses the progress shown. Positions are the bar's own
// twips (15 twips per logical pixel).
// While a run goes on, its tool tip and accessible description say how to
// stop it, and assistive tools read it as a progress bar: a value from 0 to
// 100 and the running pass's name (ProgressBarAccessible). During a long
// read the tool tip and the spoken name also give the speed and the time
// left; the description keeps its words, and the designed caption beside
// the bar stays as it is.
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
    // How much of the bar the box covers, 0 to 100, rounded down.
    int Percent() const;

    // A run goes on (`pass` names the pass under way, as its caption says
    // it), or none does.
    void SetRunning(bool running, const QString& pass = {});
    bool IsRunning() const { return m_running; }
    const QString& PassName() const { return m_pass; }
    // The read's speed and time left ("12.5 MB/s，剩余 0:05"), or none; only
    // while a run goes on.
    void SetSpeed(const QString& speed);
    const QString& Speed() const { return m_speed; }
    // What a screen reader says: the bar's name, and while a run goes on the
    // pass under way after it.
    QString SpokenName() const;

    // The designed progress colour.
    static QColor ProgressColour() { return QColor(10, 36, 106); }
    // The colour the box is drawn in: the designed one where it stands out
    // from the palette's background, the palette's highlight where it would
    // not (a dark theme).
    QColor BoxColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ReportValue(int before);
    void ShowHint();
    void ReportName();

    double m_boxTwips = 0;
    bool m_running = false;
    QString m_pass;
    QString m_speed;
    // The designed name the accessible description holds between runs.
    QString m_idleDescription;
};
