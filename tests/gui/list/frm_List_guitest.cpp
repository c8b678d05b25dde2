#include "gui/list/ListWindowWait.h"
#include "gui/list/frm_List.h"

#include "gui/list/FileListModel.h"
#include "gui/main/MainWindowKit.h"
#include "platform/RetiredWork.h"
#include "settings/mod_Config.h"
#include "support/WalkHold.h"
#include "workflow/BatchRun.h"
#include "workflow/BatchSource.h"
#include "workflow/FileBatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <sstream>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <cstdlib>
#include <sys/stat.h>

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Sha256Hex(const std::string& bytes) {
    return Lower(HashBytes(SelectDigest(HashRow::SHA, 1), bytes.data(), bytes.size()));
}

// The list windows open now, top-level and not yet closed.
std::vector<frm_List*> ListWindows() {
    std::vector<frm_List*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<frm_List*>(widget); list && list->isVisible())
            windows.push_back(list);
    return windows;
}

// Draws a window small and in Qt's plain style: a large window, or the
// default style's pictures, are converted on Qt's own pool of threads, which
// the thread sanitizer cannot follow into the uninstrumented library. What
// the workers do is the same at any size and in any style.
frm_List& Plain(frm_List* window) {
    static QStyle* const plain = QStyleFactory::create(QStringLiteral("Windows"));
    window->setStyle(plain);
    window->resize(320, 240);
    for (QWidget* child : window->findChildren<QWidget*>())
        child->setStyle(plain);
    return *window;
}

QString Cell(frm_List& window, int row, int column) {
    return window.Model()->data(window.Model()->index(row, column)).toString();
}

// The fixture closes every list window a test opened.
class FileListTest : public MainWindowTest {};

} // namespace

TEST_F(FileListTest, AFolderIsReadOnAllCoresAndCheckedAgainstItsLists) {
    ASSERT_EQ(mkdir(dir.File("release").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("release/sub").c_str(), 0755), 0);
    dir.Write("release/a.iso", "aaa");
    dir.Write("release/b.iso", "bbb");
    dir.Write("release/sub/c.txt", "c");
    dir.Write("release/SHA256SUMS",
              Sha256Hex("aaa") + "  a.iso\n" + Sha256Hex("not b") + "  b.iso\n");
    AppState state;
    state.bLowerHash = true;
    frm_List& w = Plain(frm_List::OpenFiles({dir.File("release")}, state));
    WaitForEnd(w);

    ASSERT_EQ(w.Model()->rowCount(), 4);
    EXPECT_EQ(Cell(w, 0, FileListModel::Name), QStringLiteral("SHA256SUMS"));
    EXPECT_EQ(Cell(w, 1, FileListModel::Name), QStringLiteral("a.iso"));
    EXPECT_EQ(Cell(w, 3, FileListModel::Name), QStringLiteral("sub/c.txt"));
    EXPECT_EQ(Cell(w, 1, FileListModel::Size), QStringLiteral("3"));
    EXPECT_EQ(Cell(w, 1, FileListModel::FirstValue),
              QString::fromStdString(Lower(HashBytes(SelectDigest(HashRow::MD, 0), "aaa", 3))));
    EXPECT_EQ(Cell(w, 1, FileListModel::FirstValue + 2),
              QString::fromStdString(Lower(HashBytes(SelectDigest(HashRow::CRC, 0), "aaa", 3))));
    EXPECT_EQ(Cell(w, 1, FileListModel::Verdict), QStringLiteral("一致"));
    EXPECT_EQ(Cell(w, 2, FileListModel::Verdict), QStringLiteral("不一致"));
    // Not in the list at the folder's top: new.
    EXPECT_EQ(Cell(w, 3, FileListModel::Verdict), QStringLiteral("新增"));
    EXPECT_EQ(w.Model()->headerData(FileListModel::FirstValue + 1, Qt::Horizontal).toString(),
              QStringLiteral("SHA1"));
    EXPECT_EQ(Text(w, QStringLiteral("lblSummary")),
              QStringLiteral("4 个文件：1 一致，1 不一致，1 新增"));
    EXPECT_TRUE(Text(w, QStringLiteral("lblProgress"))
                    .contains(QRegularExpression(
                        QStringLiteral("^4/4 个文件，完成，用时 \\d+\\.\\d\\d 秒$"))))
        << Text(w, QStringLiteral("lblProgress")).toStdString();
    // Scripts read the end from a hidden label, in words no translation touches.
    auto* runState = Find<QLabel>(w, QStringLiteral("lblRunState"));
    ASSERT_NE(runState, nullptr);
    EXPECT_FALSE(runState->isVisibleTo(&w));
    EXPECT_EQ(runState->accessibleDescription(), QStringLiteral("lblRunState"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^done 4 \\d+$")).match(runState->text()).hasMatch())
        << runState->text().toStdString();
    // The common folder, once the walk knew it, names the window.
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("文件列表 - ")));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("release")));
    auto* bar = Find<QProgressBar>(w, QStringLiteral("prgTotal"));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(Find<QPushButton>(w, QStringLiteral("cmdStop"))->isEnabled());

    // Copy: the selected rows, one line each, cells split by tabs.
    auto* table = Find<QTableView>(w, QStringLiteral("tblFiles"));
    table->selectRow(1);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Click(w, QStringLiteral("cmdCopy"));
    const QStringList lines = seams.clipboard.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("a.iso\t3\t")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("b.iso\t3\t不一致\t")));
}

