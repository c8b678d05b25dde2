#pragma once
#include <QColor>
#include <QLineEdit>
#include <QString>

// A read-only field that shows one computed value. However long the value,
// the field shows its start (a digest is read and compared from its first
// digit), and the tool tip holds the whole value, followed by a note on it
// (a verdict) while one is given.
class ResultField : public QLineEdit {
    Q_OBJECT
public:
    explicit ResultField(QWidget* parent = nullptr);

    // Shows `value`; the same value again changes nothing, so a selection the
    // user made in it stays.
    void ShowValue(const QString& value);
    // What a screen reader calls the field ("SHA256哈希值"); a note is said
    // after it.
    void SetSpokenName(const QString& name);
    // Lines said in the tool tip after the value, and by a screen reader
    // after the field's name, as sentences; empty for none.
    void SetNote(const QString& note);
    const QString& Note() const { return m_note; }

    // How the value stands against what it was checked against: a value
    // that agrees, or does not, is written and edged in the verdict's colour
    // (VerdictMark::Colour), so it reads at a glance beside its mark.
    enum class Tone { Plain, Agrees, Disagrees };
    void SetTone(Tone tone);
    Tone CurrentTone() const { return m_tone; }
    // The colour of the value and its edge; invalid while the tone is plain.
    const QColor& ToneColour() const { return m_toneColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Every change of the text, whoever makes it (a re-casing included).
    void TextChanged();
    void UpdateToolTip();
    void UpdateSpokenName();

    QString m_spokenName;
    QString m_note;
    Tone m_tone = Tone::Plain;
    QColor m_toneColour;
    // The text colour the field had before a tone took its place.
    QColor m_plainText;
};
