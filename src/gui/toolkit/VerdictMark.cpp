/*
 * Paints check and cross marks at run time and keeps one at a time as a trailing action in a
 * ResultField, along with the field's tone and note. Show makes the action when there is none and
 * remembers the text it judged; ShowUnconfirmed builds on Show. Text changes in the field lead to
 * FieldChanged, which calls Clear once the value differs. The field must therefore hold its value
 * before Show is called.
 */
#include "gui/toolkit/VerdictMark.h"
#include "gui/toolkit/ColourContrast.h"

#include "gui/toolkit/ResultField.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

const QColor kMatchColour(0x2E, 0x7D, 0x32);
const QColor kMismatchColour(0xC6, 0x28, 0x28);
const QColor kUnconfirmedColour(0x75, 0x75, 0x75);

// Text should stand out at 4.5:1 or more.
constexpr double kTextContrast = 4.5;

// In whole steps of eight bits, as the colour is drawn.
QColor Mix(const QColor& from, const QColor& to, double share) {
    // Rounds to the nearest step: red 46 moved a tenth of the way to 255 is 66.9, so 67.
    const auto mix = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

// A white glyph on a coloured disc reads on light and dark field colours.
QPixmap DrawMark(bool match, int size, const QColor& disc) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shapes below are laid out on a 16-unit grid; at size 48 the scale is 3 and the 2.0 pen
    // draws 6 pixels wide.
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (match) {
        QPainterPath check;
        check.moveTo(4.5, 8.3);
        check.lineTo(7.0, 10.8);
        check.lineTo(11.6, 5.4);
        painter.drawPath(check);
    } else {
        painter.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
        painter.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
    }
    return pixmap;
}

} // namespace

// The field is also the QObject parent, so it deletes the mark along with itself.
VerdictMark::VerdictMark(ResultField* field) : QObject(field), m_field(field) {
    connect(field, &QLineEdit::textChanged, this, &VerdictMark::FieldChanged);
}

QIcon VerdictMark::Icon(bool match) {
    QIcon icon;
    // Sizes for the usual scale factors; Qt picks the nearest.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawMark(match, size, match ? kMatchColour : kMismatchColour));
    return icon;
}

QColor VerdictMark::Colour(bool match, const QColor& background) {
    const QColor designed = match ? kMatchColour : kMismatchColour;
    const QColor towards =
        RelativeLuminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // In tenths, so that the hue stays as near the mark's as it can.
    for (int step = 0; step <= 10; ++step) {
        // Step 0 is the designed colour itself, returned unchanged where it already reads.
        const QColor colour = Mix(designed, towards, step / 10.0);
        if (ContrastRatio(colour, background) >= kTextContrast)
            return colour;
    }
    // Reached only when even pure white or black falls short of the wanted contrast.
    return towards;
}

void VerdictMark::Show(bool match, const QString& words, const QString& note) {
    // A later verdict reuses the action, so the field never gathers a second icon.
    if (!m_action) {
        m_action = new QAction(this);
        m_field->addAction(m_action, QLineEdit::TrailingPosition);
    }
    m_value = m_field->text();
    m_action->setIcon(Icon(match));
    const QString toolTip = note.isEmpty() ? words : words + QLatin1Char('\n') + note;
    m_action->setToolTip(toolTip);
    m_action->setText(words);
    m_field->SetTone(match ? ResultField::Tone::Agrees : ResultField::Tone::Disagrees);
    // The field says it after its name.
    m_field->SetNote(toolTip);
}

void VerdictMark::ShowUnconfirmed(const QString& words, const QString& note) {
    // Must come first: it sets the green icon and the Agrees tone, which the lines below replace.
    Show(true, words, note);
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawMark(true, size, kUnconfirmedColour));
    m_action->setIcon(icon);
    m_field->SetTone(ResultField::Tone::Plain);
}

void VerdictMark::Clear() {
    if (!m_action)
        return;
    m_field->removeAction(m_action);
    delete m_action;
    // Null makes IsShown false and lets the next Show add a new action.
    m_action = nullptr;
    m_field->SetTone(ResultField::Tone::Plain);
    m_field->SetNote(QString());
    m_value.clear();
}

void VerdictMark::FieldChanged(const QString& text) {
    // Going from "AB12" to "ab12" keeps the mark; "AB13" clears it.
    if (m_action && text.compare(m_value, Qt::CaseInsensitive) != 0)
        Clear();
}
