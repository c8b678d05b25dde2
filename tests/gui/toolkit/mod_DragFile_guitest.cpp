// The drop hook on a plain window: exactly one local file counts, over the
// window and every control, text boxes included; any other drop on a text box
// is its own text; the window moves when dragged by its bare client area with
// the left button alone.
#include "gui/toolkit/mod_DragFile.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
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

// A file URL names a local file only without a host or with "localhost"
// (how some launchers write it); a file of another machine is no file here,
// though a local one may share its path.
TEST_F(HookedWindow, AFileUrlIsLocalOnlyForThisMachine) {
    struct Row {
        const char* url;
        std::vector<std::string> handedOn;
    };
    const Row rows[] = {
        {"file:///tmp/a%20b", {"/tmp/a b"}},
        {"file://localhost/tmp/a%20b", {"/tmp/a b"}},
        {"file://LOCALHOST/tmp/a", {"/tmp/a"}},
        {"file://otherhost/tmp/a", {}},
        {"file:tmp/a", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        dropped.clear();
        Drop(&window, {QUrl::fromEncoded(QByteArray(row.url))});
        EXPECT_EQ(dropped, row.handedOn);
    }
}

TEST_F(HookedWindow, AFileOnATextBoxIsHashedAndTextStillGoesIn) {
    auto* box = new QPlainTextEdit(&window);
    box->setGeometry(10, 130, 200, 50);
    box->show();
    HookWindow(&window, [this](const std::string& path) { dropped.push_back(path); });
    // Drops reach a multi-line box on its viewport, as the window system sends them.
    for (QWidget* target : {static_cast<QWidget*>(editable), box->viewport()}) {
        SCOPED_TRACE(target->metaObject()->className());
        dropped.clear();
        Drop(target, {Local("/tmp/a")}, QStringLiteral("file:///tmp/a"));
        EXPECT_EQ(dropped, std::vector<std::string>{"/tmp/a"});
        // Text, and what is not one local file, go in as the box's own text.
        Drop(target, {}, QStringLiteral("plain"));
        Drop(target, {QUrl(QStringLiteral("https://example.org/a.iso"))},
             QStringLiteral("https://example.org/a.iso"));
        EXPECT_EQ(dropped, std::vector<std::string>{"/tmp/a"});
    }
    EXPECT_FALSE(editable->text().contains(QLatin1String("/tmp/a")));
    EXPECT_TRUE(editable->text().contains(QLatin1String("plain")));
    EXPECT_TRUE(editable->text().contains(QLatin1String("example.org")));
    EXPECT_FALSE(box->toPlainText().contains(QLatin1String("/tmp/a")));
    EXPECT_TRUE(box->toPlainText().contains(QLatin1String("plain")));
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
