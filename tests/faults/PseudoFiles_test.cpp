// Files whose size the kernel does not know: a /proc file says 0, a sysfs
// attribute a page, whatever they hold. Each pass reads them to their end and
// gives the digest of the bytes an ordinary read gives, as md5sum does.
#include "engines/cls_CRC32.h"
#include "engines/mod_Hash.h"
#include "support/CrcText.h"
#include "support/RecordingProgress.h"
#include "support/SysfsAttribute.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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
    struct Row {
        const char* name;
        std::string expected;
        std::function<std::string(IProgressDisplay&)> run;
    };
    const Row rows[] = {
        {"MD5", HashBytes(true, 0, bytes.data(), bytes.size()),
         [&](IProgressDisplay& progress) {
             return GetHash_File(path, true, 0, FileHashOptions{progress});
         }},
        {"SHA-1", HashBytes(false, 0, bytes.data(), bytes.size()),
         [&](IProgressDisplay& progress) {
             return GetHash_File(path, false, 0, FileHashOptions{progress});
         }},
        {"CRC-32", CrcText(bytes),
         [&](IProgressDisplay& progress) {
             cls_CRC32 crc;
             return crc.GetCRC32Hash_File(path, progress, false);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(path + ", " + row.name);
        RecordingProgress progress;
        EXPECT_EQ(row.run(progress), row.expected);
        EXPECT_EQ(progress.calls.back(), "fill");
    }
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