// A list of an algorithm the program lacks (MD6's) gives its files no
// verdict but the reason, and the summary counts them apart.
TEST_F(FileListTest, AListOfAnAlgorithmWeLackIsCountedApart) {
    ASSERT_EQ(mkdir(dir.File("release").c_str(), 0755), 0);
    dir.Write("release/a.iso", "aaa");
    // 64 digits, and even the SHA-256 of the file: still no verdict of ours.
    dir.Write("release/MD6SUMS", Sha256Hex("aaa") + "  a.iso\n");
    AppState state;
    frm_List& w = Plain(frm_List::OpenFiles({dir.File("release")}, state));
    WaitForEnd(w);
    ASSERT_EQ(w.Model()->rowCount(), 2);
    EXPECT_EQ(Cell(w, 1, FileListModel::Verdict), QStringLiteral("无法校验：不支持 MD6"));
    EXPECT_EQ(
        w.Model()->data(w.Model()->index(1, FileListModel::Verdict), Qt::ToolTipRole).toString(),
        QStringLiteral("无法校验：不支持 MD6\n清单：MD6SUMS"));
    EXPECT_EQ(Text(w, QStringLiteral("lblSummary")), QStringLiteral("2 个文件：1 无法校验"));
}

// The value columns are the algorithms chosen from the window's "算法…"
// menu, any of the table's: chosen by keys, read again at once and kept in
// Set.ini beside the designed keys; the last column stays.
TEST_F(FileListTest, TheColumnsAreTheAlgorithmsChosenAndTheChoiceIsKept) {
    dir.Write("a", "aaa");
    dir.Write("b", "bbb");
    AppState state;
    frm_List& w = Plain(frm_List::OpenFiles({dir.File("a"), dir.File("b")}, state, IniPath()));
    QSignalSpy chosen(&w, &frm_List::columnsChosen);
    WaitForEnd(w);
    const auto headers = [&w] {
        QStringList names;
        for (int column = FileListModel::FirstValue; column < w.Model()->columnCount(); ++column)
            names << w.Model()->headerData(column, Qt::Horizontal).toString();
        return names.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(headers(), "MD5 SHA1 CRC32");

    auto* button = Find<QPushButton>(w, QStringLiteral("cmdAlgorithms"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("算法"));
    auto* menu = w.findChild<QMenu*>(QStringLiteral("mnuAlgorithms"));
    ASSERT_NE(menu, nullptr);
    // Every algorithm of the table, those shown checked.
    ASSERT_EQ(menu->actions().size(), static_cast<qsizetype>(DigestTable().size()));
    const auto item = [menu](const char* name) {
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(name))
                return action;
        return static_cast<QAction*>(nullptr);
    };
    QStringList checked;
    for (QAction* action : menu->actions())
        if (action->isChecked())
            checked << action->text();
    EXPECT_EQ(checked.join(QLatin1Char(' ')), QStringLiteral("MD5 SHA1 CRC32"));

    // Space on the button opens the menu; Enter on an item chooses it.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));
    menu->setActiveAction(item("SHA256"));
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return chosen.count() == 1; }));
    WaitForEnd(w);
    EXPECT_EQ(headers(), "MD5 SHA1 SHA256 CRC32");
    EXPECT_EQ(Cell(w, 0, FileListModel::FirstValue + 2),
              QString::fromStdString(Sha256Hex("aaa")).toUpper());
    const auto ini = [this] {
        std::ifstream in(IniPath());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_NE(ini().find("ListAlgorithms=MD5,SHA1,SHA256,CRC32\n"), std::string::npos) << ini();
    EXPECT_EQ(chosen.at(0).at(0).value<std::vector<std::string>>(),
              (std::vector<std::string>{"MD5", "SHA1", "SHA256", "CRC32"}));

    for (const char* name : {"MD5", "SHA1", "CRC32"})
        item(name)->trigger();
    WaitForEnd(w);
    EXPECT_EQ(headers(), "SHA256");
    // "复制" copies the cells shown.
    auto* table = Find<QTableView>(w, QStringLiteral("tblFiles"));
    table->selectRow(1);
    Click(w, QStringLiteral("cmdCopy"));
    EXPECT_EQ(
        seams.clipboard,
        QStringLiteral("b\t3\t\t%1\n").arg(QString::fromStdString(Sha256Hex("bbb")).toUpper()));
    // The last column stays.
    item("SHA256")->trigger();
    EXPECT_TRUE(item("SHA256")->isChecked());
    EXPECT_EQ(headers(), "SHA256");
    EXPECT_NE(ini().find("ListAlgorithms=SHA256\n"), std::string::npos) << ini();

    // The next list of files opens with the choice.
    AppState saved;
    LoadSettings(saved, IniPath());
    frm_List& next = Plain(frm_List::OpenFiles({dir.File("a")}, saved));
    WaitForEnd(next);
    EXPECT_EQ(next.Model()->columnCount(), FileListModel::FirstValue + 1);
    EXPECT_EQ(next.Algorithms().at(0)->name, "SHA256");
}

