// The drop hook on a plain window: exactly one local file counts, over the
// window and its controls but not over a text box that takes the text; the
// window moves when dragged by its bare client area with the left button alone.
#include "gui/toolkit/mod_DragFile.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HookedWindow : public ::testing::Test {
protected:
    HookedWindow() {
        window.setGeometry(100, 100, 300, 200);
        button = new QPushButton(QStringLiteral("button"), &window);
        button->setGeometry(10, 10, 80, 25);
        editable = new QLineEdit(&window);
        editable->setGeometry(10, 50, 200, 20);
        readOnly = new QLineEdit(&window);
        readOnly->setReadOnly(true);
        readOnly->setGeometry(10, 80, 200, 20);
        label = new QLabel(QStringLiteral("label"), &window);
        label->setGeometry(10, 110, 80, 20);
        window.show();
        HookWindow(&window, [this](const std::string& path) { dropped.push_back(path); });
    }
    ~HookedWindow() override { UnhookWindow(&window); }

    void Drop(QWidget* target, const QList<QUrl>& urls, const QString& text = {}) {
        QMimeData data;
        data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        enterAccepted.push_back(enter.isAccepted());
        QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    // Press at `at` (window coordinates), move by `by`, release.
    QPoint Drag(QPoint at, QPoint by, Qt::MouseButtons held = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint start = window.pos();
        const QPoint global = window.mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton,
                          held, modifiers);
        QCoreApplication::sendEvent(&window, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + by), QPointF(global + by), Qt::NoButton,
                         held, modifiers);
        QCoreApplication::sendEvent(&window, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at + by), QPointF(global + by),
                            Qt::LeftButton, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(&window, &release);
        return window.pos() - start;
    }

    QWidget window;
    QPushButton* button = nullptr;
    QLineEdit* editable = nullptr;
    QLineEdit* readOnly = nullptr;
    QLabel* label = nullptr;
    std::vector<std::string> dropped;
    std::vector<bool> enterAccepted;
};

QUrl Local(const std::string& path) {
    return QUrl::fromEncoded(QByteArray("file://") +
                             QByteArray::fromStdString(path).toPercentEncoding("/"));
}

TEST_F(HookedWindow, OneLocalFileIsHandedOnAsItsBytes) {
    const std::string path = "/tmp/a b/中文\xff\"q\".bin";
    for (QWidget* target : {static_cast<QWidget*>(&window), static_cast<QWidget*>(button),
                            static_cast<QWidget*>(readOnly), static_cast<QWidget*>(label)})
        Drop(target, {Local(path)});
    EXPECT_EQ(dropped, std::vector<std::string>(4, path));
    EXPECT_EQ(enterAccepted, std::vector<bool>(4, true));
}

TEST_F(HookedWindow, AnythingButOneLocalFileIsIgnored) {
    Drop(&window, {Local("/tmp/a"), Local("/tmp/b")});
    Drop(&window, {QUrl(QStringLiteral("https://example.org/a.iso"))});
    Drop(&window, {});
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(enterAccepted, std::vector<bool>(3, false));
}

TEST_F(HookedWindow, ATextBoxThatTakesTextKeepsItsOwnDrop) {
    Drop(editable, {Local("/tmp/a")}, QStringLiteral("/tmp/a"));
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(editable->text(), QStringLiteral("/tmp/a"));
    // The same drop over a box that shows only takes the file.
    Drop(readOnly, {Local("/tmp/a")}, QStringLiteral("/tmp/a"));
    EXPECT_EQ(dropped, std::vector<std::string>{"/tmp/a"});
}

TEST_F(HookedWindow, UnhookedTheWindowTakesNoFile) {
    UnhookWindow(&window);
    Drop(&window, {Local("/tmp/a")});
    Drop(button, {Local("/tmp/a")});
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(Drag(QPoint(250, 180), QPoint(30, 20)), QPoint(0, 0));
}

TEST_F(HookedWindow, TheBareClientAreaDragsTheWindowWithTheLeftButtonAlone) {
    EXPECT_EQ(Drag(QPoint(250, 180), QPoint(30, 20)), QPoint(30, 20));
    // A label drawn straight on the window counts as the window.
    EXPECT_EQ(Drag(QPoint(20, 115), QPoint(-10, 5)), QPoint(-10, 5));
    const struct {
        Qt::MouseButtons held;
        Qt::KeyboardModifiers modifiers;
    } refused[] = {{Qt::LeftButton, Qt::ShiftModifier},
                   {Qt::LeftButton, Qt::ControlModifier},
                   {Qt::LeftButton | Qt::RightButton, Qt::NoModifier}};
    for (const auto& r : refused)
        EXPECT_EQ(Drag(QPoint(250, 180), QPoint(30, 20), r.held, r.modifiers), QPoint(0, 0));
    // A press on a control is the control's.
    EXPECT_EQ(Drag(QPoint(20, 20), QPoint(30, 20)), QPoint(0, 0));
}

} // namespace
