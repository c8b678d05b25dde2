#include "gui/toolkit/ProgressBar.h"

#include "gui/toolkit/FormToolkit.h"

#include <QAccessible>
#include <QPainter>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance and contrast ratio as WCAG 2 defines them.
double Luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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
    return std::clamp(static_cast<int>(std::floor(m_boxTwips * 100.0 / width)), 0, 100);
}

void ProgressBar::SetRunning(bool running, const QString& pass) {
    const QString newPass = running ? pass : QString();
    if (running == m_running && newPass == m_pass)
        return;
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
    if (Contrast(designed, palette().color(backgroundRole())) >= kEnoughContrast)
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
    painter.setClipRect(inside);
    painter.fillRect(box, BoxColour());
}
