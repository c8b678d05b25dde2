#include "workflow/ListedDigests.h"

#include "faults/Unprivileged.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMd5[] = "d41d8cd98f00b204e9800998ecf8427e";
constexpr char kMd4[] = "31d6cfe0d16ae931b73c59d7e0c089c0";
constexpr char kSha1[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
constexpr char kSha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr char kOther256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kSha3_256[] = "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532";
constexpr char kSha512[] = "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13"
                           "c5d85f2b0ff8318d2877eec2f"
                           "63b931bd47417a81a538327af927da3e";

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// What a result says, in one comparable line; the candidates when there are
// several.
std::string Describe(const ListedDigest& digest) {
    std::string candidates;
    if (digest.candidates.size() > 1)
        for (DigestKind algorithm : digest.candidates)
            candidates +=
                (candidates.empty() ? " (" : "|") + std::string(DigestKindName(algorithm));
    if (!candidates.empty())
        candidates += ")";
    return std::string(DigestKindName(digest.kind)) + " " + digest.hex + " " + digest.listName +
           (digest.disputed ? " disputed" : "") + candidates;
}

std::vector<std::string> Describe(const std::vector<ListedDigest>& found) {
    std::vector<std::string> lines;
    for (const ListedDigest& digest : found)
        lines.push_back(Describe(digest));
    return lines;
}

// Pseudo-random bytes that hold no line feed only by chance.
std::string Garbage(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

class ListedDigestsTest : public testing::Test {
protected:
    TempDir dir;
    std::string file = dir.Write("x.iso", "");
};

// Every list kind, ordered by row and then by list name.
TEST_F(ListedDigestsTest, GathersEveryListKindByRow) {
    dir.Write("SHA256SUMS", std::string(kSha256) + "  x.iso\n" + kOther256 + "  y.iso\n");
    dir.Write("x.iso.md5", std::string(kMd5) + " *x.iso\n");
    dir.Write("CHECKSUMS.txt", "SHA1 (x.iso) = " + std::string(kSha1) + "\nSHA512 (x.iso) = " +
                                   kSha512 + "\nMD4 (y.iso) = " + kMd4 + "\n");
    dir.Write("x.sfv", "; crc\r\nx.iso 1234abcd\r\n");
    dir.Write("notes.txt", std::string(kMd4) + "  x.iso\n");
    EXPECT_EQ(Describe(FindListedDigests(file)), (std::vector<std::string>{
                                                     "MD5 " + Upper(kMd5) + " x.iso.md5",
                                                     "SHA1 " + Upper(kSha1) + " CHECKSUMS.txt",
                                                     "SHA512 " + Upper(kSha512) + " CHECKSUMS.txt",
                                                     "SHA256 " + Upper(kSha256) + " SHA256SUMS",
                                                     "CRC32 1234ABCD x.sfv",
                                                 }));
}

// Lists as the usual tools write them, escaped names included.
TEST(ListedDigests, ReadsWhatCommonToolsWrite) {
    TempDir dir;
    const std::string names[] = {"plain", "a\\b", "n\nl", "r\rx"};
    for (const std::string& name : names)
        dir.Write(name, "abc");
    const std::string files = R"sh('plain' 'a\b' "$(printf 'n\nl')" "$(printf 'r\rx')")sh";
    const bool rhash = std::system("command -v rhash >/dev/null 2>&1") == 0;
    std::string script = "cd '" + dir.Path() + "' && sha256sum " + files +
                         " >SHA256SUMS && sha1sum --tag " + files + " >CHECKSUMS && md5sum -b " +
                         files + " >MD5SUMS.txt";
    if (rhash)
        script += " && rhash --sfv plain >plain.sfv && rhash --bsd --md4 plain >plain.md4";
    ASSERT_EQ(std::system(script.c_str()), 0);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<std::string> expected = {
            "MD5 900150983CD24FB0D6963F7D28E17F72 MD5SUMS.txt",
            "SHA1 A9993E364706816ABA3E25717850C26C9CD0D89D CHECKSUMS",
            "SHA256 BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD SHA256SUMS",
        };
        if (rhash && name == "plain") {
            expected.insert(expected.begin() + 1, "MD4 A448017AAF21D8525FC10AE87AA6729D plain.md4");
            expected.push_back("CRC32 352441C2 plain.sfv");
        }
        EXPECT_EQ(Describe(FindListedDigests(dir.File(name))), expected);
    }
}

// Lists of one file beside it, and values that may be of several algorithms:
// the same value named elsewhere narrows one to that algorithm; another value
// of a named algorithm disputes the first; a value that may be of another
// algorithm is a result of its own, after the named ones.
TEST_F(ListedDigestsTest, OneFileListsAndCandidates) {
    dir.Write("CHECKSUMS", std::string(kSha256) + "  x.iso\n");
    dir.Write("SHA256SUMS", std::string(kOther256) + "  x.iso\n");
    dir.Write("checksums.txt", std::string(kSha3_256) + "  x.iso\n" + kSha512 + "  x.iso\n");
    dir.Write("x.iso.md5", kMd5);
    dir.Write("x.iso.sha256", "\xEF\xBB\xBF" + std::string(kSha256) + "\r\n");
    dir.Write("y.iso.sha1", std::string(kSha1) + "\n");
    const std::vector<ListedDigest> found = FindListedDigests(file);
    EXPECT_EQ(Describe(found),
              (std::vector<std::string>{
                  "MD5 " + Upper(kMd5) + " x.iso.md5",
                  "SHA256 " + Upper(kSha256) + " CHECKSUMS disputed",
                  "SHA256 " + Upper(kSha3_256) +
                      " checksums.txt (SHA256|SHA512/256|SHA3-256|BLAKE2s-256|SM3|BLAKE3)",
                  "SHA512 " + Upper(kSha512) + " checksums.txt (SHA512|SHA3-512|BLAKE2b-512)",
              }));
    // The row's verdict rests on the value a list named.
    ASSERT_NE(PickListedDigest(found, HashRow::SHA, 1), nullptr);
    EXPECT_EQ(PickListedDigest(found, HashRow::SHA, 1)->hex, Upper(kSha256));
}

// Names with a folder part, another case or extra bytes name other files;
// "./x.iso" is the same file.
TEST_F(ListedDigestsTest, OnlyTheFilesOwnNameMatches) {
    std::string list;
    for (const char* name : {"../x.iso", "sub/x.iso", "/x.iso", "X.ISO", "x.iso ", " x.iso",
                             "x.isox", ".x.iso", ".//x.iso", "x.iso/"})
        list += std::string(kSha256) + "  " + name + "\n";
    dir.Write("SHA256SUMS", list);
    EXPECT_TRUE(FindListedDigests(file).empty());

    dir.Write("SHA256SUMS", list + kOther256 + "  ./x.iso\n");
    EXPECT_EQ(Describe(FindListedDigests(file)),
              (std::vector<std::string>{"SHA256 " + Upper(kOther256) + " SHA256SUMS"}));
}

TEST_F(ListedDigestsTest, BomCrLfAndEscapedNames) {
    const std::string odd = dir.Write("a\\b\nc", "");
    const std::string slashy = dir.Write("back\\slash", "");
    dir.Write("MD5SUMS", "\xEF\xBB\xBF# made on Windows\r\n\\" + std::string(kMd5) +
                             "  a\\\\b\\nc\r\n" + kMd5 + " *x.iso\r\n" + kMd4 +
                             "  back\\slash\r\n");
    EXPECT_EQ(Describe(FindListedDigests(odd)),
              (std::vector<std::string>{"MD5 " + Upper(kMd5) + " MD5SUMS"}));
    EXPECT_EQ(Describe(FindListedDigests(file)),
              (std::vector<std::string>{"MD5 " + Upper(kMd5) + " MD5SUMS"}));
    // The list's name says MD5 for the untagged line.
    EXPECT_EQ(Describe(FindListedDigests(slashy)),
              (std::vector<std::string>{"MD5 " + Upper(kMd4) + " MD5SUMS"}));
}

// Lists that are no regular files are never read: a FIFO without a writer,
// links to a FIFO and to an endless device, a folder, a dangling link.
TEST_F(ListedDigestsTest, ListsThatAreNoRegularFilesAreLeftAlone) {
    ASSERT_EQ(::mkfifo(dir.File("SHA256SUMS").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(dir.File("SHA256SUMS").c_str(), dir.File("SHA1SUMS").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.File("x.iso.sha512").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("gone").c_str(), dir.File("x.iso.md4").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("CHECKSUMS").c_str(), 0700), 0);
    dir.Write("real.md5", std::string(kMd5) + "  x.iso\n");
    ASSERT_EQ(::symlink(dir.File("real.md5").c_str(), dir.File("link.md5").c_str()), 0);

    // A blocking open or read would stop here; the alarm ends the test instead
    // of leaving it to hang.
    ::alarm(20);
    const std::vector<ListedDigest> found = FindListedDigests(file);
    ::alarm(0);
    EXPECT_EQ(Describe(found), (std::vector<std::string>{"MD5 " + Upper(kMd5) + " link.md5"}));
}

// Over 1 MiB a list is skipped whatever it holds; exactly 1 MiB is read.
// Binary garbage gives nothing, even where it names the file.
TEST_F(ListedDigestsTest, OversizedAndBinaryListsAreSkipped) {
    const std::string line = std::string(kSha256) + "  x.iso\n";
    std::string big = line + "# " + Garbage(kMaxListBytes);
    big.resize(kMaxListBytes + 1);
    dir.Write("SHA256SUMS", big);
    std::string garbage = Garbage(kMaxListBytes);
    garbage.replace(1000, 5, "x.iso");
    garbage.replace(500000, 5, "x.iso");
    dir.Write("CHECKSUMS", garbage);
    EXPECT_TRUE(FindListedDigests(file).empty());

    big.resize(kMaxListBytes);
    dir.Write("SHA256SUMS", big);
    EXPECT_EQ(Describe(FindListedDigests(file)),
              (std::vector<std::string>{"SHA256 " + Upper(kSha256) + " SHA256SUMS"}));
}

// First list in name order wins; a later different digest of the same
// algorithm marks it disputed, an equal one does not.
TEST_F(ListedDigestsTest, SeveralAnswersFirstListWinsAndDisagreementShows) {
    dir.Write("CHECKSUMS", std::string(kSha256) + "  x.iso\n");
    dir.Write("SHA256SUMS", std::string(kSha256) + "  x.iso\n");
    dir.Write("MD5SUMS", std::string(kMd5) + "  x.iso\n" + kMd5 + "  x.iso\n");
    dir.Write("x.iso.md4", std::string(kMd4) + "  x.iso\n");
    EXPECT_EQ(Describe(FindListedDigests(file)), (std::vector<std::string>{
                                                     "MD5 " + Upper(kMd5) + " MD5SUMS",
                                                     "MD4 " + Upper(kMd4) + " x.iso.md4",
                                                     "SHA256 " + Upper(kSha256) + " CHECKSUMS",
                                                 }));

    dir.Write("sha256sums.txt", std::string(kOther256) + "  x.iso\n");
    dir.Write("MD5SUMS", std::string(kMd5) + "  x.iso\n" + kMd4 + "  x.iso\n");
    EXPECT_EQ(Describe(FindListedDigests(file)),
              (std::vector<std::string>{
                  "MD5 " + Upper(kMd5) + " MD5SUMS disputed",
                  "MD4 " + Upper(kMd4) + " x.iso.md4",
                  "SHA256 " + Upper(kSha256) + " CHECKSUMS disputed",
              }));
}

TEST_F(ListedDigestsTest, PickPrefersTheAlgorithmTheRowShows) {
    dir.Write("x.iso.md4", std::string(kMd4) + "  x.iso\n");
    dir.Write("x.iso.md5", std::string(kMd5) + "  x.iso\n");
    dir.Write("x.iso.sha1", std::string(kSha1) + "  x.iso\n");
    const std::vector<ListedDigest> found = FindListedDigests(file);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(DigestKindName(PickListedDigest(found, HashRow::MD, 0)->kind), "MD5");
    EXPECT_EQ(DigestKindName(PickListedDigest(found, HashRow::MD, 1)->kind), "MD4");
    // MD2 is shown but no list has it: the row's first result.
    EXPECT_EQ(DigestKindName(PickListedDigest(found, HashRow::MD, 2)->kind), "MD4");
    EXPECT_EQ(DigestKindName(PickListedDigest(found, HashRow::SHA, 3)->kind), "SHA1");
    EXPECT_EQ(PickListedDigest(found, HashRow::CRC, 0), nullptr);
}

// Only the first 64 lists in name order are read.
TEST_F(ListedDigestsTest, AtMost64ListsPerFolder) {
    for (int i = 0; i < 70; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "l%02d.md5", i);
        dir.Write(name, "# nothing here for x.iso\n");
    }
    dir.Write("l64.md5", std::string(kMd5) + "  x.iso\n");
    EXPECT_TRUE(FindListedDigests(file).empty());
    dir.Write("l63.md5", std::string(kMd4) + "  x.iso\n");
    EXPECT_EQ(Describe(FindListedDigests(file)),
              (std::vector<std::string>{"MD5 " + Upper(kMd4) + " l63.md5"}));
}

TEST_F(ListedDigestsTest, FolderOfTenThousandFiles) {
    std::string list;
    char name[32];
    for (int i = 0; i < 10000; ++i) {
        std::snprintf(name, sizeof name, "file-%05d.bin", i);
        const int fd =
            ::open(dir.File(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
        if (i % 2 == 0)
            list += std::string(i % 4 == 0 ? kSha256 : kOther256) + "  " + name + "\n";
    }
    dir.Write("SHA256SUMS", list);
    EXPECT_EQ(Describe(FindListedDigests(dir.File("file-09998.bin"))),
              (std::vector<std::string>{"SHA256 " + Upper(kOther256) + " SHA256SUMS"}));
    EXPECT_EQ(Describe(FindListedDigests(dir.File("file-00000.bin"))),
              (std::vector<std::string>{"SHA256 " + Upper(kSha256) + " SHA256SUMS"}));
    EXPECT_TRUE(FindListedDigests(dir.File("file-09999.bin")).empty());
}

// A folder's lists indexed once (a file list) give each file exactly what
// searching them for its name gives: one-file lists, "./" names, escaped
// names, BSD tags, a signed list, disputes, names of other files, and names
// of files further down as a list above them is asked for.
TEST_F(ListedDigestsTest, IndexedListsGiveWhatSearchingThemGives) {
    dir.Write("CHECKSUMS", std::string(kSha256) + "  x.iso\nSHA1 (./x.iso) = " + kSha1 + "\n" +
                               kSha256 + "  sub/y.iso\n");
    dir.Write("SHA256SUMS", "\xEF\xBB\xBF" + std::string(kOther256) + "  ./x.iso\r\n\\" + kSha256 +
                                "  a\\\\b\\nc\r\n" + kSha256 + "  y.iso\n" + kOther256 +
                                "  y.iso\n");
    dir.Write("SHA512SUMS", "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\n" +
                                std::string(kSha512) +
                                "  x.iso\n-----BEGIN PGP SIGNATURE-----\nabcd\n"
                                "-----END PGP SIGNATURE-----\n");
    dir.Write("checksums.txt", std::string(kSha3_256) + "  x.iso\n" + kSha512 + "  y.iso\n");
    dir.Write("MD5SUMS", std::string(kMd5) + " *x.iso\n" + kMd4 + "  back\\slash\n");
    dir.Write("x.iso.md5", kMd5);
    dir.Write("y.iso.sha1", std::string(kSha1) + "\n");

    const FolderLists searched = ReadFolderLists(dir.Path());
    FolderLists indexed = searched;
    IndexFolderLists(indexed);
    for (const std::string name : {"x.iso", "y.iso", "a\\b\nc", "back\\slash", "X.ISO", "z.iso",
                                   "MD5SUMS", "x.iso.md5", "sub/y.iso", "sub/x.iso"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Describe(ListedDigestsIn(indexed, name)),
                  Describe(ListedDigestsIn(searched, name)));
    }
    EXPECT_EQ(ListedDigestsIn(indexed, "x.iso").size(), 6u);
    EXPECT_EQ(ListedDigestsIn(indexed, "y.iso").size(), 3u);
    EXPECT_EQ(ListedDigestsIn(indexed, "sub/y.iso").size(), 1u);
}

// A list's name for a file further down is its path below the list's
// folder, by the text; a path elsewhere has none.
TEST(ListedNameBelow, IsThePathBelowTheFolder) {
    const struct {
        const char* folder;
        const char* path;
        const char* name;
    } cases[] = {
        {"/top", "/top/x.iso", "x.iso"},
        {"/top", "/top/sub/x.iso", "sub/x.iso"},
        {"/", "/x.iso", "x.iso"},
        {"/", "/top/sub/x.iso", "top/sub/x.iso"},
        {"/top", "/topper/x.iso", ""},
        {"/top", "/top", ""},
        {"/top", "/top/", ""},
        {"/top/sub", "/top/x.iso", ""},
        {"/top", "/top/o\nd\xFF d", "o\nd\xFF d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.path);
        EXPECT_EQ(ListedNameBelow(c.folder, c.path), c.name);
    }
}

TEST_F(ListedDigestsTest, PathsWithoutAFileOrFolderGiveNothing) {
    dir.Write("SHA256SUMS", std::string(kSha256) + "  x.iso\n");
    EXPECT_TRUE(FindListedDigests(dir.Path() + "/").empty());
    EXPECT_TRUE(FindListedDigests("").empty());
    EXPECT_TRUE(FindListedDigests(dir.File("missing/x.iso")).empty());
    // The list itself is no file it lists.
    EXPECT_TRUE(FindListedDigests(dir.File("SHA256SUMS")).empty());
}

// A relative path without a folder part means the current folder.
TEST_F(ListedDigestsTest, BareNameLooksInTheCurrentFolder) {
    dir.Write("SHA1SUMS", std::string(kSha1) + "  x.iso\n");
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    const std::vector<ListedDigest> found = FindListedDigests("x.iso");
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_EQ(Describe(found), (std::vector<std::string>{"SHA1 " + Upper(kSha1) + " SHA1SUMS"}));
}

// A folder that can be searched but not listed gives no result, though its
// lists could be opened by name; an unreadable list is skipped.
TEST_F(ListedDigestsTest, UnreadableFolderOrListGivesNothingFromIt) {
    const std::string locked = dir.File("locked");
    const std::string open = dir.File("open");
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    for (const char* folder : {"locked", "open"}) {
        for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"x.iso", ""},
                                          {"SHA1SUMS", std::string(kSha1) + "  x.iso\n"},
                                          {"MD5SUMS", std::string(kMd5) + "  x.iso\n"}}) {
            const std::string path = dir.Write(std::string(folder) + "/" + name, bytes);
            ASSERT_EQ(::chown(path.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
        }
        ASSERT_EQ(::chown(dir.File(folder).c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
    }
    ASSERT_EQ(::chmod((open + "/MD5SUMS").c_str(), 0), 0);
    ASSERT_EQ(::chmod(locked.c_str(), 0300), 0);
    ASSERT_EQ(::chown(dir.Path().c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);

    const std::string report = RunUnprivileged([&]() -> std::string {
        std::string faults;
        if (!FindListedDigests(locked + "/x.iso").empty())
            faults += "a folder that cannot be listed gave results; ";
        const std::vector<ListedDigest> found = FindListedDigests(open + "/x.iso");
        if (Describe(found) != std::vector<std::string>{"SHA1 " + Upper(kSha1) + " SHA1SUMS"})
            faults += "the readable list was not the only one used; ";
        return faults;
    });
    EXPECT_EQ(report, "");
}

} // namespace
