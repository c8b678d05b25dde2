// Verifying without typing: checksum lists beside a file switch the row and
// mark the value, Ctrl+V checks a pasted digest, and the marks live as long
// as the values they are about. What the design shows otherwise (status
// caption, copy-all report) stays as it was.
#include "gui/main/MainWindowKit.h"
#include "gui/toolkit/ResultField.h"
#include "platform/ProfileFile.h"
#include "signatures/SignatureTools.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// One digit changed: the same length, another value.
std::string Altered(std::string hex) {
    hex[5] = hex[5] == '0' ? '1' : '0';
    return hex;
}

// What a value field shows of a verdict.
struct Shown {
    bool marked = false;
    bool green = false;
    bool red = false;
    QString toolTip;
    QString spoken; // what the accessibility layer reports as the field's name

    std::string Describe() const {
        return (marked ? (green ? "check "
                          : red ? "cross "
                                : "mark? ")
                       : "none ") +
               toolTip.toStdString() + " | " + spoken.toStdString();
    }
};

Shown MarkOf(QWidget& window, const char* name) {
    Shown shown;
    auto* field = Find<QLineEdit>(window, QString::fromLatin1(name));
    if (!field)
        return shown;
    const QList<QAction*> actions = field->actions();
    shown.marked = !actions.isEmpty();
    if (shown.marked) {
        // The icon's disc, above the glyph drawn on it.
        const QImage image = actions.front()->icon().pixmap(QSize(16, 16)).toImage();
        const QColor disc = image.pixelColor(8, 2);
        shown.green = disc.green() > 2 * disc.red() && disc.alpha() > 200;
        shown.red = disc.red() > 2 * disc.green() && disc.alpha() > 200;
        // The mark sits inside the field and can be seen there.
        bool visible = false;
        for (QToolButton* button : field->findChildren<QToolButton*>())
            visible =
                visible || (button->isVisible() && button->defaultAction() == actions.front());
        EXPECT_TRUE(visible) << name;
    }
    // Beside its mark the value is written and edged in the mark's colour;
    // without one, as the file's name is.
    const QColor neutral =
        Find<QLineEdit>(window, QStringLiteral("txtFileName"))->palette().color(QPalette::Text);
    const QColor text = field->palette().color(QPalette::Text);
    // The top edge's middle, clear of the mark.
    const QRgb edge = field->grab().toImage().pixel(field->width() / 2, 0);
    // A match nothing vouches for (a signature not checked) is grey, in the
    // field's plain colours.
    if (shown.marked && !shown.green && !shown.red) {
        EXPECT_EQ(text, neutral) << name;
    } else if (shown.marked) {
        EXPECT_NE(text, neutral) << name;
        EXPECT_EQ(edge, text.rgb()) << name;
        EXPECT_EQ(text.red() > text.green(), shown.red) << name;
    } else {
        EXPECT_EQ(text, neutral) << name;
        EXPECT_EQ(qobject_cast<ResultField*>(field)->CurrentTone(), ResultField::Tone::Plain)
            << name;
    }
    // The tool tip gives the whole value first, then the verdict's words.
    QString tip = field->toolTip();
    EXPECT_TRUE(tip.startsWith(field->text())) << name << ": " << tip.toStdString();
    tip.remove(0, field->text().size());
    if (tip.startsWith(QLatin1Char('\n')))
        tip.remove(0, 1);
    shown.toolTip = tip;
    if (QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(field))
        shown.spoken = spoken->text(QAccessible::Name);
    return shown;
}

std::string Expect(const char* mark, const char* words, const char* spoken) {
    return std::string(mark) + " " + words + " | " + spoken;
}

const std::string kNoMd = Expect("none", "", "MD5哈希值");
const std::string kNoSha = Expect("none", "", "SHA1哈希值");
const std::string kNoCrc = Expect("none", "", "CRC32值");

