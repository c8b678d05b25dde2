/*
 * Keeps the filled width as one number, m_boxTwips, and derives both the painted box and the
 * reported percentage from it. The drawing calls take Percent() before they change the box and
 * hand it to ReportValue, so assistive tools hear of whole-percent changes. Beside that,
 * SetRunning and SetSpeed hold the run's state, which ShowHint turns into the tool tip and
 * SpokenName into the spoken name. SetRunning(true) has to come before SetSpeed, since a speed
 * given while no run goes on is dropped.
 */
#include "gui/toolkit/ProgressBar.h"
#include "gui/toolkit/ColourContrast.h"

#include "gui/toolkit/FormToolkit.h"

#include <QAccessible>
#include <QPainter>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Non-text parts of a control should stand out at 3:1 or more.
constexpr double kEnoughContrast = 3.0;

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void ProgressBar::ClearBar() {
    const int before = Percent();
    m_boxTwips = 0;
    update();
    ReportValue(before);
}

void ProgressBar::DrawBox(double xTwips) {
    const int before = Percent();
    // The wider of the old and the new box is kept: after 1500, a call with 900 leaves 1500, so a
    // bar used again needs ClearBar first.
    m_boxTwips = std::clamp(std::max(m_boxTwips, xTwips), 0.0, BarWidthTwips());
    update();
    ReportValue(before);
}

void ProgressBar::FillBar() {
    DrawBox(BarWidthTwips());
}

double ProgressBar::BarWidthTwips() const {
    return PixelsToTwips(width());
}

int ProgressBar::Percent() const {
    const double width = BarWidthTwips();
    if (width <= 0 || m_boxTwips <= 0)
        return 0;
    // A bar 200 pixels wide is 3000 twips, so a box of 1000 gives 33. The box is not rescaled with
    // the bar, and one left wider than a narrowed bar stops at 100.
    return std::clamp(static_cast<int>(std::floor(m_boxTwips * 100.0 / width)), 0, 100);
}

void ProgressBar::SetRunning(bool running, const QString& pass) {
    const QString newPass = running ? pass : QString();
    if (running == m_running && newPass == m_pass)
        return;
    // Saved before the hint below overwrites it, and not on a change of pass in mid-run, when the
    // hint itself would be saved as the idle text.
    if (!m_running)
        m_idleDescription = accessibleDescription();
    const bool started = running && !m_running;
    const bool ended = !running && m_running;
    m_running = running;
    m_pass = newPass;
    if (started) {
        setAccessibleDescription(tr("按 Esc 停止"));
        ShowHint();
    } else if (ended) {
        m_speed.clear();
        setToolTip(QString());
        setAccessibleDescription(m_idleDescription);
    }
    ReportName();
}

void ProgressBar::SetSpeed(const QString& speed) {
    const QString shown = m_running ? speed : QString();
    if (shown == m_speed)
        return;
    m_speed = shown;
    ShowHint();
    ReportName();
}

void ProgressBar::ShowHint() {
    if (!m_running)
        return;
    const QString hint = tr("按 Esc 停止");
    setToolTip(m_speed.isEmpty() ? hint : m_speed + QLatin1Char('\n') + hint);
}

void ProgressBar::ReportName() {
    // The spoken name carries the pass and the speed.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString ProgressBar::SpokenName() const {
    if (!m_running)
        return accessibleName();
    // The parts of a spoken name are joined as the language writes a pause.
    QStringList parts;
    for (const QString& part : {accessibleName(), m_pass, m_speed})
        if (!part.isEmpty())
            parts << part;
    return parts.join(tr("，"));
}

QColor ProgressBar::BoxColour() const {
    const QColor designed = ProgressColour();
    if (ContrastRatio(designed, palette().color(backgroundRole())) >= kEnoughContrast)
        return designed;
    return palette().color(QPalette::Highlight);
}

void ProgressBar::ReportValue(int before) {
    const int now = Percent();
    if (now == before || !QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, now);
    QAccessible::updateAccessibility(&event);
}

void ProgressBar::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_boxTwips <= 0)
        return;
    // The bar's own coordinates start inside its edge.
    const QRect inside = contentsRect();
    const QRectF box(inside.left(), inside.top(), m_boxTwips / kTwipsPerPixel, inside.height());
    QPainter painter(this);
    // The box may be as wide as the whole widget, edge included, yet it starts inside the edge;
    // the clip keeps a full one off the right edge.
    painter.setClipRect(inside);
    painter.fillRect(box, BoxColour());
}