// A folder named on the command line is read while Qt builds the window:
// the rows the run finished before its window took it over, and the folder
// it found, are shown all the same.
TEST_F(FileListTest, ARunThatEndedBeforeItsWindowExistedIsShownWhole) {
    ASSERT_EQ(mkdir(dir.File("release").c_str(), 0755), 0);
    dir.Write("release/a.iso", "aaa");
    dir.Write("release/b.iso", "bbb");
    dir.Write("release/SHA256SUMS", Sha256Hex("aaa") + "  a.iso\n");
    AppState state;
    state.lngSHAHashType = 1;
    std::unique_ptr<BatchRun> run = BatchRun::OfFiles({dir.File("release")}, state);
    run->Start();
    for (int i = 0; !run->Batch().Ended() && i < 24'000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(run->Batch().Ended());

    frm_List& w = Plain(frm_List::OpenRun(std::move(run), state));
    WaitForEnd(w);
    ASSERT_EQ(w.Model()->rowCount(), 3);
    EXPECT_EQ(Cell(w, 1, FileListModel::Name), QStringLiteral("a.iso"));
    EXPECT_EQ(Cell(w, 1, FileListModel::Verdict), QStringLiteral("一致"));
    EXPECT_EQ(Cell(w, 2, FileListModel::FirstValue + 1),
              QString::fromStdString(Sha256Hex("bbb")).toUpper());
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("release")));
    EXPECT_TRUE(
        Text(w, QStringLiteral("lblProgress")).startsWith(QStringLiteral("3/3 个文件，完成")));
}

