// The keyboard over every window: Tab and Shift+Tab walk the controls in
// reading order, Ctrl+Tab leaves any control, and the shortcuts reach what
// the buttons do.
#include "gui/dialogs/frm_About.h"
#include "gui/dialogs/frm_Comp.h"
#include "gui/dialogs/frm_Set.h"
#include "gui/list/FileListModel.h"
#include "gui/list/frm_List.h"
#include "gui/main/MainWindowKit.h"
#include "gui/toolkit/UiTranslator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>

namespace {

// A control Tab stops at, as the window is now. Of a set of exclusive
// option buttons only the chosen one is a stop; the arrows choose among them.
bool TabStop(const QWidget* control, const QWidget* window) {
    if (const auto* option = qobject_cast<const QRadioButton*>(control);
        option && option->autoExclusive() && !option->isChecked())
        return false;
    return control->window() == window && control != window &&
           (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && control->isVisible() &&
           control->isEnabled() && !control->focusProxy();
}

std::string Names(const QStringList& names) {
    return names.join(QLatin1Char(' ')).toStdString();
}

// The window's tab stops in reading order, from their places on screen: rows
// top to bottom (controls whose heights overlap the row's first control share
// its row, as a button beside a slightly taller box does), each row left to
// right.
QStringList ReadingOrder(QWidget* window) {
    struct Place {
        QRect rect;
        QString name;
    };
    std::vector<Place> places;
    for (QWidget* control : window->findChildren<QWidget*>())
        if (TabStop(control, window))
            places.push_back({QRect(control->mapTo(window, QPoint(0, 0)), control->size()),
                              control->objectName()});
    std::sort(places.begin(), places.end(),
              [](const Place& a, const Place& b) { return a.rect.top() < b.rect.top(); });
    QStringList order;
    for (std::size_t first = 0; first < places.size();) {
        std::size_t end = first + 1;
        while (end < places.size() && places[end].rect.top() <= places[first].rect.bottom())
            ++end;
        std::sort(places.begin() + static_cast<std::ptrdiff_t>(first),
                  places.begin() + static_cast<std::ptrdiff_t>(end),
                  [](const Place& a, const Place& b) { return a.rect.left() < b.rect.left(); });
        for (std::size_t i = first; i < end; ++i)
            order << places[i].name;
        first = end;
    }
    return order;
}

QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<none>");
}

// The names focused after each of `count` presses of the key, from `first`.
QStringList Walk(QWidget* first, int count, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    first->setFocus(Qt::OtherFocusReason);
    QStringList seen;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        seen << FocusName();
    }
    return seen;
}

// Shown and active, with the keyboard's focus in it.
void Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QElapsedTimer clock;
    clock.start();
    while (QApplication::activeWindow() != window && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(QApplication::activeWindow(), window);
}

struct Opened {
    // Kept for the case's length; a list window deletes itself at close.
    std::unique_ptr<QWidget> owned;
    QWidget* window = nullptr;
};

class WindowKeysTest : public MainWindowTest {
protected:
    frm_List& OpenList() {
        // A folder of its own for each list opened.
        const std::string folder = "files" + std::to_string(++m_lists);
        EXPECT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
        for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"})
            dir.Write(folder + "/" + name, name);
        frm_List* list = frm_List::OpenFiles({dir.File(folder)}, AppState{});
        QElapsedTimer clock;
        clock.start();
        while (list->Running() && clock.elapsed() < 120'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(list->Running());
        return *list;
    }
    QWidget* MainOnPage(bool textPage) {
        frm_Main& w = Open();
        if (textPage)
            Click(w, QStringLiteral("cmdType"));
        return &w;
    }

private:
    int m_lists = 0;
};

} // namespace

