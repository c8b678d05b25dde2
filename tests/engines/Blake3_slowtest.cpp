// BLAKE3 of a 1 GiB file as b3sum gives it: through the file's passes (the
// pieces of the one read shared out among the cores) and in one update of
// the whole, with a first update that leaves the rest off every edge.
#include "engines/Blake3Context.h"
#include "engines/HexText.h"
#include "support/FileRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::string B3sum(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(("b3sum '" + path + "'").c_str(), "r"), pclose);
    char hex[65] = {};
    if (!out || std::fread(hex, 1, 64, out.get()) != 64)
        return {};
    std::string upper(hex);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

TEST(Blake3, OneGibibyteAsB3sum) {
    if (std::system("command -v b3sum >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "b3sum is not installed";
    constexpr std::uint64_t kSize = (1ull << 30) + 12345; // past a whole subtree
    TempDir dir;
    const std::string path = dir.WritePattern("one-gib", kSize);
    const std::string expected = B3sum(path);
    ASSERT_EQ(expected.size(), 64u);

    EXPECT_EQ(RunFile(path, 0, 12)[HashRow::SHA], expected);

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), kSize);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    Blake3Context context;
    context.Update(data, 1000);
    context.Update(data + 1000, bytes.size() - 1000);
    unsigned char digest[32];
    context.Final(digest);
    EXPECT_EQ(HexUpper(digest, sizeof digest), expected);
}

} // namespace