class VerifyTest : public MainWindowTest {
protected:
    // file.iso ("abc") in a folder of its own, with the lists given.
    std::string FileWithLists(const std::vector<std::pair<std::string, std::string>>& lists) {
        const std::string folder = dir.File("d" + std::to_string(++m_folders));
        EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
        for (const auto& [name, bytes] : lists)
            dir.Write(folder.substr(dir.Path().size() + 1) + "/" + name, bytes);
        return dir.Write(folder.substr(dir.Path().size() + 1) + "/file.iso", "abc");
    }
    std::string Marks() {
        return MarkOf(*window, "txtMd5").Describe() + "\n" + MarkOf(*window, "txtSha1").Describe() +
               "\n" + MarkOf(*window, "txtCrc32").Describe();
    }
    std::string Field(const char* name) {
        return Text(*window, QString::fromLatin1(name)).toStdString();
    }
    // Ctrl+V as the keyboard delivers it to the control that has the focus.
    void PressPaste(const char* focused = "txtMd5") {
        QWidget* control = Find<QWidget>(*window, QString::fromLatin1(focused));
        control->setFocus();
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    }

    const std::string md5 = Digest(HashRow::MD, 0, dir.Write("abc", "abc"));
    const std::string sha1 = Digest(HashRow::SHA, 0, dir.File("abc"));
    const std::string sha256 = Digest(HashRow::SHA, 1, dir.File("abc"));

private:
    int m_folders = 0;
};

