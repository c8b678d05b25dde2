#include "settings/CommandLine.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Names Linux allows and the clean-up would change stand as given; anything
// else is cleaned up as before: blanks trimmed, quotes removed, a bare name
// taken from the program folder.
TEST(CommandLineFile, ANameThatStandsAsGivenIsKeptElseItIsCleanedUp) {
    TempDir dir;
    const std::string d = dir.Path();
    const std::string prog = dir.File("prog");
    std::filesystem::create_directory(prog);
    dir.Write("a\"b.txt", "1");
    dir.Write("name ", "2");
    dir.Write("prog/ lead", "3");
    dir.Write("plain.txt", "4");
    dir.Write("trim", "5");
    dir.Write("prog/q\"x ", "6");
    dir.Write("prog/bare", "7");
    std::filesystem::create_directory(dir.File("fold\"er"));
    ASSERT_EQ(::mkfifo(dir.File("fi\"fo").c_str(), 0600), 0);

    struct Row {
        std::string given, expected;
    };
    const Row rows[] = {
        // As given.
        {d + "/a\"b.txt", d + "/a\"b.txt"},
        {d + "/name ", d + "/name "},
        {" lead", prog + "/ lead"},
        {"q\"x ", prog + "/q\"x "},
        // Cleaned up: the text as given names no regular file.
        {"\"" + d + "/plain.txt\"", d + "/plain.txt"},
        {"  " + d + "/trim  ", d + "/trim"},
        {"\"" + d + "/name \"", d + "/name "},
        {"  \"bare\"", prog + "/bare"},
        {d + "/fold\"er", d + "/folder"},
        {d + "/fi\"fo", d + "/fifo"},
        {"\"" + d + "/missing\"", d + "/missing"},
        {"  \"\"  ", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("[" + row.given + "]");
        EXPECT_EQ(CommandLineFile(row.given, prog), row.expected);
    }
}

} // namespace
