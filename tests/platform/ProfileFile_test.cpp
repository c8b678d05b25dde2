/*
 * Tests reading and writing of INI-style settings against real files, since most cases depend on
 * what the file system does: links, mode bits, FIFOs, size limits. Each test builds its files in a
 * TempDir, calls ProfileFile with a path, then checks the number returned or the exact bytes left
 * on disk. The write tests also list the folder, so a leftover temporary file fails them as surely
 * as wrong contents do.
 */
#include "platform/ProfileFile.h"

#include "support/FileContents.h"
#include "support/TempDir.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the permission bits together with setuid, setgid and sticky (07777). stat follows links,
// so a link reports its target's mode. A failed stat gives 0, which matches none of the modes
// expected below.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Deliberately not in alphabetical order: rows where both keys are new show that
// WriteStringsInOrder adds them as given, AlwaysOnTop before AddMenu.
const std::vector<std::pair<std::string, std::string>> kTwoKeys = {{"AlwaysOnTop", "1"},
                                                                   {"AddMenu", "1"}};

} // namespace

// The default stands in for an empty value, not for a bad one: text without a leading number reads
// as 0. Digits count up to the first character that does not fit, and numbers out of range stop at
// the int32 limits instead of wrapping.
TEST(ProfileFileGetInt, ReadsIntegersAsWindowsDoes) {
    struct Row {
        const char* value;
        std::int32_t expected;
    };
    const Row rows[] = {
        {"", 42}, // empty value: the default
        {"7", 7},
        {"+5", 5},
        {"-5", -5},
        {"\" 7\"", 7}, // quotes removed, then leading blanks skipped
        {"'9'", 9},
        {"12abc", 12},
        {"1 2", 1},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
        {"0x10", 16},
        {"0X1f", 31},
        {"-0x10", -16},
        {"0x", 0},
        {"0xg", 0},
        {"0xFFFFFFFFFF", INT32_MAX},
        {"010", 10}, // no octal
    };
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("value: ") + row.value);
        // The rows share one path, so GetInt has to read the file anew on each call; a result
        // remembered by path would repeat an earlier row's number.
        std::string path = dir.Write("Set.ini", std::string("[Set]\nK=") + row.value + "\n");
        // The default 42 is expected in the empty row alone, so a wrong fall-back to it cannot
        // pass for a parsed 0.
        EXPECT_EQ(ProfileFile::GetInt("Set", "K", 42, path), row.expected);
    }
}

TEST(ProfileFileGetInt, FindsNamesAsWindowsDoes) {
    TempDir dir;
    // Mixes CR LF and LF line ends, blanks around names, a repeated key and a second "[set]"
    // section, so each lookup below has a near miss it could wrongly return.
    std::string path = dir.Write("Set.ini", "\xEF\xBB\xBF"
                                            "[Other]\r\n"
                                            "Shared=1\r\n"
                                            "Early=5\r\n"
                                            "  [ sEt ]  \r\n"
                                            "  alwaysONtop  =  3  \r\n"
                                            "Dup=1\r\n"
                                            "dup=2\r\n"
                                            "; Commented=4\r\n"
                                            "NoEquals\r\n"
                                            "[set]\r\n"
                                            "Second=6\r\n"
                                            "[Bom]\n"
                                            "Last=8");
    EXPECT_EQ(ProfileFile::GetInt("Set", "AlwaysOnTop", -1, path), 3);
    EXPECT_EQ(ProfileFile::GetInt("SET", "ALWAYSONTOP", -1, path), 3);
    EXPECT_EQ(ProfileFile::GetInt("Set", "Dup", -1, path), 1) << "the first of duplicates";
    EXPECT_EQ(ProfileFile::GetInt("Set", "Shared", -1, path), -1) << "key of another section";
    EXPECT_EQ(ProfileFile::GetInt("Set", "Second", -1, path), -1) << "only the first section";
    // Asks for the text before the '=' exactly as it stands in the line, so a reader that treats
    // comment lines as keys would return 4.
    EXPECT_EQ(ProfileFile::GetInt("Set", "; Commented", -1, path), -1);
    EXPECT_EQ(ProfileFile::GetInt("Set", "NoEquals", -1, path), -1);
    EXPECT_EQ(ProfileFile::GetInt("Other", "Early", -1, path), 5) << "byte-order mark skipped";
    EXPECT_EQ(ProfileFile::GetInt("Bom", "Last", -1, path), 8) << "last line without line end";
}

