// A 5 GiB file of zeros: sizes and results past every 32-bit limit, for all
// three file passes. Sparse, so it costs no disk; the reads take a few seconds.
#include "engines/cls_CRC32.h"
#include "engines/mod_Hash.h"
#include "platform/mod_Main.h"
#include "support/RecordingProgress.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(BigFile, FiveGibibytesThroughAllThreePasses) {
    constexpr std::uint64_t kSize = 5ull << 30;
    TempDir dir;
    std::string path = dir.WriteSparse("five-gib", kSize);
    EXPECT_EQ(GetFileLength(path), static_cast<std::int64_t>(kSize));

    // Expected values from md5sum, sha1sum and rhash --crc32 over the same zeros.
    RecordingProgress mdProgress;
    FileHashOptions mdOptions{mdProgress};
    EXPECT_EQ(GetHash_File(path, true, 0, mdOptions), "EC4BCC8776EA04479B786E063A9ACE45");
    std::vector<double> boxes = BoxesIn(mdProgress.calls);
    ASSERT_EQ(boxes.size(), kSize / (16u << 20));
    EXPECT_NEAR(boxes.front(), 5775.0 / 320, 1e-3); // the recorder keeps six digits
    EXPECT_DOUBLE_EQ(boxes.back(), 5775.0);
    EXPECT_EQ(mdProgress.calls.back(), "fill");

    RecordingProgress shaProgress;
    FileHashOptions shaOptions{shaProgress, true};
    EXPECT_EQ(GetHash_File(path, false, 0, shaOptions), "13edccc7871c2016fbe8a2a0d808e19a90fbfc63");

    cls_CRC32 crc;
    RecordingProgress crcProgress;
    EXPECT_EQ(crc.GetCRC32Hash_File(path, crcProgress, false), "193838C3");
    boxes = BoxesIn(crcProgress.calls);
    ASSERT_EQ(boxes.size(), kSize / (32u << 20));
    EXPECT_DOUBLE_EQ(boxes.back(), 5775.0 / 2);
    EXPECT_EQ(crcProgress.calls.back(), "fill");
}

} // namespace