// A main window kept on top would cover a list window that is not.
TEST_F(FileListTest, AListStaysOnTopWhenTheMainWindowDoes) {
    dir.Write("a", "a");
    for (const bool onTop : {false, true}) {
        SCOPED_TRACE(onTop);
        AppState state;
        state.bAlwaysOnTop = onTop;
        frm_List& w = Plain(frm_List::OpenFiles({dir.File("a")}, state));
        EXPECT_EQ(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        WaitForEnd(w);
        w.close();
    }
}

TEST_F(FileListTest, ACheckedListGivesItsRowsAndTheSavedListPassesTheTool) {
    // Twelve published files: ten intact, one corrupted, one missing.
    std::string list;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "file" + std::to_string(i) + ".bin";
        const std::string bytes = "published " + std::to_string(i);
        list += Sha256Hex(bytes) + "  " + name + "\n";
        if (i == 4)
            dir.Write(name, "corrupted");
        else if (i != 7)
            dir.Write(name, bytes);
    }
    dir.Write("SHA256SUMS", list);
    AppState state; // SHA1 in the window: the list's SHA256 alone is computed
    frm_List& w = Plain(frm_List::Open(BatchSource{}, state));
    WaitForEnd(w);
    ASSERT_TRUE(w.CheckList(dir.File("SHA256SUMS")));
    WaitForEnd(w);

    ASSERT_EQ(w.Model()->rowCount(), 12);
    ASSERT_EQ(w.Algorithms().size(), 1u);
    EXPECT_EQ(w.Algorithms()[0]->name, "SHA256");
    EXPECT_EQ(w.Model()->columnCount(), FileListModel::FirstValue + 1);
    for (int row = 0; row < 12; ++row) {
        SCOPED_TRACE(row);
        const QString expected = row == 4   ? QStringLiteral("不一致")
                                 : row == 7 ? QStringLiteral("缺失")
                                            : QStringLiteral("一致");
        EXPECT_EQ(Cell(w, row, FileListModel::Verdict), expected);
    }
    EXPECT_EQ(Text(w, QStringLiteral("lblSummary")),
              QStringLiteral("12 个文件：10 一致，1 不一致，1 缺失"));

    // "保存为…" asks first, as two files failed their check; Cancel writes nothing.
    Click(w, QStringLiteral("cmdSave"));
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_TRUE(
        seams.questions[0].startsWith(QStringLiteral("2 个文件未通过校验（1 不一致，1 缺失）")))
        << seams.questions[0].toStdString();
    EXPECT_TRUE(seams.saveTitles.empty());

    // The values as read: the list's algorithm is offered first, under a name
    // that is not the checked list's; both forms pass, the missing file left
    // out and counted.
    seams.choice = 1;
    for (const QString& format : {QStringLiteral("GNU"), QStringLiteral("BSD")}) {
        SCOPED_TRACE(format.toStdString());
        auto* formats = Find<QComboBox>(w, QStringLiteral("cboFormat"));
        formats->setCurrentIndex(formats->findText(format, Qt::MatchStartsWith));
        seams.saveResult = QString::fromStdString(dir.File("saved/OUT" + format.toStdString()));
        ASSERT_EQ(mkdir(dir.File("saved").c_str(), 0755) == 0 || errno == EEXIST, true);
        Click(w, QStringLiteral("cmdSave"));
        EXPECT_EQ(seams.saveSuggested, QString::fromStdString(dir.File("SHA256SUMS-2")));
        EXPECT_TRUE(
            Text(w, QStringLiteral("lblProgress")).endsWith(QStringLiteral("，1 个文件未写入")));
        const std::string saved = ReadFile(seams.saveResult.toStdString());
        // Written in another folder: the names lead back to the files.
        EXPECT_NE(saved.find(dir.File("file0.bin")), std::string::npos) << saved;
        EXPECT_EQ(saved.find("file7.bin"), std::string::npos);
        if (std::system("command -v sha256sum >/dev/null") == 0) {
            EXPECT_EQ(std::system(
                          ("sha256sum --quiet --strict -c '" + seams.saveResult.toStdString() + "'")
                              .c_str()),
                      0);
        }
        std::optional<BatchSource> back;
        int error = 0;
        back = BatchFromChecksumList(seams.saveResult.toStdString(), "/", error);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->items.size(), 11u);
    }
    // The values as listed: the saved list fails where the checked one did.
    seams.choice = 0;
    seams.saveResult = QString::fromStdString(dir.File("saved/ASLISTED"));
    Click(w, QStringLiteral("cmdSave"));
    const std::string asListed = ReadFile(seams.saveResult.toStdString());
    EXPECT_NE(asListed.find("(" + dir.File("file4.bin") + ") = " + Sha256Hex("published 4")),
              std::string::npos)
        << asListed;
    EXPECT_NE(asListed.find(dir.File("file7.bin")), std::string::npos);
    if (std::system("command -v sha256sum >/dev/null") == 0) {
        EXPECT_NE(std::system(("sha256sum --quiet --strict -c '" + seams.saveResult.toStdString() +
                               "' >/dev/null 2>&1")
                                  .c_str()),
                  0);
    }
    // A list that cannot be written says so and leaves the window as it was.
    seams.saveResult = QString::fromStdString(dir.File("no/such/OUT"));
    Click(w, QStringLiteral("cmdSave"));
    ASSERT_FALSE(seams.messages.empty());
    EXPECT_EQ(seams.messages.back(), QStringLiteral("提示|无法保存清单：文件已不存在"));

    // A list that cannot be taken says why and keeps the rows.
    dir.Write("notes.txt", "hello\n");
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    dir.WriteSparse("huge", kMaxCheckedListBytes + 1);
    const struct {
        const char* name;
        QString message;
    } faults[] = {
        {"notes.txt", QStringLiteral("提示|清单中没有可用的校验值")},
        {"folder", QStringLiteral("提示|这是一个文件夹，不是校验清单")},
        {"fifo", QStringLiteral("提示|这不是普通文件，不能作为校验清单读取")},
        {"huge", QStringLiteral("提示|清单大于 256 MB，不能读取")},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        seams.openResult = QString::fromStdString(dir.File(fault.name));
        Click(w, QStringLiteral("cmdCheckList"));
        EXPECT_EQ(seams.messages.back(), fault.message);
        EXPECT_EQ(w.Model()->rowCount(), 12);
    }
}

