#pragma once
class QWidget;

// Gives a control a thin one-pixel plain border instead of the sunken one.
void MakeFlat(QWidget* control);
