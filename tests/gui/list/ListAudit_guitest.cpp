/*
 * Runs the list window over small folders and file pairs on disk and checks what it tells the user
 * about them. One group of tests builds a folder beside a checksum list, opens or checks it, waits
 * for the reading to end, and then compares the result column, the summary and a saved list with
 * the known contents. The last test names files directly and looks at the line that compares two
 * of them. Verdicts are filled in as the reading goes on, so WaitForEnd has to come before they
 * are read. Dialog answers and the save path are put in `seams` before the click that uses them.
 */
#include "gui/list/FileListModel.h"
#include "gui/list/FileListProxy.h"
#include "gui/list/ListWindowWait.h"
#include "gui/list/frm_List.h"
#include "gui/main/MainWindowKit.h"
#include "workflow/BatchSource.h"

#include <QCheckBox>
#include <QLabel>

#include <functional>
#include <map>
#include <sys/stat.h>

namespace {

// The digits keep the case HashBytes gives them; the lists written here are matched by value, so
// nothing is lowered.
std::string Sha256Hex(const std::string& bytes) {
    return HashBytes(SelectDigest(HashRow::SHA, 1), bytes.data(), bytes.size());
}

// The result column by the rows' names.
std::map<QString, QString> Verdicts(frm_List& window) {
    // Read from the model, not from the filtered view, so a row hidden by the problems box would
    // still be found. The map is a copy taken at the time of the call, and a name that came twice
    // would keep its last row's text.
    std::map<QString, QString> verdicts;
    const FileListModel& model = *window.Model();
    for (int row = 0; row < model.rowCount(); ++row)
        verdicts[model.data(model.index(row, FileListModel::Name)).toString()] =
            model.data(model.index(row, FileListModel::Verdict)).toString();
    return verdicts;
}

// Both folder tests start from the same five states, so a change to one file's bytes here shifts
// the counts each of them expects.
class ListAuditTest : public MainWindowTest {
protected:
    // A release folder beside its list: one file as listed, one changed,
    // one gone, one renamed, one new.
    void MakeFolder() {
        // ASSERT_EQ leaves only this function when it fails, which is also why the function must
        // return void.
        ASSERT_EQ(mkdir(dir.File("rel").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.File("rel/docs").c_str(), 0755), 0);
        dir.Write("rel/SHA256SUMS", Sha256Hex("same") + "  same.bin\n" + Sha256Hex("changed") +
                                        "  changed.bin\n" + Sha256Hex("gone") + "  gone.bin\n" +
                                        Sha256Hex("renamed") + "  old.txt\n");
        dir.Write("rel/same.bin", "same");
        // As long as the listed "changed", seven bytes, so only the digest can tell the two apart.
        dir.Write("rel/changed.bin", "chanGed");
        // These bytes have the digest listed for old.txt, and no file of that name exists; that
        // pairing is what makes this a move and not one missing file plus one new one.
        dir.Write("rel/docs/new.txt", "renamed");
        dir.Write("rel/fresh.bin", "fresh");
    }
};

} // namespace

