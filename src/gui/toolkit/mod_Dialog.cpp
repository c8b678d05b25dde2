/*
 * Forwards the request to whichever UiSeams object is current.
 */
#include "gui/toolkit/mod_Dialog.h"

#include "gui/toolkit/UiSeams.h"

QString ShowOpenDialog(QWidget* owner, const QString& title) {
    return UiSeams::Current().OpenFileDialog(owner, title);
}
