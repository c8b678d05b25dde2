// Files whose size the kernel does not know: a /proc file says 0, a sysfs
// attribute a page, whatever they hold. Each pass reads them to their end and
// gives the digest of the bytes an ordinary read gives, as md5sum does.
#include "engines/mod_Hash.h"
#include "support/CrcText.h"
#include "support/FileRun.h"
#include "support/SysfsAttribute.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void ExpectEveryPassGivesTheBytesRead(const std::string& path) {
    const std::string bytes = Content(path);
    ASSERT_FALSE(bytes.empty());
    const FileRunResult run = RunFile(path);
    const std::string expected[] = {
        HashBytes(SelectDigest(HashRow::MD, 0), bytes.data(), bytes.size()),
        HashBytes(SelectDigest(HashRow::SHA, 0), bytes.data(), bytes.size()), CrcText(bytes)};
    for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC}) {
        SCOPED_TRACE(path + ", row " + std::to_string(static_cast<int>(row)));
        EXPECT_EQ(run[row], expected[static_cast<std::size_t>(row)]);
        EXPECT_EQ(run.PassOf(row).back(), "end");
    }
    EXPECT_EQ(run.lengthRead, bytes.size());
}

} // namespace

TEST(PseudoFiles, AProcFileGivesTheDigestsOfItsBytes) {
    ExpectEveryPassGivesTheBytesRead("/proc/version");
}

TEST(PseudoFiles, ASysfsAttributeGivesTheDigestsOfItsBytes) {
    const std::optional<std::string> attribute = StableSysfsAttribute();
    if (!attribute)
        GTEST_SKIP() << "no readable sysfs attribute on this machine";
    ExpectEveryPassGivesTheBytesRead(*attribute);
}
