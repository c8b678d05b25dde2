// A 5 GiB file of zeros: sizes and results past every 32-bit limit, for all
// three file passes. Sparse, so it costs no disk; the reads take a few seconds.
#include "platform/mod_Main.h"
#include "support/FileRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(BigFile, FiveGibibytesThroughAllThreePasses) {
    constexpr std::uint64_t kSize = 5ull << 30;
    TempDir dir;
    std::string path = dir.WriteSparse("five-gib", kSize);
    EXPECT_EQ(GetFileLength(path), static_cast<std::int64_t>(kSize));

    // Expected values from md5sum, sha1sum and rhash --crc32 over the same zeros.
    const FileRunResult run = RunFile(path);
    EXPECT_EQ(run[HashRow::MD], "EC4BCC8776EA04479B786E063A9ACE45");
    EXPECT_EQ(run[HashRow::SHA], "13EDCCC7871C2016FBE8A2A0D808E19A90FBFC63");
    EXPECT_EQ(run[HashRow::CRC], "193838C3");

    std::vector<double> boxes = BoxesIn(run.PassOf(HashRow::MD));
    ASSERT_EQ(boxes.size(), kSize / (16u << 20));
    EXPECT_NEAR(boxes.front(), 5775.0 / 320, 1e-3); // the recorder keeps six digits
    EXPECT_DOUBLE_EQ(boxes.back(), 5775.0);
    EXPECT_EQ(run.PassOf(HashRow::MD).back(), "end");

    boxes = BoxesIn(run.PassOf(HashRow::CRC));
    ASSERT_EQ(boxes.size(), kSize / (32u << 20));
    EXPECT_DOUBLE_EQ(boxes.back(), 5775.0 / 2);
    EXPECT_EQ(run.PassOf(HashRow::CRC).back(), "end");
}

} // namespace
