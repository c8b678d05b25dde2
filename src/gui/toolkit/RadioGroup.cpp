#include "gui/toolkit/RadioGroup.h"

#include <QFocusEvent>
#include <QRadioButton>

RadioGroup::RadioGroup(QWidget* parent, const QString& spokenName) : QWidget(parent) {
    setAccessibleName(spokenName);
    // Its label's access key may give it the focus, which it hands on; Tab
    // goes to the options themselves.
    setFocusPolicy(Qt::ClickFocus);
}

void RadioGroup::focusInEvent(QFocusEvent* event) {
    // Given the focus, it hands it on to the chosen option, where Tab would
    // have put it.
    const auto options = findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (QRadioButton* option : options)
        if (option->isChecked() || option == options.last()) {
            option->setFocus(event->reason());
            return;
        }
    QWidget::focusInEvent(event);
}
