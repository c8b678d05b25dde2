#pragma once
#include <QString>

class QWidget;

// Shows the open-file dialog (one filter for all files) and returns the chosen
// path, or an empty text when the user cancelled.
QString ShowOpenDialog(QWidget* owner, const QString& title);
