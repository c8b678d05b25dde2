#include "gui/toolkit/mod_WindowServices.h"

#include "gui/toolkit/DisplayServer.h"

#include <QFont>
#include <QWidget>
#include <QWindow>

void SetTopMost(QWidget* window, bool bTopMost) {
    if (!window)
        return;
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == bTopMost)
        return;
    const Qt::WindowFlags wanted =
        bTopMost ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint;
    QWindow* handle = window->windowHandle();
    if (!handle) {
        // Nothing made on the screen yet: the flag goes with it when it is.
        window->setWindowFlags(wanted);
        return;
    }
    // setWindowFlags would destroy and make the window again: it would vanish
    // and come back, on Wayland at a place of the compositor's choosing. The
    // window system is told in place instead; where it ignores the request
    // (Wayland) it is not asked at all, and the widget keeps the setting.
    window->overrideWindowFlags(wanted);
    if (WindowsCanStayOnTop())
        handle->setFlags(wanted);
}

void SetFormFont(QWidget* form) {
    if (!form)
        return;
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* control : children) {
        QFont font = control->font();
        font.setFamilies({QStringLiteral("Tahoma")});
        font.setPointSizeF(8);
        font.setBold(false);
        font.setItalic(false);
        control->setFont(font);
    }
}
