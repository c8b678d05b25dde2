// The form toolkit: the one twips rounding, buttons that Enter presses only
// when they have the focus, value fields, names, and auto-size labels that
// stay readable.
#include "gui/toolkit/FormToolkit.h"

#include "gui/toolkit/ButtonKeys.h"

#include <QAccessible>
#include <QCursor>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

TEST(FormToolkitTest, TwipsRoundToTheNearestPixel) {
    struct Case {
        double twips;
        int pixels;
    };
    const Case cases[] = {
        {0, 0},      // the origin
        {7, 0},      // under half a pixel
        {7.5, 1},    // half a pixel goes up
        {8, 1},      // over half a pixel
        {127.5, 9},  // a row name centred in its box: (975 - 720) / 2
        {3233, 216}, // the progress bar's top
        {6855, 457}, // the main window's client width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(TwipsToPixels(c.twips), c.pixels);
    }
    EXPECT_EQ(TwipsRect(60, 3233, 5775, 195), QRect(4, 216, 385, 13));
    EXPECT_EQ(PixelsToTwips(385), 5775.0);
}

TEST(FormToolkitTest, EnterPressesTheFocusedMadeButtonAndNoOther) {
    // In a dialog, where a focused button would become the default one, and
    // on a plain form.
    for (bool inDialog : {true, false}) {
        SCOPED_TRACE(inDialog ? "dialog" : "form");
        std::unique_ptr<QWidget> form;
        if (inDialog)
            form = std::make_unique<QDialog>();
        else
            form = std::make_unique<QWidget>();
        QLineEdit* box = MakeValueField(form.get(), FieldUse::Editable);
        QPushButton* first = MakeButton(form.get(), QStringLiteral("比较"));
        QPushButton* second = MakeButton(form.get(), QStringLiteral("关闭"));
        first->move(0, 40);
        second->move(0, 80);
        QSignalSpy firstClicks(first, &QPushButton::clicked);
        QSignalSpy secondClicks(second, &QPushButton::clicked);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

        // Enter in a text box presses nothing: no button is the default one.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(firstClicks.count() + secondClicks.count(), 0);

        second->setFocus();
        QTest::keyClick(second, Qt::Key_Return);
        QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(secondClicks.count(), 2);
        // A held key presses once; Enter with Ctrl or Alt is not a press.
        QTest::keyPress(second, Qt::Key_Return);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(second, &repeat);
        QTest::keyRelease(second, Qt::Key_Return);
        QTest::keyClick(second, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(secondClicks.count(), 3);
        EXPECT_EQ(firstClicks.count(), 0);
        EXPECT_FALSE(second->isDefault());
        // A disabled button takes no press.
        second->setEnabled(false);
        QTest::keyClick(second, Qt::Key_Return);
        EXPECT_EQ(secondClicks.count(), 3);
        if (auto* dialog = qobject_cast<QDialog*>(form.get())) {
            EXPECT_TRUE(dialog->isVisible()) << "Enter neither accepts nor rejects it";
        }
    }
}

TEST(FormToolkitTest, AMenuOpensAtThePointerForAClickAndUnderTheButtonForAKey) {
    QWidget form;
    QPushButton* button = MakeButton(&form, QStringLiteral(">"));
    button->setGeometry(40, 30, 13, 19);
    std::vector<QPoint> places;
    QObject::connect(button, &QPushButton::clicked,
                     [&] { places.push_back(ButtonKeys::MenuPlace(button)); });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint under = button->mapToGlobal(QPoint(0, button->height()));

    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // An assistive tool's press comes without a key or a mouse.
    button->animateClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return places.size() == 4; }));
    EXPECT_EQ(places[0], under);
    EXPECT_EQ(places[1], under);
    EXPECT_EQ(places[2], QCursor::pos());
    EXPECT_EQ(places[3], under);
}

TEST(FormToolkitTest, ValueFieldsSitOnTheButtonFace) {
    QWidget form;
    QLineEdit* shown = MakeValueField(&form);
    QLineEdit* typed = MakeValueField(&form, FieldUse::Editable);
    for (QLineEdit* field : {shown, typed})
        EXPECT_EQ(field->palette().color(QPalette::Base), field->palette().color(QPalette::Button));

    shown->setText(QStringLiteral("D41D8CD9"));
    QTest::keyClicks(shown, QStringLiteral("x"));
    EXPECT_EQ(shown->text(), QStringLiteral("D41D8CD9"));
    QTest::keyClicks(typed, QStringLiteral("x"));
    EXPECT_EQ(typed->text(), QStringLiteral("x"));
}

