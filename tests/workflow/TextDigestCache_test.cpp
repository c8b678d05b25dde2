// The incremental values must equal those of the whole text, hashed afresh,
// after every kind of change: at the start, in the middle, at the end and
// across segment boundaries, deletions and replacements, byte-mode and
// algorithm switches, every kind of line break, surrogate pairs built and
// cut by separate changes, in the code sets users have.
#include "workflow/TextDigestCache.h"

#include "support/TextHash.h"
#include "support/TextReference.h"

#include "engines/Crc32Kernels.h"
#include "engines/mod_Hash.h"
#include "platform/CodePage.h"
#include "platform/CodePageConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Settings = TextDigestCache::Settings;

// Uses EXPECT rather than ASSERT, so one failed comparison still reports the remaining fields, and
// the log shows whether digests, CRC and counts went wrong together or singly.
void ExpectSame(const TextDigestCache::Values& got, const TextDigestCache::Values& want) {
    EXPECT_EQ(got.md, want.md);
    EXPECT_EQ(got.sha, want.sha);
    EXPECT_EQ(got.crc, want.crc);
    EXPECT_EQ(got.ansiBytes, want.ansiBytes);
    EXPECT_EQ(got.units, want.units);
}

// One change to the text, or to the settings when `setting` is given.
struct Step {
    // Counted in UTF-16 units, in the text as the earlier steps of the same script left it, not in
    // the script's first text.
    std::size_t position;
    std::size_t removed;
    std::u16string added;
    // When this is set, the test loop only calls it and ignores the three fields above, so a step
    // can't change the text and the settings at once.
    void (*setting)(Settings&) = nullptr;
};

void ToUnicode(Settings& s) {
    s.bUnicode = true;
}
void ToAnsi(Settings& s) {
    s.bUnicode = false;
}
// Moves both indexes away from the 0 every script starts with, and to different values, so that
// mixing up the two would show in the digests.
void OtherAlgorithms(Settings& s) {
    s.mdIndex = 1;
    s.shaIndex = 3;
}

// The two halves of U+1F600, built from plain numbers because a string literal may not name a lone
// surrogate. 0x1F600 - 0x10000 = 0xF600; its upper ten bits 0x3D give 0xD83D and its lower ten
// bits 0x200 give 0xDE00.
const std::u16string kHigh(1, char16_t(0xD83D));
const std::u16string kLow(1, char16_t(0xDE00));
// Twelve pairs, 24 units. With one "a" in front, the pairs start at units 1, 3, 5 and so on, so a
// cut at any even unit from 2 to 24 falls inside a pair.
const std::u16string kPairs = u"\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605"
                              u"\U0001F606\U0001F607\U0001F608\U0001F609\U0001F60A\U0001F60B";
// 51 units that mix ASCII, Chinese, two kinds of line break and a surrogate pair at units 44 and
// 45. It must stay defined above kScripts, whose initializer reads it at start-up; changing its
// length moves the fixed positions used there onto other characters.
const std::u16string kBase =
    u"The quick 中文 fox\njumps over 哈希 the\u2028lazy dog \U0001F600 end.";

// Steps run in order on one cache, usually starting with an insertion into the empty text. In "a
// pair cut and mended" the pair sits at units 7 and 8: removing unit 8 leaves a lone high, putting
// kLow back mends it, and then the same is done to unit 7 and the high half.
struct Script {
    const char* name;
    std::vector<Step> steps;
};

