// The whole interface in one language: the main window, its menus and
// dialogs, and what Qt itself shows for the program (the open dialog, a
// message box's button, a value field's context menu). In Chinese no Latin
// word shows but names (algorithms, keys, the program, files); in English
// no Chinese character shows.
#include "engines/DigestAlgorithm.h"
#include "gui/dialogs/frm_About.h"
#include "gui/dialogs/frm_Comp.h"
#include "gui/dialogs/frm_Set.h"
#include "gui/main/MainWindowKit.h"
#include "gui/toolkit/UiTranslator.h"
#include "support/CaptionCheck.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using caption_check::HasCjk;
using caption_check::NameOf;

namespace {

using Texts = std::vector<std::pair<std::string, QString>>;

// Every text of a window that a user or an assistive tool meets, with where.
// Field contents (values, paths) are the user's, not the interface's.
void Collect(QWidget& form, const std::string& window, Texts& texts) {
    QList<QWidget*> widgets = form.findChildren<QWidget*>();
    widgets.prepend(&form);
    for (QWidget* widget : widgets) {
        // The run's state for scripts is hidden and in no language.
        if (widget->objectName() == QStringLiteral("lblRunState"))
            continue;
        const std::string where = window + "/" + NameOf(widget);
        if (widget->isWindow())
            texts.emplace_back(where + " title", widget->windowTitle());
        // A value field's tool tip is its value.
        if (!qobject_cast<QLineEdit*>(widget))
            texts.emplace_back(where + " tool tip", widget->toolTip());
        texts.emplace_back(where + " name", widget->accessibleName());
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts.emplace_back(where + " text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts.emplace_back(where + " text", button->text());
        if (auto* frame = qobject_cast<QGroupBox*>(widget))
            texts.emplace_back(where + " title", frame->title());
        for (QAction* action : widget->actions()) {
            texts.emplace_back(where + " action", action->text());
            texts.emplace_back(where + " action tip", action->toolTip());
        }
    }
}

// Names that stay as they are in Chinese: algorithms (each word of every
// name in the digest table), byte modes, the program, the home page, the
// error marker, keys, the window system.
std::set<QString> NamesKeptInChinese() {
    std::set<QString> names = {
        QStringLiteral("ANSI"),       QStringLiteral("Unicode"), QStringLiteral("Quorbix"),
        QStringLiteral("quorbix"),    QStringLiteral("example"), QStringLiteral("org"),
        QStringLiteral("developers"), QStringLiteral("None"),    QStringLiteral("Esc"),
        QStringLiteral("Ctrl"),       QStringLiteral("Shift"),   QStringLiteral("Del"),
        QStringLiteral("Ins"),        QStringLiteral("Wayland"), QStringLiteral("MD"),
        QStringLiteral("SHA"),        QStringLiteral("CRC"),
    };
    static const QRegularExpression nameWord(QStringLiteral("[A-Za-z0-9]+"));
    for (const DigestAlgorithm& algorithm : DigestTable())
        for (auto match = nameWord.globalMatch(QString::fromLatin1(algorithm.name));
             match.hasNext();)
            names.insert(match.next().captured());
    return names;
}
const std::set<QString> kNames = NamesKeptInChinese();

void ExpectInLanguage(UiLanguage language, const Texts& texts) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9]+"));
    for (const auto& [where, text] : texts) {
        if (language == UiLanguage::English) {
            EXPECT_FALSE(HasCjk(text)) << where << ": " << text.toStdString();
            continue;
        }
        for (auto match = word.globalMatch(text); match.hasNext();) {
            const QString latin = match.next().captured();
            EXPECT_TRUE(kNames.count(latin))
                << where << ": \"" << latin.toStdString() << "\" in " << text.toStdString();
        }
    }
}

class EveryTextTest : public MainWindowTest, public ::testing::WithParamInterface<UiLanguage> {
protected:
    UiTranslator translation{GetParam()};
};

TEST_P(EveryTextTest, WindowsDialogsAndQtsOwnTextsSpeakOneLanguage) {
    if (GetParam() == UiLanguage::Chinese) {
        ASSERT_TRUE(translation.QtTextsInstalled()) << "qt6-translations-l10n is needed";
    }
    const std::string file = dir.Write("file.txt", "abc");
    frm_Main& w = Open();
    Texts texts;
    Collect(w, "frm_Main", texts);
    for (QMenu* menu : w.findChildren<QMenu*>())
        Collect(*menu, menu->objectName().toStdString(), texts);
    ASSERT_TRUE(w.ShellCalcFileHash(file));
    Settle(w);
    Collect(w, "frm_Main with a file", texts);
    Click(w, QStringLiteral("cmdType"));
    Collect(w, "frm_Main text page", texts);

    AppState state;
    QLineEdit* md = Find<QLineEdit>(w, QStringLiteral("txtMd5"));
    for (bool onTop : {true, false}) {
        frm_Set options(&w, state, std::string(), {md}, onTop);
        Collect(options, "frm_Set", texts);
    }
    frm_Comp compare(&w,
                     CompareValues{md->text(), QString(), QString(), QStringLiteral("MD5"),
                                   QStringLiteral("SHA1")},
                     true);
    Collect(compare, "frm_Comp", texts);
    frm_About about(&w, true);
    Collect(about, "frm_About", texts);

    // What Qt shows for the program: a message box as the program makes it,
    // the open dialog as the program asks for it, a field's context menu.
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::translate("frm_Comp", "提示"),
                    QCoreApplication::translate("frm_Comp", "哈希值不同"), QMessageBox::Ok, &w);
    Collect(box, "message box", texts);
    QFileDialog open(&w, QCoreApplication::translate("frm_Main", "打开文件"),
                     QString::fromStdString(dir.Path()),
                     QCoreApplication::translate("UiSeams", "所有文件 (*)"));
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setFileMode(QFileDialog::ExistingFile);
    open.setAcceptMode(QFileDialog::AcceptOpen);
    Collect(open, "open dialog", texts);
    const std::unique_ptr<QMenu> menu(md->createStandardContextMenu());
    Collect(*menu, "context menu", texts);

    ExpectInLanguage(GetParam(), texts);

    // Qt's own words are there, and in the language asked for.
    const QString ok = box.button(QMessageBox::Ok)->text();
    const auto* buttons = open.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_FALSE(buttons->buttons().isEmpty());
    const QString openButton = buttons->buttons().front()->text();
    QStringList menuTexts;
    for (QAction* action : menu->actions())
        menuTexts << action->text();
    const auto* lookInLabel = open.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookInLabel, nullptr);
    const QString lookIn = lookInLabel->text();
    for (const QString& text : {ok, openButton, menuTexts.join(QLatin1Char('|')), lookIn}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(HasCjk(text), GetParam() == UiLanguage::Chinese);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EveryTextTest,
                         ::testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         caption_check::LanguageName);

} // namespace
