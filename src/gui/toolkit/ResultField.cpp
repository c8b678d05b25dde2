#include "gui/toolkit/ResultField.h"

#include "gui/toolkit/FormToolkit.h"
#include "gui/toolkit/VerdictMark.h"

#include <QPainter>
#include <QPalette>

ResultField::ResultField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    UseButtonFace(this);
    connect(this, &QLineEdit::textChanged, this, &ResultField::TextChanged);
}

void ResultField::ShowValue(const QString& value) {
    // setText moves the cursor to the end even when the text stays the same,
    // and then reports no change that would bring the start back.
    if (value != text())
        setText(value);
}

void ResultField::SetSpokenName(const QString& name) {
    m_spokenName = name;
    UpdateSpokenName();
}

void ResultField::SetNote(const QString& note) {
    m_note = note;
    UpdateToolTip();
    UpdateSpokenName();
}

void ResultField::UpdateSpokenName() {
    if (m_note.isEmpty()) {
        setAccessibleName(m_spokenName);
        return;
    }
    // "SHA256哈希值：与 SHA256SUMS 不一致。清单中另有不同的值": each line of
    // the note a sentence, as the language writes one.
    QString note = m_note;
    note.replace(QLatin1Char('\n'), tr("。"));
    setAccessibleName(m_spokenName.isEmpty() ? note : m_spokenName + tr("：") + note);
}

void ResultField::TextChanged() {
    // setText leaves the cursor at the end, which scrolls a value longer than
    // the field to its last digits; the cursor at the start scrolls back.
    setCursorPosition(0);
    UpdateToolTip();
}

void ResultField::UpdateToolTip() {
    QString tip = text();
    if (!m_note.isEmpty())
        tip = tip.isEmpty() ? m_note : tip + QLatin1Char('\n') + m_note;
    setToolTip(tip);
}

void ResultField::SetTone(Tone tone) {
    if (tone == m_tone)
        return;
    if (m_tone == Tone::Plain)
        m_plainText = palette().color(QPalette::Text);
    m_tone = tone;
    // Taken once: a style sheet may lend the field other colours while it paints.
    m_toneColour = tone == Tone::Plain
                       ? QColor()
                       : VerdictMark::Colour(tone == Tone::Agrees, palette().color(QPalette::Base));
    QPalette colours = palette();
    colours.setColor(QPalette::Text, tone == Tone::Plain ? m_plainText : m_toneColour);
    setPalette(colours);
    update();
}

void ResultField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (m_tone == Tone::Plain)
        return;
    // Over the field's own one-pixel edge.
    QPainter painter(this);
    painter.setPen(m_toneColour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