// A list saved of a folder is one its own check and sha256sum take: a list
// written over is not listed in itself and stays the file it was; a folder
// that does not hold the files is questioned, and their own folder offered.
TEST_F(FileListTest, ASavedListNeverNamesItselfAndStaysCheckable) {
    ASSERT_EQ(mkdir(dir.File("pub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("elsewhere").c_str(), 0755), 0);
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        dir.Write(std::string("pub/") + name, name);
    const std::string list = dir.File("pub/SHA1SUMS");
    const auto saveOnce = [&](const std::string& path) {
        frm_List& w = Plain(frm_List::OpenFiles({dir.File("pub")}, AppState{}));
        WaitForEnd(w);
        seams.saveResult = QString::fromStdString(path);
        Click(w, QStringLiteral("cmdSave"));
        w.close();
        return w.Model()->rowCount();
    };
    EXPECT_EQ(saveOnce(list), 3);
    EXPECT_EQ(seams.saveSuggested, QString::fromStdString(list));
    ASSERT_EQ(chmod(list.c_str(), 0600), 0);
    // Saved over at the same name, the folder now holding the list too.
    EXPECT_EQ(saveOnce(list), 4);
    EXPECT_TRUE(seams.questions.empty());
    const std::string saved = ReadFile(list);
    EXPECT_EQ(saved.find("SHA1SUMS"), std::string::npos) << saved;
    struct stat info {};
    ASSERT_EQ(stat(list.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    int error = 0;
    std::optional<BatchSource> back = BatchFromChecksumList(list, "/", error);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 3u);
    for (const BatchItem& item : back->items)
        EXPECT_EQ(item.kind, BatchItem::Kind::File) << item.name;

    // Another folder (the four files now with the list): asked first; the
    // files' folder is offered instead.
    seams.answers = {0};
    seams.saveResults = {QString::fromStdString(dir.File("elsewhere/OUT"))};
    saveOnce(dir.File("pub/MOVED"));
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_TRUE(seams.questions[0].startsWith(QStringLiteral("4 个文件不在清单所在的文件夹中")))
        << seams.questions[0].toStdString();
    EXPECT_TRUE(seams.questions[0].contains(QString::fromStdString(dir.File("pub"))));
    EXPECT_EQ(seams.saveOffers.back(), QString::fromStdString(dir.File("pub/SHA1SUMS-2")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere/OUT")));
    EXPECT_NE(ReadFile(dir.File("pub/MOVED")).find("  a.bin\n"), std::string::npos);
    // Saved there all the same: whole paths, as asked for (MOVED, which the
    // folder's SHA1SUMS does not name, is new: the save asks about it first).
    seams.answers = {0, 1};
    saveOnce(dir.File("elsewhere/OUT"));
    EXPECT_NE(ReadFile(dir.File("elsewhere/OUT")).find("  " + dir.File("pub/a.bin")),
              std::string::npos);
}

// A checked list's lines that give no row are counted in the summary: a
// name with a control byte, a line of no known form, text outside a
// clear-signed list's signed part.
TEST_F(FileListTest, ACheckedListsLinesThatGiveNoRowAreSaid) {
    dir.Write("a", "a");
    const std::string head = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n";
    const std::string tail = "-----BEGIN PGP SIGNATURE-----\n\nabc\n-----END PGP SIGNATURE-----\n";
    dir.Write("SHA256SUMS", Sha256Hex("b") + "  outside\n" + head + Sha256Hex("a") + "  a\n" +
                                Sha256Hex("c") + "  c\x01d\n" + "no checksum line\n" + tail);
    AppState state;
    frm_List& w = Plain(frm_List::Open(BatchSource{}, state));
    WaitForEnd(w);
    ASSERT_TRUE(w.CheckList(dir.File("SHA256SUMS")));
    WaitForEnd(w);
    EXPECT_EQ(w.Model()->rowCount(), 1);
    // After what the signature (junk here) is said to be.
    const QString summary = Text(w, QStringLiteral("lblSummary"));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("1 个文件：1 一致；"))) << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(
        QStringLiteral("；清单中 2 行无法读取，未采用；清单中 1 行不在签名的部分内，未采用")))
        << summary.toStdString();
}

TEST_F(FileListTest, EscStopsTheReadingAndKeepsTheFinishedRows) {
    std::vector<std::string> paths;
    for (int i = 0; i < 64; ++i)
        paths.push_back(dir.WritePattern("f" + std::to_string(i), 256 * 1024));
    frm_List& w = Plain(frm_List::OpenFiles(paths, AppState{}));
    QSignalSpy ended(&w, &frm_List::finished);
    // The names are listed off the GUI thread first; then the reading runs.
    ASSERT_TRUE(WaitUntil([&] { return w.Model()->rowCount() == 64; }));
    QTest::keyClick(&w, Qt::Key_Escape);
    WaitForEnd(w);
    EXPECT_EQ(ended.count(), 1);
    int finished = 0;
    for (int row = 0; row < w.Model()->rowCount(); ++row) {
        if (!w.Model()->Finished(row))
            continue;
        ++finished;
        EXPECT_EQ(Cell(w, row, FileListModel::FirstValue + 1).size(), 40);
    }
    EXPECT_TRUE(Text(w, QStringLiteral("lblProgress"))
                    .startsWith(QStringLiteral("%1/64 个文件，").arg(finished)));
    // A machine on which every file was read before the key came is done.
    const QString state = Text(w, QStringLiteral("lblRunState"));
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^%1 %2 \\d+$")
                        .arg(finished < 64 ? QStringLiteral("cancelled") : QStringLiteral("done"))
                        .arg(finished))
                    .match(state)
                    .hasMatch())
        << state.toStdString();
    if (finished == 64 || finished == 0)
        return; // stopped too late or too early to leave part of a list
    // A list of a stopped run says so before it is saved, and after.
    Click(w, QStringLiteral("cmdSave"));
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_EQ(
        seams.questions[0],
        QStringLiteral("读取已停止，%1 个文件未读取：保存的清单不含这些文件。").arg(64 - finished));
    EXPECT_TRUE(seams.saveTitles.empty());
    seams.answers = {0};
    seams.saveResult = QString::fromStdString(dir.File("PART"));
    Click(w, QStringLiteral("cmdSave"));
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")),
              QStringLiteral("已保存 %1，读取已停止，%2 个文件未读取")
                  .arg(seams.saveResult)
                  .arg(64 - finished));
}

