#pragma once
// What every form uses to build its controls as they were designed: places in
// twips, the designed fonts, the button-face background, buttons that never
// become the default one, value fields, the names that scripts and screen
// readers see, and auto-size labels that stay clear of their neighbours.
#include <QFont>
#include <QRect>
#include <QString>
#include <QtGlobal>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// ------------------------------------------------------------- geometry --

// 15 twips make one logical pixel (96 dpi); Qt scales logical pixels on HiDPI.
inline constexpr double kTwipsPerPixel = 15.0;

// The one rounding rule of every form: to the nearest pixel, halves away from
// zero (qRound). The designs are mostly whole pixels; the few that are not
// (a bar at 3233 twips, a label centred at 127.5) land on the nearer pixel,
// so no control moves a pixel away from where its twips put it.
constexpr int TwipsToPixels(double twips) {
    return qRound(twips / kTwipsPerPixel);
}

constexpr double PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// Each edge value is rounded on its own, as the design gives them.
constexpr QRect TwipsRect(double left, double top, double width, double height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

// ---------------------------------------------------------------- names --

// Name of a control-array element: "lblMain(3)".
QString ArrayName(const char* name, int index);

// A caption without its access-key marks: "&Open..." is read "Open...",
// "A&&B" is read "A&B".
QString SpokenCaption(const QString& caption);

// The designed name goes into objectName and the accessible description, so
// scripts and assistive tools find the control by it; `spoken` is what a
// screen reader says (a button's or a buddied label's without its
// access-key marks).
void NameControl(QWidget* control, const QString& name, const QString& spoken);

// A form gets its designed name the same way; a screen reader says its
// caption, which changes at run time, so no fixed spoken name is set.
void NameForm(QWidget* form, const QString& name);

// A control named and put at its designed place, in pixels.
template <typename Control>
Control* Place(Control* control, const QString& name, const QString& spoken, const QRect& place) {
    NameControl(control, name, spoken);
    control->setGeometry(place);
    return control;
}

// ---------------------------------------------------------------- fonts --

// A designed font: family and points, neither bold nor italic. Where the
// family is missing, Qt's fallback draws it (CJK glyphs from the CJK font).
QFont DesignedFont(const QString& family, double points);
QFont Tahoma825();
QFont SimSun9();
QFont MsSansSerif825();

// ------------------------------------------------------------- controls --

// The system's button-face colour as the control's background, also where
// the style paints the text area in the base colour.
void UseButtonFace(QWidget* control);

// A push button that is never the form's default one, not even when it has
// the focus in a dialog: Enter in a text box presses only a button designed
// to take it. Enter on the focused button presses that button (ButtonKeys).
QPushButton* MakeButton(QWidget* parent, const QString& caption);

// A one-line box on the button-face colour; read-only ones can be selected
// and copied from but not changed.
enum class FieldUse { ReadOnly, Editable };
QLineEdit* MakeValueField(QWidget* parent, FieldUse use = FieldUse::ReadOnly);

// A fully transparent icon: the window shows no icon instead of falling back
// to the application's.
void ClearWindowIcon(QWidget* form);

// --------------------------------------------------------------- labels --

// Every caption set after a control is built goes through here (label text,
// frame title, button text): the caption also becomes what a screen reader
// says, and assistive tools are told the name changed, so the two never drift.
void ShowCaption(QWidget* control, const QString& caption);

// An auto-size label takes the size of its caption whenever it changes.
void SetAutoSizeCaption(QLabel* label, const QString& caption);

// An auto-size label at its designed place, as large as its caption needs but
// never smaller than designed, so a fallback font wider than the designed
// one does not clip the text.
void FitLabel(QLabel* label, const QRect& designed);

// A label that would run under the control to its right moves left just
// enough to stay readable, never closer than `margin` to its container's edge.
void KeepLeftOf(QLabel* label, const QWidget* right, int margin = 4);

// A label that would run past the right edge of the box it lies in (its
// parent, with a one-pixel edge) moves left just enough to stay whole inside
// it, never closer than `margin` to the box's left edge.
void KeepInside(QLabel* label, int margin = 2);

// A control that starts under the label to its left moves right just enough
// to clear it.
void KeepRightOf(QWidget* control, const QLabel* left, int gap = 4);