// Started on a file whose folder holds a SHA256SUMS while the SHA row shows
// SHA1: the row becomes SHA256 before the one read, the value is marked, and
// the choice is kept at close as a menu choice would be.
TEST_F(VerifyTest, AListBesideTheFileSwitchesTheRowAndMarksTheValue) {
    struct Case {
        const char* name;
        std::string list;
        std::string shaMark;
    };
    const Case cases[] = {
        {"listed as computed",
         Lower(Altered(sha256)) + "  other.iso\n" + Lower(sha256) + "  file.iso\n",
         Expect("check", "与 SHA256SUMS 一致", "SHA256哈希值：与 SHA256SUMS 一致")},
        {"one digit changed", Altered(sha256) + " *file.iso\n",
         Expect("cross", "与 SHA256SUMS 不一致", "SHA256哈希值：与 SHA256SUMS 不一致")},
        // Lines that disagree are never a plain match, whichever comes first.
        {"lines that disagree", sha256 + "  file.iso\n" + Altered(sha256) + "  ./file.iso\n",
         Expect("cross", "清单中另有不同的值\n与 SHA256SUMS 一致",
                "SHA256哈希值：清单中另有不同的值。与 SHA256SUMS 一致")},
        {"lines that disagree, the right one last",
         Altered(sha256) + "  file.iso\n" + sha256 + "  ./file.iso\n",
         Expect("cross", "清单中另有不同的值\n与 SHA256SUMS 一致",
                "SHA256哈希值：清单中另有不同的值。与 SHA256SUMS 一致")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = FileWithLists({{"SHA256SUMS", c.list}});
        progress.calls.clear();
        frm_Main& w = Open(file);
        EXPECT_EQ(Field("lblMain(1)"), "SHA256");
        EXPECT_EQ(Find<QLabel>(w, QStringLiteral("lblMain(1)"))->accessibleName(), "SHA256");
        EXPECT_TRUE(Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[1]->isChecked());
        EXPECT_FALSE(Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[0]->isChecked());
        EXPECT_EQ(Field("txtSha1"), sha256);
        EXPECT_EQ(Field("txtMd5"), md5);
        // One run of three passes, "完成" at its end, as for any file.
        EXPECT_EQ(progress.calls,
                  WholeRun(Pass("计算MD5", {}), Pass("计算SHA", {}), Pass("计算CRC32", {})));
        EXPECT_EQ(Marks(), kNoMd + "\n" + c.shaMark + "\n" + kNoCrc);

        // The report carries the values only.
        Click(w, QStringLiteral("cmdCopy"));
        EXPECT_TRUE(seams.clipboard.startsWith(
            QStringLiteral("MD5: %1\r\nSHA256: %2\r\nCRC32: ")
                .arg(QString::fromStdString(md5), QString::fromStdString(sha256))));
        EXPECT_FALSE(seams.clipboard.contains(QStringLiteral("一致")));

        // The switch held for this file only: Set.ini keeps the user's choice.
        EXPECT_TRUE(w.close());
        EXPECT_EQ(ProfileFile::GetInt("Set", "SHAHashType", -1, IniPath()), 0);
        WriteIni("[Set]\nSHAHashType=0\n");
    }
}

// A list signed by a key in the user's keyring: the mark stays green and
// says who signed it; one digit changed after signing leaves no match at
// all; a key the user lacks leaves the match, grey, with the key to look up.
// The status says it after the run.
TEST_F(VerifyTest, ASignedListSaysWhoSignedIt) {
    using namespace signature_tools;
    if (!Has("gpg"))
        GTEST_SKIP() << "gpg is not installed";
    const std::string signer = dir.File("signer");
    const std::string user = dir.File("gnupg");
    Sh("mkdir -m 700 " + Quote(signer) + " " + Quote(user));
    const std::string gpg = "gpg --batch --passphrase '' --pinentry-mode loopback --homedir ";
    for (const char* who : {"alice", "bob"})
        ASSERT_EQ(Sh(gpg + Quote(signer) + " --quick-gen-key '" + who + " Signer <" + who +
                     "@example.org>' ed25519 sign never"),
                  0);
    ASSERT_EQ(Sh(gpg + Quote(signer) + " --export alice | " + gpg + Quote(user) + " --import"), 0);
    const std::string alice = Output(gpg + Quote(signer) +
                                     " --with-colons --list-keys alice | awk -F: '/^fpr/ {print "
                                     "$10; exit}'")
                                  .substr(0, 40);
    QString grouped;
    for (int i = 0; i < 40; i += 4)
        grouped +=
            (i ? QStringLiteral(" ") : QString()) + QString::fromStdString(alice.substr(i, 4));
    setenv("GNUPGHOME", user.c_str(), 1);

    struct Case {
        const char* name;
        const char* key;
        bool tamper;
        std::string shaMark;
        QString status;
    };
    const QString good = QStringLiteral("签名有效：alice Signer <alice@example.org>（指纹 %1）\n"
                                        "该密钥未经你认证\n签名文件：SHA256SUMS.gpg")
                             .arg(grouped);
    const Case cases[] = {
        {"signed by alice", "alice", false,
         Expect("check", ("与 SHA256SUMS 一致\n" + good).toUtf8().constData(),
                ("SHA256哈希值：与 SHA256SUMS 一致。" + QString(good).replace("\n", "。"))
                    .toUtf8()
                    .constData()),
         QStringLiteral("完成，SHA256SUMS 签名有效（alice Signer）")},
        {"one digit changed", "alice", true,
         Expect("cross", "签名无效：清单已被改动\n清单：SHA256SUMS\n签名文件：SHA256SUMS.gpg",
                "SHA256哈希值：签名无效：清单已被改动。清单：SHA256SUMS。签名文件：SHA256SUMS.gpg"),
         QStringLiteral("完成，SHA256SUMS 签名无效")},
        {"a key the user lacks", "bob", false, "",
         QStringLiteral("完成，SHA256SUMS 签名未验证：没有公钥")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = FileWithLists({{"SHA256SUMS", Lower(sha256) + "  file.iso\n"}});
        const std::string list = file.substr(0, file.rfind('/')) + "/SHA256SUMS";
        ASSERT_EQ(Sh(gpg + Quote(signer) + " -u " + c.key + "@example.org -o " +
                     Quote(list + ".gpg") + " --detach-sign " + Quote(list)),
                  0);
        if (c.tamper)
            dir.Write(list.substr(dir.Path().size() + 1), Tampered(Slurp(list)));
        frm_Main& w = Open(file);
        const Shown sha = MarkOf(w, "txtSha1");
        if (c.shaMark.empty()) {
            // Grey: neither green nor red, the digest's words and the key to look up.
            EXPECT_TRUE(sha.marked && !sha.green && !sha.red) << sha.Describe();
            EXPECT_TRUE(
                sha.toolTip.startsWith(QStringLiteral("与 SHA256SUMS 一致\n签名未验证：没有公钥 ")))
                << sha.Describe();
            EXPECT_TRUE(sha.toolTip.contains(QStringLiteral("要查找的指纹："))) << sha.Describe();
        } else {
            EXPECT_EQ(sha.Describe(), c.shaMark);
        }
        EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), c.status);
        EXPECT_TRUE(w.close());
    }
    unsetenv("GNUPGHOME");
}

