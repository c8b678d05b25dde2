#include "engines/DigestAlgorithm.h"
#include "engines/mod_Hash.h"
#include "platform/CodePage.h"
#include "support/RecordingProgress.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string PatternContent(std::uint64_t size) {
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(PatternByte(i));
    return bytes;
}

std::vector<std::string> Calls(const std::string& caption, std::vector<std::string> middle) {
    std::vector<std::string> calls = {"caption " + caption, "clear", "repaint"};
    calls.insert(calls.end(), middle.begin(), middle.end());
    calls.push_back("fill");
    return calls;
}

TEST(GetHash_String, EmptyTextGivesTheEmptyMessageDigest) {
    for (const DigestAlgorithm* row = DigestTableBegin(); row != DigestTableEnd(); ++row) {
        SCOPED_TRACE(std::string(row->name));
        bool bMD = row->family == DigestFamily::MD;
        EXPECT_EQ(GetHash_String(u"", bMD, row->index, false), row->emptyDigest);
        EXPECT_EQ(GetHash_String(u"", bMD, row->index, true), row->emptyDigest);
    }
    EXPECT_EQ(GetHash_String(u"", true, 9, false), "8350E5A3E24C153DF2275C9F80692773");
    EXPECT_EQ(GetHash_String(u"", false, -4, false),
              "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF83"
              "18D2877EEC2F63B931BD47417A81A538327AF927DA3E");
}

TEST(GetHash_String, AnsiAndUnicodeBytes) {
    EXPECT_EQ(GetHash_String(u"abc", true, 0, false), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(GetHash_String(u"abc", false, 0, false), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    const std::string utf16 = std::string("a\0b\0c\0", 6);
    for (const DigestAlgorithm* row = DigestTableBegin(); row != DigestTableEnd(); ++row) {
        SCOPED_TRACE(std::string(row->name));
        bool bMD = row->family == DigestFamily::MD;
        EXPECT_EQ(GetHash_String(u"abc", bMD, row->index, true),
                  HashBytes(bMD, row->index, utf16.data(), utf16.size()));
    }
    SetActiveCodePage("GBK");
    EXPECT_EQ(GetHash_String(u"中文", true, 0, false), HashBytes(true, 0, "\xD6\xD0\xCE\xC4", 4));
    SetActiveCodePage("UTF-8");
    EXPECT_EQ(GetHash_String(u"中文", true, 0, false),
              HashBytes(true, 0, "\xE4\xB8\xAD\xE6\x96\x87", 6));
    SetActiveCodePage("");
}

constexpr std::uint64_t kBlock = 32768;
constexpr std::uint64_t kStep = 512 * kBlock; // 16 MiB

TEST(GetHash_File, BlocksAndProgressBoxes) {
    TempDir dir;
    struct Case {
        std::uint64_t size;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {0, {}},
        {1, {}},
        {kBlock - 1, {}},
        {kBlock, {}},
        {kBlock + 1, {}},
        {(1u << 20) + 1, {}}, // just past one read of the pass
        {kStep - 1, {}},
        {kStep, {"box 5775", "pump"}},
        // 513 blocks: the box at block 512 stops short of the full width,
        // 512 / 513 x 5775 (the recorder prints six significant digits).
        {kStep + kBlock, {"box 5763.74", "pump"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string content = PatternContent(c.size);
        std::string path = dir.Write("f", content);
        for (bool bMD : {true, false}) {
            RecordingProgress progress;
            FileHashOptions options{progress};
            std::string result = GetHash_File(path, bMD, 0, options);
            EXPECT_EQ(result, HashBytes(bMD, 0, content.data(), content.size()));
            EXPECT_EQ(progress.calls, Calls(bMD ? "计算MD5" : "计算SHA", c.boxes));
        }
    }
}

TEST(GetHash_File, SeveralBoxesGrowToTheFullWidth) {
    TempDir dir;
    std::string path = dir.WriteSparse("zeros", 3 * kStep);
    RecordingProgress progress;
    FileHashOptions options{progress};
    std::string zeros(3 * kStep, '\0');
    EXPECT_EQ(GetHash_File(path, false, 1, options),
              HashBytes(false, 1, zeros.data(), zeros.size()));
    EXPECT_EQ(progress.calls,
              Calls("计算SHA", {"box 1925", "pump", "box 3850", "pump", "box 5775", "pump"}));
}

TEST(GetHash_File, CaptionNamesTheMdRowAndEveryAlgorithmIsReachable) {
    TempDir dir;
    const std::string content = "The quick brown fox";
    std::string path = dir.Write("fox", content);
    for (const DigestAlgorithm* row = DigestTableBegin(); row != DigestTableEnd(); ++row) {
        SCOPED_TRACE(std::string(row->name));
        bool bMD = row->family == DigestFamily::MD;
        RecordingProgress progress;
        FileHashOptions options{progress, false, std::string(row->name)};
        EXPECT_EQ(GetHash_File(path, bMD, row->index, options),
                  HashBytes(bMD, row->index, content.data(), content.size()));
        EXPECT_EQ(progress.calls.front(),
                  bMD ? "caption 计算" + std::string(row->name) : "caption 计算SHA");
    }
}

TEST(GetHash_File, LowerCaseSetting) {
    TempDir dir;
    std::string path = dir.Write("abc", "abc");
    RecordingProgress progress;
    FileHashOptions lower{progress, true};
    EXPECT_EQ(GetHash_File(path, true, 0, lower), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(GetHash_File(dir.Write("empty", ""), false, 0, lower),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    FileHashOptions upper{progress, false};
    EXPECT_EQ(GetHash_File(path, true, 0, upper), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(GetHash_File, FailureGivesNoneAndAnEmptyBar) {
    TempDir dir;
    for (const std::string& path : {dir.File("missing"), dir.Path()}) {
        SCOPED_TRACE(path);
        RecordingProgress progress;
        FileHashOptions options{progress, true, "MD4"};
        EXPECT_EQ(GetHash_File(path, true, 1, options), "None");
        EXPECT_EQ(progress.calls,
                  (std::vector<std::string>{"caption 计算MD4", "clear", "repaint", "clear"}));
        EXPECT_EQ(progress.filledTo, 0);
    }
}

// A progress display whose event pump cuts the file short, as another program
// might while the pass runs.
class TruncatingProgress : public RecordingProgress {
public:
    explicit TruncatingProgress(std::string path) : m_path(std::move(path)) {}
    void Pump() override {
        RecordingProgress::Pump();
        ASSERT_EQ(truncate(m_path.c_str(), 1), 0);
    }

private:
    std::string m_path;
};

TEST(GetHash_File, FileCutShortWhileReadingGivesNone) {
    TempDir dir;
    for (bool bMD : {true, false}) {
        std::string path = dir.WriteSparse("shrinking", 3 * kStep);
        TruncatingProgress progress(path);
        FileHashOptions options{progress};
        EXPECT_EQ(GetHash_File(path, bMD, 0, options), "None");
        EXPECT_EQ(progress.calls.back(), "clear");
        EXPECT_EQ(progress.filledTo, 0);
    }
}

} // namespace
