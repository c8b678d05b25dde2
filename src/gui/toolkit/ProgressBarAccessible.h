#pragma once
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class ProgressBar;

// What assistive tools read of the progress bar: the progress bar role, the
// share of the bar filled (0 to 100) as its value, and while a run goes on
// the pass under way after its name ("进度，计算MD5").
class ProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(ProgressBar* bar);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    // The bar shows progress; it is not set from outside.
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    ProgressBar* Bar() const;
};