// A folder or a checked list's entry on a hung mount: Esc, "停止", closing
// the window and checking another list all return while the walk is still
// held there, and a stopped window shows its end meanwhile. The runs let go
// end on their own once the walk is let go.
TEST_F(FileListTest, NothingTheUserDoesWaitsForAStalledWalk) {
    ASSERT_EQ(mkdir(dir.File("tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.File("tree/stalled").c_str(), 0755), 0);
    dir.Write("tree/a.txt", "a");
    dir.Write("tree/stalled/b.txt", "b");
    dir.Write("SHA256SUMS",
              Sha256Hex("a") + "  tree/a.txt\n" + Sha256Hex("b") + "  tree/stalled/b.txt\n");
    ASSERT_EQ(mkdir(dir.File("other").c_str(), 0755), 0);
    dir.Write("other/SHA256SUMS", Sha256Hex("c") + "  c.txt\n");
    dir.Write("other/c.txt", "c");
    enum class Action { Esc, StopButton, Close, AnotherList };
    const struct {
        const char* name;
        Action action;
    } actions[] = {{"Esc", Action::Esc},
                   {"停止", Action::StopButton},
                   {"close", Action::Close},
                   {"another list", Action::AnotherList}};
    for (const bool checked : {false, true}) {
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(checked ? "checked list, " : "folder, ") + action.name);
            // The walk stands before the folder it would open, or the entry
            // it would look at.
            WalkHold hold(dir.File(checked ? "tree/stalled/b.txt" : "tree/stalled"));
            frm_List* window =
                checked ? frm_List::OpenChecked(
                              BatchRun::OfCheckedList(
                                  LookAtChecksumList(dir.File("SHA256SUMS"), "/").list, AppState{}),
                              AppState{})
                        : frm_List::OpenFiles({dir.File("tree")}, AppState{});
            frm_List& w = Plain(window);
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            ASSERT_TRUE(hold.WaitHolding());
            ASSERT_TRUE(w.Running());
            QPointer<frm_List> alive(&w);
            EXPECT_TRUE(hold.ReturnsWhileHeld([&] {
                switch (action.action) {
                case Action::Esc:
                    QTest::keyClick(&w, Qt::Key_Escape);
                    break;
                case Action::StopButton:
                    Click(w, QStringLiteral("cmdStop"));
                    break;
                case Action::Close:
                    w.close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    break;
                case Action::AnotherList:
                    EXPECT_TRUE(w.CheckList(dir.File("other/SHA256SUMS")));
                    break;
                }
            }));
            if (action.action == Action::Close) {
                EXPECT_TRUE(alive.isNull());
            } else {
                WaitForEnd(w);
                EXPECT_TRUE(hold.Holding());
                if (action.action == Action::AnotherList) {
                    ASSERT_EQ(w.Model()->rowCount(), 1);
                    EXPECT_EQ(Cell(w, 0, FileListModel::Verdict), QStringLiteral("一致"));
                }
                w.close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_TRUE(hold.Holding());
        }
    }
    EXPECT_TRUE(RetiredWork::WaitEnded(std::chrono::minutes(1)));
}

// A list of a million lines: the window is shown and its first rows come
// while the walk is still going through the entries (held at one of them,
// as a stalled entry holds it); all the rows come later.
TEST_F(FileListTest, AMillionLineListShowsItsFirstRowsWhileItsEntriesAreLookedAt) {
    constexpr int kLines = 1'000'000;
    {
        std::ofstream list(dir.File("MD5SUMS"), std::ios::binary);
        const std::string digest(32, 'a');
        for (int i = 0; i < kLines; ++i)
            list << digest << "  f" << i << '\n';
    }
    const ChecksumListLook look = LookAtChecksumList(dir.File("MD5SUMS"), "/");
    ASSERT_EQ(look.fault, CheckListFault::None);
    WalkHold hold(dir.File("f600000"));
    frm_List& w =
        Plain(frm_List::OpenChecked(BatchRun::OfCheckedList(look.list, AppState{}), AppState{}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("校验清单 - MD5SUMS"));
    EXPECT_EQ(w.Algorithms()[0]->name, "MD5");
    // Before the walk can end: it is let go only below.
    ASSERT_TRUE(WaitUntil([&] { return w.Model()->rowCount() > 0; }));
    ASSERT_TRUE(hold.WaitHolding());
    QCoreApplication::processEvents();
    EXPECT_LE(w.Model()->rowCount(), 600'000);
    EXPECT_TRUE(w.Running());
    hold.Release();
    WaitForEnd(w);
    EXPECT_EQ(w.Model()->rowCount(), kLines);
    EXPECT_EQ(Cell(w, kLines - 1, FileListModel::Verdict), QStringLiteral("缺失"));
}

TEST_F(FileListTest, SeveralFilesOrAFolderDroppedOnTheMainWindowOpenAList) {
    frm_Main& main = Open();
    const std::string shown = Snapshot(main);
    const std::string a = dir.Write("a.txt", "a");
    const std::string b = dir.Write("b.txt", "b");
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    dir.Write("folder/c.txt", "c");

    DropUrls(&main, {FileUrl(a), FileUrl(b)});
    DropUrls(&main, {FileUrl(dir.File("folder"))});
    std::vector<frm_List*> lists = ListWindows();
    ASSERT_EQ(lists.size(), 2u);
    for (frm_List* list : lists)
        Plain(list);
    for (frm_List* list : lists)
        WaitForEnd(*list);
    std::vector<int> rows;
    for (frm_List* list : lists)
        rows.push_back(list->Model()->rowCount());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{1, 2}));
    // The main window's own flow saw none of it; one file still goes there.
    Settle(main);
    EXPECT_EQ(Snapshot(main), shown);
    DropUrls(&main, {FileUrl(a)});
    Settle(main);
    EXPECT_EQ(Text(main, QStringLiteral("txtFileName")), QString::fromStdString(a));
    EXPECT_EQ(ListWindows().size(), 2u);
}

// Sorted by a header click, filtered to its problems, led to the first one by
// its summary: what is selected and copied is still the row that is shown.
TEST_F(FileListTest, ProblemsAreSortedFilteredAndFoundFromTheSummary) {
    ASSERT_EQ(mkdir(dir.File("release").c_str(), 0755), 0);
    dir.Write("release/a10.iso", "aaa");
    dir.Write("release/a2.iso", "bbb");
    dir.Write("release/a1.iso", "c");
    dir.Write("release/SHA256SUMS", Sha256Hex("aaa") + "  a10.iso\n" + Sha256Hex("not b") +
                                        "  a2.iso\n" + Sha256Hex("c") + "  a1.iso\n");
    frm_List& w = Plain(frm_List::OpenFiles({dir.File("release")}, AppState{}));
    WaitForEnd(w);
    auto* table = Find<QTableView>(w, QStringLiteral("tblFiles"));
    const auto shown = [&] {
        QStringList names;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            names << table->model()->index(row, FileListModel::Name).data().toString();
        return names.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(shown(), "SHA256SUMS a1.iso a10.iso a2.iso");
    table->horizontalHeader()->setSortIndicator(FileListModel::Name, Qt::AscendingOrder);
    EXPECT_EQ(shown(), "a1.iso a2.iso a10.iso SHA256SUMS");

    // The summary leads to the problem: selected, current, and copied as shown.
    auto* summary = Find<QLabel>(w, QStringLiteral("lblSummary"));
    EXPECT_EQ(summary->text(), QStringLiteral("4 个文件：2 一致，1 不一致"));
    QTest::mouseClick(summary, Qt::LeftButton);
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 1);
    EXPECT_EQ(table->currentIndex().row(), 1);
    Click(w, QStringLiteral("cmdCopy"));
    EXPECT_TRUE(seams.clipboard.startsWith(QStringLiteral("a2.iso\t3\t不一致\t")))
        << seams.clipboard.toStdString();

    // "只看问题" keeps the mismatch alone; unticked, every row is back.
    auto* problems = Find<QCheckBox>(w, QStringLiteral("chkProblems"));
    EXPECT_EQ(problems->text(), QStringLiteral("只看问题"));
    problems->click();
    EXPECT_EQ(shown(), "a2.iso");
    table->selectRow(0);
    Click(w, QStringLiteral("cmdCopy"));
    EXPECT_TRUE(seams.clipboard.startsWith(QStringLiteral("a2.iso\t")))
        << seams.clipboard.toStdString();
    problems->click();
    EXPECT_EQ(shown(), "a1.iso a2.iso a10.iso SHA256SUMS");
}