// Segments of 8 units, so that every script crosses segment boundaries.
const std::vector<Script> kScripts = {
    {"type at the end", {{0, 0, kBase}, {kBase.size(), 0, u"a"}, {kBase.size() + 1, 0, u"中"}}},
    {"type at the start", {{0, 0, kBase}, {0, 0, u"x"}, {0, 0, u"字"}, {1, 0, u"y"}}},
    {"type in the middle", {{0, 0, kBase}, {20, 0, u"mid"}, {21, 0, u"文"}}},
    {"insert a long run across many segments", {{0, 0, kBase}, {9, 0, std::u16string(100, u'z')}}},
    {"delete at the end", {{0, 0, kBase}, {kBase.size() - 1, 1, u""}, {kBase.size() - 5, 4, u""}}},
    {"delete at the start", {{0, 0, kBase}, {0, 1, u""}, {0, 3, u""}}},
    {"delete across segment boundaries", {{0, 0, kBase}, {5, 30, u""}}},
    {"delete everything, then type", {{0, 0, kBase}, {0, kBase.size(), u""}, {0, 0, u"b"}}},
    {"replace a range", {{0, 0, kBase}, {4, 12, u"slow 数据"}, {0, 2, u"TH"}}},
    {"replace the whole text", {{0, 0, kBase}, {0, kBase.size(), u"abc"}}},
    {"grow past two segments at the end, then shrink",
     {{0, 0, u"ab"}, {2, 0, u"cdefghijklmnopqrstuvwxyz"}, {10, 16, u""}, {2, 6, u"0123456789"}}},
    {"line breaks of every kind",
     {{0, 0, u"a\nb"}, {1, 1, u"\u2028"}, {3, 0, u"\u2029c\rd\r\ne"}, {0, 0, u"\u2029"}}},
    {"a pair built by two changes", {{0, 0, u"abcdefg"}, {7, 0, kHigh}, {8, 0, kLow}}},
    {"a pair built across a segment boundary",
     {{0, 0, u"abcdefgh" + kLow + u"ijklmno"}, {8, 0, u"wxyz" + kHigh}, {0, 0, u"q"}}},
    {"a pair cut and mended",
     {{0, 0, u"abcdefg\U0001F600hij"}, {8, 1, u""}, {8, 0, kLow}, {7, 1, u""}, {7, 0, kHigh}}},
    // 20 units make two segments cut at unit 10, inside the run of highs.
    {"a lone high surrogate and a pair where the segments are cut",
     {{0, 0, u"abcdefghi" + kHigh + kHigh + kLow + u"jklmnopq"}, {20, 0, u"r"}}},
    {"a low surrogate put after a run of lone highs, where the segments are cut",
     {{0, 0, u"abcdef" + std::u16string(12, kHigh[0]) + u"xyz"}, {11, 0, kLow}}},
    {"a text between the halves of a pair",
     {{0, 0, u"abcdef\U0001F600"}, {7, 0, u"mid"}, {7, 3, u""}}},
    {"pairs all along, every other one across a cut",
     {{0, 0, u"a" + kPairs}, {5, 0, u"a"}, {0, 1, u""}, {6, 0, u"bc"}}},
    {"a zero character ends the ANSI count", {{0, 0, kBase}, {12, 0, std::u16string(1, u'\0')}}},
    {"byte modes both ways between changes",
     {{0, 0, kBase},
      {0, 0, u"", ToUnicode},
      {30, 0, u"文字"},
      {0, 0, u"", ToAnsi},
      {2, 5, u""},
      {0, 0, u"", ToUnicode}}},
    {"other algorithms", {{0, 0, kBase}, {0, 0, u"", OtherAlgorithms}, {kBase.size(), 0, u"!"}}},
};

class TextDigestCacheTest : public ::testing::TestWithParam<const char*> {};

// Keeps a plain string and the cache in step and compares them after each step, so every later
// change meets a cache that has already computed values for the text before it.
TEST_P(TextDigestCacheTest, EveryChangeGivesTheValuesOfTheWholeText) {
    for (const bool bUnicode : {false, true}) {
        for (const Script& script : kScripts) {
            SCOPED_TRACE(std::string(script.name) + (bUnicode ? " (Unicode)" : " (ANSI)"));
            // Made anew for each script, because setting steps alter it and their effect must last
            // to the end of that script but not reach the next.
            Settings settings{GetParam(), bUnicode, 0, 0};
            TextDigestCache cache(8);
            std::u16string text;
            // Checks the empty text too, and makes the first insertion a change to an already
            // computed cache.
            ExpectSame(cache.Compute(settings), ReferenceValues(text, settings));
            for (std::size_t i = 0; i < script.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                const Step& step = script.steps[i];
                if (step.setting) {
                    step.setting(settings);
                } else {
                    // The string goes first: std::u16string::replace throws std::out_of_range for
                    // a position past the end, so a mistaken script stops here before the cache is
                    // given the bad position.
                    text.replace(step.position, step.removed, step.added);
                    cache.Replace(step.position, step.removed, step.added);
                }
                ExpectSame(cache.Compute(settings), ReferenceValues(text, settings));
                // Also checked after setting steps, where the text must have stayed as it was. The
                // comparison goes through AsHashed because the cache is held to that form of the
                // text, not to the raw string.
                EXPECT_EQ(cache.Text(), AsHashed(text));
            }
        }
    }
}

