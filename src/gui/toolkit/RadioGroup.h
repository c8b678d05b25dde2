#pragma once
#include <QWidget>

// A borderless box that holds one set of option buttons, so that they are
// exclusive among themselves and assistive tools read them as one group
// named by the label beside them ("类型").
class RadioGroup : public QWidget {
    Q_OBJECT
public:
    RadioGroup(QWidget* parent, const QString& spokenName);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