TEST(ProfileFileGetInt, UnusableFilesReadAsDefaults) {
    TempDir dir;
    const std::string settings = "[Set]\nK=1\n";
    // The explicit length of 14 keeps the NUL bytes; built from the bare literal, the string would
    // end at its first byte and be empty.
    std::string binary("\0\xff\xfe[Set]\0K=1\n\x01", 14);
    // In the garbage case K=1 stands before any section and "[Set" lacks its closing bracket, so
    // neither yields a value for Set.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"missing", dir.File("missing.ini")},
        {"empty", dir.Write("empty.ini", "")},
        {"garbage", dir.Write("garbage.ini", "K=1\n]]][[\n=\n==K\n[Set\n")},
        {"binary", dir.Write("binary.ini", binary)},
    };
    // A real setting at the start, then 100 MB more: past the size cap.
    std::string huge = dir.Write("huge.ini", settings);
    // truncate lengthens the file with zero bytes and leaves the setting at the front intact. A
    // reader that took just the beginning would return 1, so 42 shows that the file is refused as
    // a whole.
    ASSERT_EQ(::truncate(huge.c_str(), 100 * 1024 * 1024), 0);
    cases.push_back({"100 MB", huge});
    fs::create_directory(dir.File("folder.ini"));
    cases.push_back({"folder", dir.File("folder.ini")});
    ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
    cases.push_back({"FIFO", dir.File("fifo.ini")}); // would block without O_NONBLOCK
    // Root may read a file of mode 0 and would get 1, so this case is left out for it.
    if (::geteuid() != 0) {
        std::string locked = dir.Write("locked.ini", settings);
        ::chmod(locked.c_str(), 0);
        cases.push_back({"unreadable", locked});
    }
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ProfileFile::GetInt("Set", "K", 42, path), 42);
    }
}

