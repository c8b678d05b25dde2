/*
 * Passes the open-file request to the UiSeams object current at the call.
 */
#include "platform/mod_Dialog.h"

#include "platform/UiSeams.h"

QString ShowOpenDialog(QWidget* owner, const QString& title) {
    return UiSeams::Current().OpenFileDialog(owner, title);
}