// Lists that cannot be read as lists are passed over: the file's values come
// as usual, the rows keep their algorithms and no mark appears.
TEST_F(VerifyTest, ListsThatAreNoListsGiveNoVerdict) {
    std::string garbage(kMiB, '\0');
    std::uint32_t seed = 7;
    for (char& c : garbage) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    const std::string withGarbage = FileWithLists({{"SHA256SUMS", garbage}});
    const std::string withFifo = FileWithLists({});
    const std::string fifo = withFifo.substr(0, withFifo.rfind('/')) + "/SHA256SUMS";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    frm_Main& w = Open();
    for (const std::string& file : {withGarbage, withFifo}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(w.ShellCalcFileHash(file));
        Settle(w);
        EXPECT_EQ(Field("txtFileName"), file);
        EXPECT_EQ(Field("lblMain(1)"), "SHA1");
        EXPECT_EQ(Field("txtSha1"), sha1);
        EXPECT_EQ(Field("txtMd5"), md5);
        EXPECT_EQ(Field("lblProgress"), "完成");
        EXPECT_EQ(Marks(), kNoMd + "\n" + kNoSha + "\n" + kNoCrc);
    }
}

// Ctrl+V with the focus in a read-only value field or on a button.
TEST_F(VerifyTest, CtrlVChecksThePastedDigest) {
    struct Case {
        const char* name;
        std::string clipboard;
        const char* focused;
        std::string marks;
        const char* shaRow;
    };
    const Case cases[] = {
        {"a line of md5sum", Lower(md5) + "  file.iso\n", "txtMd5",
         Expect("check", "与剪贴板一致", "MD5哈希值：与剪贴板一致") + "\n" + kNoSha + "\n" + kNoCrc,
         "SHA1"},
        {"another SHA-1", Altered(sha1), "cmdCopy",
         kNoMd + "\n" + Expect("cross", "与剪贴板不一致", "SHA1哈希值：与剪贴板不一致") + "\n" +
             kNoCrc,
         "SHA1"},
        {"64 digits while the row shows SHA1", " " + Lower(sha256) + "\r\n", "txtFileName",
         kNoMd + "\n" + Expect("check", "与剪贴板一致", "SHA256哈希值：与剪贴板一致") + "\n" +
             kNoCrc,
         "SHA256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni("[Set]\nSHAHashType=0\n");
        frm_Main& w = Open(FileWithLists({}));
        ASSERT_EQ(Marks(), kNoMd + "\n" + kNoSha + "\n" + kNoCrc);
        seams.clipboard = QString::fromStdString(c.clipboard);
        progress.calls.clear();
        PressPaste(c.focused);
        Settle(w);
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(Field("lblMain(1)"), c.shaRow);
        EXPECT_EQ(Field("txtSha1"), std::string(c.shaRow) == "SHA256" ? sha256 : sha1);
        // Only the recomputation the paste asked for ran.
        EXPECT_EQ(progress.calls, std::string(c.shaRow) == "SHA256" ? Pass("计算SHA", {})
                                                                    : std::vector<std::string>{});
        EXPECT_TRUE(w.close());
        EXPECT_EQ(ProfileFile::GetInt("Set", "SHAHashType", -1, IniPath()), 0);
    }
}

// Text that is no digest does nothing; nor does a paste while a file is
// being read, or on the text page, where the box takes it as text.
TEST_F(VerifyTest, APasteThatIsNoDigestOrComesAtTheWrongTimeDoesNothing) {
    frm_Main& w = Open(FileWithLists({}));
    const std::string before = Snapshot(w);
    for (const char* text :
         {"hello", "", "d41d8cd98f00b204e9800998ecf8427", "zz41d8cd98f00b204e9800998ecf8427e"}) {
        SCOPED_TRACE(text);
        seams.clipboard = QString::fromLatin1(text);
        PressPaste();
        EXPECT_FALSE(w.Busy());
        EXPECT_EQ(Snapshot(w), before);
        EXPECT_EQ(Marks(), kNoMd + "\n" + kNoSha + "\n" + kNoCrc);
    }

    // While a file is read, the values are about to change: ignored.
    seams.clipboard = QString::fromStdString(sha256);
    progress.onFirstPump = [this] { PressPaste(); };
    ASSERT_TRUE(w.ShellCalcFileHash(dir.WritePattern("big", 48 * kMiB)));
    Settle(w);
    EXPECT_EQ(Field("lblMain(1)"), "SHA1");
    EXPECT_EQ(Marks(), kNoMd + "\n" + kNoSha + "\n" + kNoCrc);

    Click(w, QStringLiteral("cmdType"));
    seams.clipboard = QString::fromStdString(md5);
    PressPaste("txtMd5");
    EXPECT_EQ(Marks(), kNoMd + "\n" + kNoSha + "\n" + kNoCrc);
}

// A mark belongs to the value it was given for: a new file, a menu
// recomputation and the page switch take it away; a cancel, which changes
// no value, and the lower-case setting, which changes only the letters, keep it.
TEST_F(VerifyTest, MarksGoWithTheirValues) {
    const std::string listed = FileWithLists(
        {{"SHA256SUMS", sha256 + "  file.iso\n"}, {"file.iso.md5", md5 + "  file.iso\n"}});
    const std::string marked =
        Expect("check", "与 file.iso.md5 一致", "MD5哈希值：与 file.iso.md5 一致") + "\n" +
        Expect("check", "与 SHA256SUMS 一致", "SHA256哈希值：与 SHA256SUMS 一致") + "\n" + kNoCrc;
    frm_Main& w = Open(listed);
    ASSERT_EQ(Marks(), marked);

    auto* sha = Find<QLineEdit>(w, QStringLiteral("txtSha1"));
    sha->setText(sha->text().toLower()); // as the options dialog does
    EXPECT_EQ(Marks(), marked);

    progress.onFirstPump = [this] { ASSERT_TRUE(window->CancelFileWork()); };
    ASSERT_TRUE(w.ShellCalcFileHash(dir.WritePattern("big", 48 * kMiB)));
    Settle(w);
    EXPECT_EQ(Field("lblProgress"), "已取消");
    EXPECT_EQ(Marks(), marked);

    Choose(HashRow::SHA, 3);
    Settle(w);
    const std::string noSha512 = Expect("none", "", "SHA512哈希值");
    EXPECT_EQ(Marks(), Expect("check", "与 file.iso.md5 一致", "MD5哈希值：与 file.iso.md5 一致") +
                           "\n" + noSha512 + "\n" + kNoCrc);

    // The same file again: the row follows its list once more.
    ASSERT_TRUE(w.ShellCalcFileHash(listed));
    Settle(w);
    EXPECT_EQ(Field("lblMain(1)"), "SHA256");
    ASSERT_EQ(Marks(), marked);

    // A file without lists shows the user's own choice again.
    ASSERT_TRUE(w.ShellCalcFileHash(FileWithLists({})));
    Settle(w);
    EXPECT_EQ(Field("lblMain(1)"), "SHA512");
    EXPECT_EQ(Marks(), kNoMd + "\n" + noSha512 + "\n" + kNoCrc);

    ASSERT_TRUE(w.ShellCalcFileHash(listed));
    Settle(w);
    ASSERT_EQ(Marks(), marked);
    // The text page computes with the user's choice, and names it.
    Click(w, QStringLiteral("cmdType"));
    EXPECT_EQ(Field("lblMain(1)"), "SHA512");
    EXPECT_EQ(Marks(), kNoMd + "\n" + noSha512 + "\n" + kNoCrc);
}

} // namespace