TEST(ProfileFileWrite, ChangesOnlyTheKeysGivenAndKeepsTheLineEnds) {
    struct Row {
        const char* name;
        std::string before;
        std::string after;
    };
    // In the first row "  alwaysontop = 0 " becomes "  alwaysontop = 1": indentation, spelling and
    // the blanks around '=' stay, the blank after the value goes. In the last row the unfinished
    // line gets CR LF although the new lines end in LF; a lone LF would join the CR already there
    // into a line end.
    const Row rows[] = {
        {"other sections, comments and blanks stay; a new key goes before blank lines",
         "; settings\n[Other]\nAlwaysOnTop=5\n\n[ set ]\n  alwaysontop = 0 \nUnknown=x\n"
         "odd line\n\n[Tail]\nk=v\n",
         "; settings\n[Other]\nAlwaysOnTop=5\n\n[ set ]\n  alwaysontop = 1\nUnknown=x\n"
         "odd line\nAddMenu=1\n\n[Tail]\nk=v\n"},
        {"CR LF file without a last line end gets the section appended", "[A]\r\nx=1",
         "[A]\r\nx=1\r\n[Set]\r\nAlwaysOnTop=1\r\nAddMenu=1\r\n"},
        {"the first of duplicate keys changes", "[Set]\nAddMenu=0\nAddMenu=0\n",
         "[Set]\nAddMenu=1\nAddMenu=0\nAlwaysOnTop=1\n"},
        {"key on a last line without line end", "[Set]\nAddMenu=0",
         "[Set]\nAddMenu=1\nAlwaysOnTop=1\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[Set]\r\nAddMenu=0\r\n",
         "\xEF\xBB\xBF[Set]\r\nAddMenu=1\r\nAlwaysOnTop=1\r\n"},
        {"a commented key is no key", "[Set]\n;AddMenu=0\n",
         "[Set]\n;AddMenu=0\nAlwaysOnTop=1\nAddMenu=1\n"},
        {"empty file", "", "[Set]\nAlwaysOnTop=1\nAddMenu=1\n"},
        {"a last line ending in CR keeps its CR as text, so it names no section \"set\"",
         "[A]\nx=1\n[ set\r", "[A]\nx=1\n[ set\r\r\n[Set]\nAlwaysOnTop=1\nAddMenu=1\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::string path = dir.Write("Set.ini", row.before);
        ASSERT_TRUE(ProfileFile::WriteStringsInOrder("Set", kTwoKeys, path));
        EXPECT_EQ(ReadAll(path), row.after);
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Set.ini"});
    }
}

TEST(ProfileFileWrite, CreatesMissingFoldersAndFile) {
    TempDir dir;
    std::string path = dir.File("a/b/Set.ini");
    // Given as B, A but expected as A, B: WriteStrings puts new keys in sorted order, unlike
    // WriteStringsInOrder.
    ASSERT_TRUE(ProfileFile::WriteStrings("Set", {{"B", "2"}, {"A", "1"}}, path));
    EXPECT_EQ(ReadAll(path), "[Set]\nA=1\nB=2\n");
    EXPECT_EQ(ModeOf(dir.File("a")), 0700u);
    EXPECT_EQ(ModeOf(dir.File("a/b")), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);
    // Lower-case "a" finds the existing key A, whose spelling in the file stays.
    ASSERT_TRUE(ProfileFile::WriteString("Set", "a", "3", path));
    EXPECT_EQ(ReadAll(path), "[Set]\nA=3\nB=2\n");
    EXPECT_EQ(FolderEntries(dir.File("a/b")), std::vector<std::string>{"Set.ini"});
}

TEST(ProfileFileWrite, KeepsModeBitsAndWritesThroughLinks) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    std::string real = dir.Write("real/Set.ini", "[Set]\nK=0\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink("real/Set.ini", dir.File("link.ini"));
    fs::create_symlink("link.ini", dir.File("chain.ini"));
    // Neither the folder "later" nor the file exists yet; writing through this link must create
    // both and leave the link in place.
    fs::create_symlink("later/Set.ini", dir.File("dangling.ini"));

    ASSERT_TRUE(ProfileFile::WriteString("Set", "K", "1", dir.File("chain.ini")));
    EXPECT_TRUE(fs::is_symlink(dir.File("chain.ini")));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(ReadAll(real), "[Set]\nK=1\n");
    // 0640 differs from the 0600 of a newly created file, so a replacement that forgot to copy the
    // mode would show here.
    EXPECT_EQ(ModeOf(real), 0640u);

    ASSERT_TRUE(ProfileFile::WriteString("Set", "K", "2", dir.File("dangling.ini")));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.ini")));
    EXPECT_EQ(ReadAll(dir.File("later/Set.ini")), "[Set]\nK=2\n");

    // A link to itself never resolves, so the write has to give up and return false.
    fs::create_symlink("loop.ini", dir.File("loop.ini"));
    EXPECT_FALSE(ProfileFile::WriteString("Set", "K", "3", dir.File("loop.ini")));
}

TEST(ProfileFileWrite, RefusesWhatItCannotWriteSafely) {
    TempDir dir;
    const std::string old = "[Set]\nK=0\n";
    std::string readOnly = dir.Write("readonly.ini", old);
    // The folder stays writable, so renaming a new file over this one would succeed despite its
    // mode; the refusal needs a check of its own.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    std::string huge = dir.Write("huge.ini", old);
    ASSERT_EQ(::truncate(huge.c_str(), 100 * 1024 * 1024), 0);
    fs::create_directory(dir.File("folder.ini"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
    dir.Write("plain", "a file where a folder is expected");
    std::string normal = dir.Write("normal.ini", old);
    // Taken after the last file is set up, because the final comparison expects exactly this list.
    const std::vector<std::string> before = FolderEntries(dir.Path());

    struct Row {
        const char* name;
        std::string path;
        std::string section, key, value;
    };
    // The last rows hold text that would not read back as written: "1\n[Evil]" would start a new
    // section, and key "K=K" with value "1" gives the same line as key "K" with value "K=1".
    const Row rows[] = {
        {"read-only file", readOnly, "Set", "K", "1"},
        {"file over the size cap", huge, "Set", "K", "1"},
        {"folder at the path", dir.File("folder.ini"), "Set", "K", "1"},
        {"FIFO at the path", dir.File("fifo.ini"), "Set", "K", "1"},
        {"folder that cannot be made", dir.File("plain/Set.ini"), "Set", "K", "1"},
        {"value with a line break", normal, "Set", "K", "1\n[Evil]"},
        {"key with '='", normal, "Set", "K=K", "1"},
        {"key with blanks around it", normal, "Set", " K", "1"},
        {"section with ']'", normal, "S]et", "K", "1"},
        {"empty key", normal, "Set", "", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(ProfileFile::WriteString(row.section, row.key, row.value, row.path));
    }
    EXPECT_EQ(ReadAll(readOnly), old);
    EXPECT_EQ(ReadAll(normal), old);
    EXPECT_EQ(fs::file_size(huge), 100u * 1024 * 1024);
    EXPECT_EQ(FolderEntries(dir.Path()), before) << "no temporary file left";
}

TEST(ProfileFileWrite, WriteCutShortBySizeLimitKeepsOldFile) {
    TempDir dir;
    const std::string old = "; keep me\n[Set]\nK=0\n";
    std::string path = dir.Write("Set.ini", old);
    // The limit and the signal setting apply to a whole process, so a child takes them on and the
    // test runner keeps its own.
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The default action of SIGXFSZ would end the process.
        ::signal(SIGXFSZ, SIG_DFL);
        // The new contents exceed 8192 bytes against a limit of 1024, so a write can succeed in
        // part before the next one fails.
        struct rlimit limit {
            1024, 1024
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The exit code is inverted: 0 means that WriteString reported failure. _exit skips
        // destructors, so the child's copy of dir does not clean up the folder the parent still
        // inspects.
        bool written = ProfileFile::WriteString("Set", "K", std::string(8192, '7'), path);
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit status has meaning only after a normal exit, so this must hold before WEXITSTATUS is
    // read. A child killed by SIGXFSZ fails here.
    ASSERT_TRUE(WIFEXITED(status)) << "the writer was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must report failure";
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Set.ini"});
}