// Tab from the first control walks every control once, in the order the
// window reads, and comes back to the first; Ctrl+Tab walks the same way and
// Shift+Tab backwards.
TEST_F(WindowKeysTest, TabWalksEveryWindowInReadingOrder) {
    const CompareValues values{QStringLiteral("900150983CD24FB0D6963F7D28E17F72"),
                               QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"),
                               QStringLiteral("352441C2"), QStringLiteral("MD5"),
                               QStringLiteral("SHA1")};
    AppState state;
    const struct {
        const char* window;
        std::function<Opened()> open;
        // The controls the reading order must hold, as a check on the check.
        QStringList expectedStart;
    } cases[] = {
        {"frm_Main, file page",
         [&] {
             return Opened{nullptr, MainOnPage(false)};
         },
         {"cmdMDType", "txtMd5", "cmdCopyHash(0)", "cmdSHAType", "txtSha1", "cmdCopyHash(1)",
          "txtCrc32", "cmdCopyHash(2)", "txtFileName", "txtCreateTime", "txtModifyTime", "cmdOpen",
          "cmdCopy", "cmdCompare", "cmdSet", "cmdType", "cmdAbout"}},
        {"frm_Main, text page",
         [&] {
             return Opened{nullptr, MainOnPage(true)};
         },
         {"cmdMDType", "txtMd5", "cmdCopyHash(0)", "cmdSHAType", "txtSha1", "cmdCopyHash(1)",
          "txtCrc32", "cmdCopyHash(2)", "txtString", "cmdClear", "cmdPaste", "optChar(0)",
          "cmdOpen"}},
        {"frm_Comp",
         [&] {
             auto dialog = std::make_unique<frm_Comp>(MainOnPage(false), values, false);
             QWidget* shown = dialog.get();
             return Opened{std::move(dialog), shown};
         },
         {"txtHash(0)", "txtHash(1)", "txtHash(2)", "txtComp", "optHash(0)", "cmdComp", "cmdPaste",
          "cmdClear", "cmdClose"}},
        {"frm_Set",
         [&] {
             auto dialog = std::make_unique<frm_Set>(MainOnPage(false), state, std::string(),
                                                     QList<QLineEdit*>{});
             QWidget* shown = dialog.get();
             return Opened{std::move(dialog), shown};
         },
         {"chkAlwaysOnTop", "chkAddMenu", "chkCalcStr", "chkLowerHash", "cmdSave"}},
        {"frm_About",
         [&] {
             auto dialog = std::make_unique<frm_About>(MainOnPage(false), false);
             QWidget* shown = dialog.get();
             return Opened{std::move(dialog), shown};
         },
         {"cmdOk"}},
        {"frm_List",
         [&] {
             return Opened{nullptr, &OpenList()};
         },
         {"tblFiles", "cmdAlgorithms", "cmdCheckList", "cmdCopy", "cboAlgorithm", "cboFormat",
          "cmdSave"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Opened opened = c.open();
        QWidget* const w = opened.window;
        Activate(w);
        const QStringList order = ReadingOrder(w);
        ASSERT_FALSE(order.isEmpty());
        // Each control in the case's list comes in its place among the others.
        QStringList known = order;
        known.removeIf([&](const QString& name) { return !c.expectedStart.contains(name); });
        EXPECT_EQ(Names(known), Names(c.expectedStart));
        QWidget* const first = w->findChild<QWidget*>(order.first());
        const int n = static_cast<int>(order.size());

        QStringList forward = order.mid(1);
        forward << order.first();
        EXPECT_EQ(Names(Walk(first, n, Qt::Key_Tab, Qt::NoModifier)), Names(forward));
        EXPECT_EQ(Names(Walk(first, n, Qt::Key_Tab, Qt::ControlModifier)), Names(forward));
        const QStringList backward(order.rbegin(), order.rend());
        EXPECT_EQ(Names(Walk(first, n, Qt::Key_Backtab, Qt::ShiftModifier)), Names(backward));
        EXPECT_EQ(Names(Walk(first, n, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)),
                  Names(backward));
        if (auto* list = qobject_cast<frm_List*>(w))
            list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowKeysTest, TheListWindowsCombosAreNamedAndItsKeysReachItsActions) {
    frm_List& list = OpenList();
    Activate(&list);
    EXPECT_EQ(Find<QComboBox>(list, QStringLiteral("cboAlgorithm"))->accessibleName(),
              QStringLiteral("保存的算法"));
    EXPECT_EQ(Find<QComboBox>(list, QStringLiteral("cboFormat"))->accessibleName(),
              QStringLiteral("格式"));
    // Over AT-SPI a combo box's name is its item; the label says what it is for.
    for (const char* name : {"cboAlgorithm", "cboFormat"}) {
        auto* combo = Find<QComboBox>(list, QString::fromLatin1(name));
        const QList<QLabel*> labels = list.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) {
            return label->buddy() == combo && label->isVisible() &&
                   label->text() == combo->accessibleName();
        })) << name;
    }
    auto* table = Find<QTableView>(list, QStringLiteral("tblFiles"));

    QTest::keyClick(table, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(seams.saveTitles, std::vector<QString>{QStringLiteral("保存为")});
    QTest::keyClick(table, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(seams.openTitles, std::vector<QString>{QStringLiteral("校验清单")});

    // Ctrl+F opens the find box; typing goes to the first row whose name
    // holds the text, Enter and F3 on to the next, wrapping round, Shift+F3 back.
    const auto currentName = [&] {
        return table->model()
            ->data(table->currentIndex().siblingAtColumn(FileListModel::Name))
            .toString();
    };
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
    auto* find = Find<QLineEdit>(list, QStringLiteral("txtFind"));
    ASSERT_TRUE(find->isVisible());
    EXPECT_EQ(FocusName(), QStringLiteral("txtFind"));
    EXPECT_EQ(find->accessibleName(), QStringLiteral("查找文件名"));
    QTest::keyClicks(find, QStringLiteral("A.T"));
    EXPECT_EQ(currentName(), QStringLiteral("alpha.txt"));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(table->currentIndex().row()));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(currentName(), QStringLiteral("beta.txt"));
    QTest::keyClick(find, Qt::Key_F3);
    EXPECT_EQ(currentName(), QStringLiteral("gamma.txt"));
    QTest::keyClick(find, Qt::Key_F3);
    EXPECT_EQ(currentName(), QStringLiteral("alpha.txt"));
    QTest::keyClick(find, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(currentName(), QStringLiteral("gamma.txt"));
    QTest::keyClicks(find, QStringLiteral("q"));
    EXPECT_EQ(currentName(), QStringLiteral("gamma.txt"));
    EXPECT_EQ(Text(list, QStringLiteral("lblFind")), QStringLiteral("未找到"));
    EXPECT_TRUE(list.findChild<QLabel*>(QStringLiteral("lblFind"))->isVisible());
    // Esc in the box closes it and stops nothing; the table has the focus again.
    QTest::keyClick(find, Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_EQ(FocusName(), QStringLiteral("tblFiles"));

    QTest::keyClick(table, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(WindowKeysTest, TheMainWindowsKeysReachItsButtonsAndCtrlWClosesEveryWindow) {
    frm_Main& w = Open();
    Activate(&w);
    QWidget* open = Find<QWidget>(w, QStringLiteral("cmdOpen"));
    open->setFocus();
    QTest::keyClick(open, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(seams.openTitles.size(), 1u);
    QTest::keyClick(open, Qt::Key_F1);
    EXPECT_EQ(dialogsRun, std::vector<QString>{QStringLiteral("frm_About")});

    {
        // Gone before their main window is.
        AppState state;
        const CompareValues values{QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"),
                                   QStringLiteral("MD5"), QStringLiteral("SHA1")};
        frm_Comp comp(&w, values, false);
        frm_Set set(&w, state, std::string(), {});
        frm_About about(&w, false);
        for (QWidget* dialog : std::initializer_list<QWidget*>{&comp, &set, &about}) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            Activate(dialog);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
            EXPECT_FALSE(dialog->isVisible());
        }
    }
    for (const Qt::Key key : {Qt::Key_W, Qt::Key_Q}) {
        SCOPED_TRACE(key);
        frm_Main& main = Open();
        Activate(&main);
        QTest::keyClick(Find<QWidget>(main, QStringLiteral("cmdOpen")), key, Qt::ControlModifier);
        EXPECT_TRUE(main.IsClosed());
    }
}

// In English every caption of a button, a box or a label with a control
// beside it has its access key, none used twice in a window, and Alt with
// the key reaches the control; the Chinese captions carry none.
TEST_F(WindowKeysTest, EnglishCaptionsHaveAccessKeysOfTheirOwn) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Chinese}) {
        SCOPED_TRACE(language == UiLanguage::English ? "English" : "Chinese");
        const UiTranslator translation(language);
        frm_Main& main = Open();
        AppState state;
        const CompareValues values{QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"),
                                   QStringLiteral("MD5"), QStringLiteral("SHA1")};
        frm_Comp comp(&main, values, false);
        frm_Set set(&main, state, std::string(), {});
        frm_About about(&main, false);
        frm_List& list = OpenList();
        for (QWidget* w : std::initializer_list<QWidget*>{&main, &comp, &set, &about, &list}) {
            SCOPED_TRACE(w->objectName().toStdString());
            std::map<QChar, QString> keys;
            for (QWidget* control : w->findChildren<QWidget*>()) {
                if (control->window() != w)
                    continue;
                QString caption;
                if (auto* button = qobject_cast<QAbstractButton*>(control))
                    caption = button->text();
                else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
                    caption = label->text();
                // The row menus' ">" and the untranslated names (ANSI, MD5)
                // are no words to take a key from.
                if (caption.isEmpty() || caption == QLatin1String(">") ||
                    qobject_cast<QRadioButton*>(control))
                    continue;
                SCOPED_TRACE(caption.toStdString());
                const qsizetype at = caption.indexOf(QLatin1Char('&'));
                if (language == UiLanguage::Chinese) {
                    EXPECT_EQ(at, -1);
                    continue;
                }
                ASSERT_GE(at, 0);
                ASSERT_LT(at + 1, caption.size());
                const QChar key = caption[at + 1].toLower();
                EXPECT_EQ(keys.count(key), 0u) << "also " << keys[key].toStdString();
                keys[key] = caption;
                EXPECT_EQ(control->accessibleName().contains(QLatin1Char('&')), false);
            }
        }
        if (language == UiLanguage::English) {
            // Alt+P opens the options; Alt+H in the list asks for a list.
            Activate(&main);
            QTest::keyClick(Find<QWidget>(main, QStringLiteral("cmdMDType")), Qt::Key_P,
                            Qt::AltModifier);
            // The key's press is shown before the click comes.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogsRun.empty(); }));
            ASSERT_FALSE(dialogsRun.empty());
            EXPECT_EQ(dialogsRun.back(), QStringLiteral("frm_Set"));
            Activate(&list);
            QTest::keyClick(Find<QWidget>(list, QStringLiteral("tblFiles")), Qt::Key_H,
                            Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !seams.openTitles.empty(); }));
            ASSERT_FALSE(seams.openTitles.empty());
            EXPECT_EQ(seams.openTitles.back(), QStringLiteral("Check list"));
            // Alt+Y puts the focus on the chosen type.
            Activate(&comp);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::AltModifier);
            EXPECT_EQ(FocusName(), QStringLiteral("optHash(0)"));
        }
        list.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
