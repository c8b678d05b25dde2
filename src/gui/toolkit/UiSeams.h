#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// The places where the program meets a user-facing modal dialog, the
// clipboard or the desktop's URL handler. The running program uses the real
// ones; tests install a subclass so that nothing blocks.
class UiSeams {
public:
    virtual ~UiSeams() = default;

    // A message box with one OK button.
    virtual void MessageBox(QWidget* parent, const QString& text, const QString& title);
    // The open-file dialog; the chosen path, or empty when cancelled.
    virtual QString OpenFileDialog(QWidget* owner, const QString& title);
    // The save-file dialog, starting at `suggested` (a path); the chosen
    // path, or empty when cancelled. It asks before replacing a file.
    virtual QString SaveFileDialog(QWidget* owner, const QString& title, const QString& suggested);
    // A question with a button for each choice and a Cancel button; the
    // index of the choice taken, or -1 for Cancel (and a closed box).
    virtual int Choose(QWidget* owner, const QString& title, const QString& text,
                       const QStringList& choices);
    virtual bool OpenUrl(const QUrl& url);
    // Plain text of the clipboard; empty when it holds none.
    virtual QString ClipboardText();
    virtual void SetClipboardText(const QString& text);

    // The seams in force: the real ones unless a test installed others.
    static UiSeams& Current();
    static void Install(UiSeams* seams); // nullptr restores the real ones
};
