#include "settings/CommandLine.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Names Linux allows and the clean-up would change stand as given; anything
// else is cleaned up as before: blanks trimmed, quotes removed. A bare name
// is looked up in the current folder, then taken from the program folder.
TEST(CommandLineFile, ANameThatStandsAsGivenIsKeptElseItIsCleanedUp) {
    TempDir dir;
    const std::string d = dir.Path();
    const std::string prog = dir.File("prog");
    const std::string cur = dir.File("cur");
    std::filesystem::create_directory(prog);
    std::filesystem::create_directory(cur);
    dir.Write("a\"b.txt", "1");
    dir.Write("name ", "2");
    dir.Write("prog/ lead", "3");
    dir.Write("plain.txt", "4");
    dir.Write("trim", "5");
    dir.Write("prog/q\"x ", "6");
    dir.Write("prog/bare", "7");
    dir.Write("prog/both", "8");
    dir.Write("cur/both", "9");
    dir.Write("cur/here only", "10");
    dir.Write("cur/c\"q ", "11");
    dir.Write("prog/--help", "12");
    std::filesystem::create_directory(dir.File("fold\"er"));
    std::filesystem::create_directory(dir.File("cur/folder"));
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
        {"c\"q ", cur + "/c\"q "},
        // A bare name: the current folder first, then the program folder.
        {"both", cur + "/both"},
        {"bare", prog + "/bare"},
        {"  \"here only\" ", cur + "/here only"},
        {"--help", prog + "/--help"},
        {"folder", prog + "/folder"},
        {"missing", prog + "/missing"},
        // Cleaned up: the text as given names no regular file.
        {"\"" + d + "/plain.txt\"", d + "/plain.txt"},
        {"  " + d + "/trim  ", d + "/trim"},
        {"\"" + d + "/name \"", d + "/name "},
        {"  \"bare\"", prog + "/bare"},
        {d + "/fold\"er", d + "/folder"},
        {d + "/fi\"fo", d + "/fifo"},
        {"\"" + d + "/missing\"", d + "/missing"},
        {"sub/x", "sub/x"},
        {"  \"\"  ", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("[" + row.given + "]");
        EXPECT_EQ(CommandLineFile(row.given, cur, prog), row.expected);
    }
}

// Options count only as the first word; the rest of the line is the path,
// joined by one blank, whatever it looks like.
TEST(CommandLineOptions, OnlyTheFirstWordIsAnOption) {
    struct Row {
        std::vector<const char*> words; // after the program's name
        CommandLineAction action;
        std::string path;
        int endOfOptions; // index of the first "--"
    };
    const auto Window = CommandLineAction::OpenWindow;
    const Row rows[] = {
        {{}, Window, "", 1},
        {{"--help"}, CommandLineAction::ShowHelp, "", 2},
        {{"-h", "a.iso"}, CommandLineAction::ShowHelp, "", 3},
        {{"--version", "--help"}, CommandLineAction::ShowVersion, "", 3},
        {{"--"}, Window, "", 1},
        {{"--", "--help"}, Window, "--help", 1},
        {{"--", "a", "", "b"}, Window, "a  b", 1},
        {{"a.iso", "--help"}, Window, "a.iso --help", 3},
        {{"x", "--", "y"}, Window, "x -- y", 2},
        {{"-v"}, Window, "-v", 2},
        {{"-"}, Window, "-", 2},
        {{"\"a", "b\""}, Window, "\"a b\"", 3},
        {{"--check", "SHA256", "SUMS"}, CommandLineAction::CheckList, "SHA256 SUMS", 4},
        {{"a", "--check", "b"}, Window, "a --check b", 4},
    };
    for (const Row& row : rows) {
        std::vector<const char*> argv{"quorbix"};
        argv.insert(argv.end(), row.words.begin(), row.words.end());
        std::string trace;
        for (const char* word : row.words)
            trace += std::string("[") + word + "]";
        SCOPED_TRACE(trace);
        const int argc = static_cast<int>(argv.size());
        int first = 0;
        EXPECT_EQ(ReadOptions(argc, argv.data(), first), row.action);
        if (row.action == Window || row.action == CommandLineAction::CheckList) {
            EXPECT_EQ(JoinArguments(argc, argv.data(), first), row.path);
        }
        EXPECT_EQ(EndOfOptionsIndex(argc, argv.data()), row.endOfOptions);
    }
}

// The one-path line keeps every file it names; only a line that names no
// file opens the file list, on a folder or on several existing names.
TEST(CommandLineFileList, OnlyALineThatNamesNoFileOpensTheList) {
    TempDir dir;
    const std::string a = dir.Write("a", "1");
    const std::string b = dir.Write("b", "2");
    const std::string joined = dir.Write("a b", "3");
    const std::string folder = dir.File("my photos");
    std::filesystem::create_directory(folder);
    struct Row {
        std::vector<std::string> words;
        std::vector<std::string> list;
    };
    const Row rows[] = {
        {{a}, {}},
        {{a, b}, {a, b}},
        {{dir.File("a"), "b"}, {}}, // "DIR/a b" names a file: the designed flow
        {{a, dir.File("missing")}, {}},
        {{folder}, {folder}},
        {{dir.File("my"), "photos"}, {folder}}, // the joined line names the folder
        {{folder, a}, {folder, a}},
        {{}, {}},
    };
    for (const Row& row : rows) {
        std::vector<const char*> argv{"quorbix"};
        for (const std::string& word : row.words)
            argv.push_back(word.c_str());
        const int argc = static_cast<int>(argv.size());
        const std::string line = JoinArguments(argc, argv.data());
        SCOPED_TRACE(line);
        const std::string file = CommandLineFile(line, dir.Path(), dir.Path());
        EXPECT_EQ(CommandLineFileList(argc, argv.data(), 1, line, file), row.list);
    }
    (void)joined;
}

// What names no file still opens the window, as designed; the terminal hears
// why, with the name as it was meant.
TEST(CommandLineComplaint, ANameThatIsNoFileIsToldOnTheTerminal) {
    TempDir dir;
    const std::string file = dir.Write("real.txt", "x");
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Row {
        std::string commandLine, complaint;
    };
    const Row rows[] = {
        {"", ""},
        {"  \"\" ", ""},
        {file, ""},
        {"\"" + file + "\"", ""},
        {"nowhere.iso", "quorbix: cannot open 'nowhere.iso': No such file or directory"},
        {" \"" + dir.File("gone") + "\" ",
         "quorbix: cannot open '" + dir.File("gone") + "': No such file or directory"},
        {dir.Path(), "quorbix: cannot open '" + dir.Path() + "': Is a directory"},
        {fifo, "quorbix: cannot open '" + fifo + "': Not a regular file"},
        {file + "/inner", "quorbix: cannot open '" + file + "/inner': Not a directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("[" + row.commandLine + "]");
        const std::string path = CommandLineFile(row.commandLine, dir.Path(), dir.File("prog"));
        EXPECT_EQ(CommandLineComplaint(row.commandLine, path), row.complaint);
    }
}

} // namespace
