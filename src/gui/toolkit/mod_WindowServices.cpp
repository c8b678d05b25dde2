#include "gui/toolkit/mod_WindowServices.h"

#include <QFont>
#include <QWidget>

void SetTopMost(QWidget* window, bool bTopMost) {
    if (!window)
        return;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == bTopMost)
        return;
    // Changing a window flag hides the window; show it again where it stood.
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, bTopMost);
    if (wasVisible)
        window->show();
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
