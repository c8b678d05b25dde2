#pragma once
#include <QColor>
#include <QIcon>
#include <QObject>
#include <QString>

class QAction;
class ResultField;

// The verdict on a value field, shown inside the field's right end: a green
// check mark when the value agrees with what it was checked against, a red
// cross when it does not; the field's value and edge take the same colour.
// The field's tool tip (after the value) and its
// accessible name carry the verdict's words, so a screen reader says them
// with the field's name.
// The mark goes away by itself once the field shows another value; a change
// of letter case only (the lower-case setting) is the same value.
class VerdictMark : public QObject {
    Q_OBJECT
public:
    explicit VerdictMark(ResultField* field);

    // `words` is the verdict ("与 SHA256SUMS 一致"); `note`, when not empty,
    // a remark said after it.
    void Show(bool match, const QString& words, const QString& note = {});
    // A match that nothing vouches for (the list's signature could not be
    // checked): a check mark in grey, never green, and the field's plain colour.
    void ShowUnconfirmed(const QString& words, const QString& note);
    void Clear();
    bool IsShown() const { return m_action != nullptr; }

    // The two marks, drawn here so that they look the same on every desktop.
    static QIcon Icon(bool match);
    // The marks' green or red as text and lines on `background`: the
    // palette has no such roles, so the mark's own colour is lightened on a
    // dark background (darkened on a light one) until it reads there.
    static QColor Colour(bool match, const QColor& background);

private:
    void FieldChanged(const QString& text);

    ResultField* m_field;
    QAction* m_action = nullptr;
    // The value the verdict is about.
    QString m_value;
};
