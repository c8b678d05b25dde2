#include "gui/toolkit/ProgressBar.h"

#include "gui/toolkit/FormToolkit.h"

#include <QPainter>

#include <algorithm>

ProgressBar::ProgressBar(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void ProgressBar::ClearBar() {
    m_boxTwips = 0;
    update();
}

void ProgressBar::DrawBox(double xTwips) {
    m_boxTwips = std::clamp(std::max(m_boxTwips, xTwips), 0.0, BarWidthTwips());
    update();
}

void ProgressBar::FillBar() {
    DrawBox(BarWidthTwips());
}

double ProgressBar::BarWidthTwips() const {
    return PixelsToTwips(width());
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
    painter.fillRect(box, ProgressColour());
}