// Many random changes of random sizes; each one checked at once.
TEST_P(TextDigestCacheTest, RandomChangesKeepTheValuesRight) {
    // Drawn from unit by unit, not character by character: 4 of the 14 units are surrogates, so
    // lone halves are common and pairs arise or break by chance.
    const std::u16string alphabet = u"ab \n\r\u2028\u2029中文字\U0001F600" + kHigh + kLow;
    // The fixed seed makes a failure repeatable. The standard fixes this generator's output, and
    // pick takes a plain remainder because the results of the library's distributions may differ
    // between implementations.
    std::mt19937 random(7);
    auto pick = [&random](std::size_t below) {
        return below == 0 ? 0 : static_cast<std::size_t>(random() % below);
    };
    Settings settings{GetParam(), false, 0, 0};
    TextDigestCache cache(16);
    std::u16string text;
    for (int change = 0; change < 300; ++change) {
        // The + 1 lets the position equal the size, which is an append, and keeps the empty text
        // valid with position 0.
        const std::size_t position = pick(text.size() + 1);
        // Drawn after the position, which limits it. With 100 units and position 90, min(10, 40) +
        // 1 = 11, so 0 to 10 units are removed and the range never passes the end.
        const std::size_t removed = pick(std::min<std::size_t>(text.size() - position, 40) + 1);
        std::u16string added;
        // Every tenth change, beginning with the first, may add up to 199 units, many segments'
        // worth; the others add at most 11.
        for (std::size_t n = pick(change % 10 == 0 ? 200 : 12); n > 0; --n)
            added.push_back(alphabet[pick(alphabet.size())]);
        text.replace(position, removed, added);
        cache.Replace(position, removed, added);
        // Happens after changes 49, 99 and so on up to 299, between Replace and Compute, so the
        // cache meets an edit and a new byte mode in the same call.
        if (change % 50 == 49)
            settings.bUnicode = !settings.bUnicode;
        SCOPED_TRACE("change " + std::to_string(change));
        ExpectSame(cache.Compute(settings), ReferenceValues(text, settings));
        // Later changes build on the state that has just failed and would only repeat the failure.
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(CodeSets, TextDigestCacheTest,
                         ::testing::Values("GBK", "UTF-8", "ISO-8859-1", "ISO-2022-JP"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "ISO-8859-1" becomes "ISO88591". std::remove only moves
                             // the kept characters forward; erase then cuts off the leftover tail.
                             // Names must still differ once the hyphens are gone.
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// ISO-2022-JP changes character sets by escape sequences, so a character's bytes depend on what
// came before and separately converted pieces need not join into the whole. One segment is
// therefore expected, and the same cache must go back to many when GBK follows.
TEST(TextDigestCache, StatefulCodeSetsConvertTheWholeText) {
    TextDigestCache cache(8);
    cache.Assign(kBase);
    const Settings jis{"ISO-2022-JP", false, 0, 0};
    ExpectSame(cache.Compute(jis), ReferenceValues(kBase, jis));
    EXPECT_FALSE(cache.Piecewise());
    EXPECT_EQ(cache.SegmentCount(), 1u);

    const Settings gbk{"GBK", false, 0, 0};
    ExpectSame(cache.Compute(gbk), ReferenceValues(kBase, gbk));
    EXPECT_TRUE(cache.Piecewise());
    // A lower bound instead of an exact count, so the test doesn't depend on just where the 51
    // units are cut.
    EXPECT_GT(cache.SegmentCount(), 4u);
}

TEST(TextDigestCache, SwitchingCodeSetsStartsOver) {
    TextDigestCache cache(8);
    cache.Assign(kBase);
    // GBK comes twice so that it is also computed after another code set has been in use. For the
    // unknown name the test asks only that the cache agree with the reference.
    for (const char* codePage : {"GBK", "UTF-8", "GBK", "NO-SUCH-SET"}) {
        SCOPED_TRACE(codePage);
        for (const bool bUnicode : {false, true}) {
            const Settings settings{codePage, bUnicode, 0, 0};
            ExpectSame(cache.Compute(settings), ReferenceValues(kBase, settings));
        }
    }
}

TEST(TextDigestCache, TheEmptyTextGivesTheEmptyDigests) {
    TextDigestCache cache;
    for (const int index : {0, 1, 2, 3}) {
        // One cache serves all four algorithm indexes. Index 1 alone runs in Unicode mode, which
        // must make no difference, as an empty text has no bytes in either mode.
        const TextDigestCache::Values& values = cache.Compute({"UTF-8", index == 1, index, index});
        EXPECT_EQ(values.md, GetHash_String(u"", true, index, false));
        EXPECT_EQ(values.sha, GetHash_String(u"", false, index, false));
        EXPECT_EQ(values.crc, "00000000");
        EXPECT_EQ(values.ansiBytes, 0u);
    }
}

// Bounds the segment count from above after growth and after shrinking, since a cache that split
// without ever merging could still give right values.
TEST(TextDigestCache, SegmentsStayNearTheirSizeWhateverTheChanges) {
    TextDigestCache cache(64);
    std::u16string text;
    // Typing one unit at a time, then deleting from the middle, one at a time.
    for (int i = 0; i < 2000; ++i)
        cache.Replace(cache.Size(), 0, u"x");
    const Settings settings{"UTF-8", false, 0, 0};
    cache.Compute(settings);
    // 2000 / 64 + 1 = 32 segments at most, although the text arrived in 2000 single-unit changes
    // before the first Compute.
    EXPECT_LE(cache.SegmentCount(), 2000u / 64 + 1);
    for (int i = 0; i < 1500; ++i) {
        cache.Replace(cache.Size() / 2, 1, u"");
        // Computing after each deletion makes the cache deal with the shrinking one unit at a
        // time, not as one large change.
        cache.Compute(settings);
    }
    // 500 units remain. Dividing by 32, half the segment size, allows for segments that are only
    // half full: 15 + 2 = 17 at most.
    EXPECT_LE(cache.SegmentCount(), 500u / 32 + 2);
    ExpectSame(cache.Compute(settings), ReferenceValues(std::u16string(500, u'x'), settings));
}

} // namespace