TEST_F(ListAuditTest, AFolderWithItsListShowsEveryStateCountsThemAndSavesItAsItStands) {
    MakeFolder();
    frm_List& w = *frm_List::OpenFiles({dir.File("rel")}, AppState{});
    WaitForEnd(w);
    const std::map<QString, QString> verdicts = Verdicts(w);
    EXPECT_EQ(verdicts.at(QStringLiteral("same.bin")), QStringLiteral("一致"));
    EXPECT_EQ(verdicts.at(QStringLiteral("changed.bin")), QStringLiteral("不一致"));
    EXPECT_EQ(verdicts.at(QStringLiteral("gone.bin")), QStringLiteral("缺失"));
    EXPECT_EQ(verdicts.at(QStringLiteral("fresh.bin")), QStringLiteral("新增"));
    EXPECT_EQ(verdicts.at(QStringLiteral("docs/new.txt")), QStringLiteral("已移动，原为 old.txt"));
    // The moved file has one row, under its new name; a second row for old.txt would raise the
    // total to seven.
    EXPECT_EQ(verdicts.count(QStringLiteral("old.txt")), 0u);
    // The list has a row but no verdict, so the summary's five states add up to one less than its
    // six files.
    EXPECT_EQ(verdicts.at(QStringLiteral("SHA256SUMS")), QString());
    EXPECT_EQ(Text(w, QStringLiteral("lblSummary")),
              QStringLiteral("6 个文件：1 一致，1 不一致，1 缺失，1 新增，1 已移动"));
    EXPECT_FALSE(Find<QLabel>(w, QStringLiteral("lblCompare"))->isVisible());

    // Problems only: every file but the one as listed (and the list itself).
    Find<QCheckBox>(w, QStringLiteral("chkProblems"))->setChecked(true);
    // changed.bin, gone.bin, fresh.bin and docs/new.txt: new and moved files count as problems
    // here.
    EXPECT_EQ(w.Shown()->rowCount(), 4);

    // Saved as read: asked first, the new and the moved file counted too.
    seams.answers = {1};
    seams.saveResult = QString::fromStdString(dir.File("rel/SHA1SUMS"));
    Click(w, QStringLiteral("cmdSave"));
    ASSERT_EQ(seams.questions.size(), 1u);
    const QString question = seams.questions[0];
    EXPECT_TRUE(question.startsWith(QStringLiteral("2 个文件未通过校验（1 不一致，1 缺失）")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("2 个文件不在清单中（1 新增，1 已移动）")))
        << question.toStdString();
    const std::string saved = ReadFile(dir.File("rel/SHA1SUMS"));
    // The search in the saved text is exact, and the list is written in small letters, so the
    // digits are lowered first.
    const auto sha1 = [](const std::string& bytes) {
        std::string hex = HashBytes(SelectDigest(HashRow::SHA, 0), bytes.data(), bytes.size());
        for (char& c : hex)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return hex;
    };
    // Each file is expected with the digest of the bytes on disk, so changed.bin goes in as
    // "chanGed", not as listed. The names are relative because the list is saved in the folder it
    // describes.
    for (const auto& [name, bytes] : std::map<std::string, std::string>{{"same.bin", "same"},
                                                                        {"changed.bin", "chanGed"},
                                                                        {"docs/new.txt", "renamed"},
                                                                        {"fresh.bin", "fresh"}})
        EXPECT_NE(saved.find(sha1(bytes) + "  " + name + "\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("old.txt"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("gone.bin"), std::string::npos) << saved;
}

TEST_F(ListAuditTest, CheckingAListOfAFoldersTreeAuditsTheFolder) {
    MakeFolder();
    frm_List& flat = *frm_List::Open(BatchSource{}, AppState{});
    WaitForEnd(flat);
    // A list of files in one folder is checked as sha256sum -c checks it: the
    // folder's other files are not read.
    ASSERT_TRUE(flat.CheckList(dir.File("rel/SHA256SUMS")));
    WaitForEnd(flat);
    EXPECT_EQ(Verdicts(flat).count(QStringLiteral("fresh.bin")), 0u);
    // Its bytes lie in docs/new.txt, but that file was not read, so no move can be seen.
    EXPECT_EQ(Verdicts(flat).at(QStringLiteral("old.txt")), QStringLiteral("缺失"));

    // A list that reaches into the folder's subfolders is the folder's.
    dir.Write("rel/docs/kept.txt", "kept");
    // The old text is read while the argument is built, before Write replaces the file. The one
    // added name with a slash is what turns the same list into a folder's list.
    dir.Write("rel/SHA256SUMS",
              ReadFile(dir.File("rel/SHA256SUMS")) + Sha256Hex("kept") + "  docs/kept.txt\n");
    dir.Write("rel/SHA256SUMS.asc", "a signature");
    frm_List& w = *frm_List::Open(BatchSource{}, AppState{});
    WaitForEnd(w);
    ASSERT_TRUE(w.CheckList(dir.File("rel/SHA256SUMS")));
    WaitForEnd(w);
    const std::map<QString, QString> verdicts = Verdicts(w);
    // The junk signature beside the list is said with the listed files' verdicts.
    EXPECT_TRUE(verdicts.at(QStringLiteral("same.bin")).startsWith(QStringLiteral("一致；签名")));
    // Listed files carry a note on the signature after the verdict, so only the start is compared;
    // fresh.bin, which the list does not name, is compared whole.
    EXPECT_TRUE(verdicts.at(QStringLiteral("changed.bin")).startsWith(QStringLiteral("不一致")));
    EXPECT_TRUE(verdicts.at(QStringLiteral("gone.bin")).startsWith(QStringLiteral("缺失")));
    EXPECT_EQ(verdicts.at(QStringLiteral("fresh.bin")), QStringLiteral("新增"));
    EXPECT_EQ(verdicts.at(QStringLiteral("docs/new.txt")), QStringLiteral("已移动，原为 old.txt"));
    // The list's entry stays, saying where it went; the list and its
    // signature are no files of the folder.
    EXPECT_EQ(verdicts.at(QStringLiteral("old.txt")), QStringLiteral("已移动，现为 docs/new.txt"));
    EXPECT_EQ(verdicts.count(QStringLiteral("SHA256SUMS")), 0u);
    EXPECT_EQ(verdicts.count(QStringLiteral("SHA256SUMS.asc")), 0u);
    EXPECT_TRUE(Text(w, QStringLiteral("lblSummary")).contains(QStringLiteral("1 新增，1 已移动")))
        << Text(w, QStringLiteral("lblSummary")).toStdString();
}

TEST_F(ListAuditTest, TwoFilesNamedTogetherAreSaidToBeTheSameOrNot) {
    std::string bytes(200000, 'z');
    dir.Write("a.bin", bytes);
    dir.Write("same.bin", bytes);
    // One byte in the middle differs and the length stays 200000, so neither the size nor the
    // first bytes give the answer.
    bytes[123456] = 'y';
    dir.Write("other.bin", bytes);
    // Opening a pipe that has no writer would normally block, so this case also shows that the
    // reading ends.
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    const struct {
        const char* second;
        QString line;
    } cases[] = {
        {"same.bin", QStringLiteral("两个文件相同")},
        {"other.bin", QStringLiteral("两个文件不同")},
        {"pipe", QStringLiteral("无法比较：pipe 无法读取：不是普通文件")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        frm_List& w = *frm_List::OpenFiles({dir.File("a.bin"), dir.File(c.second)}, AppState{});
        WaitForEnd(w);
        auto* line = Find<QLabel>(w, QStringLiteral("lblCompare"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(), c.line);
        EXPECT_EQ(line->accessibleName(), c.line);
        EXPECT_EQ(line->accessibleDescription(), QStringLiteral("lblCompare"));
        EXPECT_TRUE(line->toolTip().contains(QStringLiteral("MD5")))
            << line->toolTip().toStdString();
        // Above the table.
        EXPECT_LT(line->geometry().bottom(), Find<QWidget>(w, QStringLiteral("tblFiles"))->y());
        w.close();
    }
    // Three files, or a folder of two, are no pair.
    dir.Write("third.bin", "3");
    ASSERT_EQ(mkdir(dir.File("pair").c_str(), 0755), 0);
    dir.Write("pair/x", "x");
    // The same bytes as pair/x: the line stays hidden because of how the files were named, not for
    // want of two equal files.
    dir.Write("pair/y", "x");
    for (const std::vector<std::string>& paths :
         {std::vector{dir.File("a.bin"), dir.File("same.bin"), dir.File("third.bin")},
          std::vector{dir.File("pair")}}) {
        frm_List& w = *frm_List::OpenFiles(paths, AppState{});
        WaitForEnd(w);
        EXPECT_FALSE(Find<QLabel>(w, QStringLiteral("lblCompare"))->isVisible());
        w.close();
    }
}
