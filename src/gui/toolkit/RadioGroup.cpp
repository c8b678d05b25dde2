/*
 * A plain container whose one step of its own is naming itself.
 */
#include "gui/toolkit/RadioGroup.h"

RadioGroup::RadioGroup(QWidget* parent, const QString& spokenName) : QWidget(parent) {
    setAccessibleName(spokenName);
}
