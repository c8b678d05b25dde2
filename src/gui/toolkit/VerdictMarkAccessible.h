#pragma once
#include <QAccessibleWidget>

class QToolButton;

// The verdict mark inside a value field is drawn by the field's own icon
// button, which assistive tools would take for a button that does nothing.
// It is an image to them, named by the verdict's words ("与 MD5SUMS 一致").
class VerdictMarkAccessible : public QAccessibleWidget {
public:
    explicit VerdictMarkAccessible(QToolButton* button);

    QString text(QAccessible::Text kind) const override;
    // An image offers nothing to press.
    QStringList actionNames() const override;
};