TEST(FormToolkitTest, PlaceNamesAControlForScriptsAndScreenReaders) {
    QWidget form;
    auto* label = Place(new QLabel(QStringLiteral("文    件"), &form), ArrayName("lblMain", 3),
                        QStringLiteral("文件"), TwipsRect(60, 120, 720, 180));
    EXPECT_EQ(label->objectName(), QStringLiteral("lblMain(3)"));
    EXPECT_EQ(label->accessibleDescription(), QStringLiteral("lblMain(3)"));
    EXPECT_EQ(label->accessibleName(), QStringLiteral("文件"));
    EXPECT_EQ(label->geometry(), QRect(4, 8, 48, 12));
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("lblMain(3)")), label);
}

// A caption set later is what a screen reader says, whatever kind of
// control shows it.
TEST(FormToolkitTest, ACaptionShownIsTheSpokenName) {
    QWidget form;
    QWidget* const controls[] = {new QLabel(QStringLiteral("状态"), &form),
                                 new QGroupBox(QStringLiteral("计算文件哈希"), &form),
                                 MakeButton(&form, QStringLiteral("计算字符串>")),
                                 new QRadioButton(QStringLiteral("MD5"), &form)};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        NameControl(control, QStringLiteral("control"), QStringLiteral("as built"));
        ShowCaption(control, QStringLiteral("计算文件哈希 [500字节]"));
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), "计算文件哈希 [500字节]");
        EXPECT_EQ(control->accessibleDescription(), QStringLiteral("control"));
    }
    EXPECT_EQ(static_cast<QLabel*>(controls[0])->text(), QStringLiteral("计算文件哈希 [500字节]"));
    EXPECT_EQ(static_cast<QGroupBox*>(controls[1])->title(),
              QStringLiteral("计算文件哈希 [500字节]"));
    EXPECT_EQ(static_cast<QPushButton*>(controls[2])->text(),
              QStringLiteral("计算文件哈希 [500字节]"));
}

// A label whose caption is wider than designed (a wider fallback font, a
// longer caption) against the control to its right.
TEST(FormToolkitTest, AWideLabelStaysReadableBesideItsNeighbour) {
    QWidget form;
    form.resize(400, 100);
    auto* field = new QLineEdit(&form);
    field->setGeometry(TwipsRect(900, 180, 4335, 270));
    auto* label = new QLabel(QStringLiteral("SHA512: a caption far wider than designed"), &form);

    FitLabel(label, TwipsRect(240, 180, 375, 195));
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_GE(label->height(), TwipsToPixels(195));
    EXPECT_EQ(label->pos(), QPoint(16, 12));

    KeepLeftOf(label, field);
    // It moves left, but never past the margin to its container's edge.
    EXPECT_EQ(label->x(), 4);
    EXPECT_EQ(label->y(), 12);

    // A narrow caption stays where it was designed.
    auto* narrow = new QLabel(QStringLiteral("MD5:"), &form);
    FitLabel(narrow, TwipsRect(240, 480, 375, 195));
    KeepLeftOf(narrow, field);
    EXPECT_EQ(narrow->pos(), QPoint(16, 32));
    EXPECT_EQ(narrow->size(), QSize(25, 13).expandedTo(narrow->sizeHint()));

    // A label wider than the box it lies in moves left to stay inside its
    // edge, never past the margin; one that fits stays.
    auto* box = new QGroupBox(&form);
    box->setGeometry(TwipsRect(120, 570, 735, 375));
    for (const char* caption : {"SHA1", "SHA512", "SHA512 and far more"}) {
        SCOPED_TRACE(caption);
        auto* row = new QLabel(QString::fromLatin1(caption), box);
        row->move(8, 8);
        row->adjustSize();
        const bool fits = row->geometry().right() <= box->width() - 2;
        KeepInside(row);
        EXPECT_EQ(row->y(), 8);
        if (fits)
            EXPECT_EQ(row->x(), 8);
        else
            EXPECT_EQ(row->x(), std::max(2, box->width() - 1 - row->width()));
    }

    // A control right of a wide label moves clear of it instead.
    auto* link = new QLabel(QStringLiteral("example.org"), &form);
    link->setGeometry(TwipsRect(1200, 840, 1485, 195));
    auto* wide = new QLabel(QStringLiteral("HomePage: and much more text"), &form);
    FitLabel(wide, TwipsRect(300, 840, 840, 195));
    KeepRightOf(link, wide);
    EXPECT_GT(link->x(), wide->geometry().right());
    EXPECT_EQ(link->y(), TwipsToPixels(840));
}

} // namespace
