// The program itself on the command line: --help and --version answer on
// standard output and exit, without a display.
#include "ProgramRun.h"
#include "Version.h"
#include "engines/DigestAlgorithm.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

TEST(ProgramOptions, HelpAndVersionAnswerOnStandardOutputAndExit) {
    const std::string version = std::string(QUORBIX_TITLE " ") + QUORBIX_VERSION + "\n";
    struct Row {
        std::vector<std::string> arguments;
        std::string outputStart;
    };
    const Row rows[] = {
        {{"--help"}, "Usage: quorbix [--] [FILE]\n"},
        {{"-h"}, "Usage: quorbix [--] [FILE]\n"},
        {{"--help", "a file.iso"}, "Usage: quorbix [--] [FILE]\n"},
        {{"--version"}, version},
        {{"--version", "--help"}, version},
        // Qt's own options may come first; Qt takes them out.
        {{"-platform", "offscreen", "--help"}, "Usage: quorbix [--] [FILE]\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.front() + (row.arguments.size() > 1 ? " ..." : ""));
        const ProgramRun run = RunProgram({row.arguments, {"LANG=en_US.UTF-8"}});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.substr(0, row.outputStart.size()), row.outputStart);
        // Qt, once started, may say what it makes of the environment.
        if (row.arguments.front() != "-platform") {
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(ProgramOptions, HelpThatCannotBeWrittenFails) {
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    const ProgramRun run = RunProgram({.arguments = {"--help"}, .stdoutPath = "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("quorbix: write error: ", 0), 0u) << run.err;
}

// The program loads its windows from beside itself or from its installed
// library folder; a copy that has neither says so and fails, and still
// answers what needs no window.
TEST(ProgramOptions, AProgramWithoutItsWindowsSaysSo) {
    TempDir dir;
    const std::string copy = dir.File("quorbix");
    std::filesystem::copy_file(QUORBIX_PROGRAM, copy);
    // The core library goes along: the program finds it beside itself.
    const std::filesystem::path core = QUORBIX_CORE_LIBRARY;
    std::filesystem::copy_file(core, dir.File(core.filename().string()));
    const ProgramRun windowless =
        RunProgram({.arguments = {"-platform", "offscreen", "--version"}, .program = copy});
    EXPECT_EQ(windowless.status, 1);
    EXPECT_EQ(windowless.err.rfind("quorbix: cannot load the windows", 0), 0u) << windowless.err;
    EXPECT_EQ(windowless.out, "");
    EXPECT_EQ(RunProgram({.arguments = {"--version"}, .program = copy}).status, 0);
}

// The program and its windows' module look for their libraries in their own
// folders and the system's, never in the folder the program is started in: a
// file manager starts it in the folder it shows, where anyone may have left a
// library of the same name.
TEST(ProgramOptions, LibrariesAreNotLookedForInTheFolderItStartsIn) {
    TempDir dir;
    const ProgramRun run = RunProgram({.arguments = {"-platform", "offscreen", "--version"},
                                       .environment = {"LD_DEBUG=libs"},
                                       .folder = dir.Path()});
    EXPECT_EQ(run.status, 0);
    std::size_t tried = 0;
    const std::string marker = "trying file=";
    for (std::size_t at = run.err.find(marker); at != std::string::npos;
         at = run.err.find(marker, at + 1)) {
        ++tried;
        const std::string path =
            run.err.substr(at + marker.size(), run.err.find('\n', at) - at - marker.size());
        EXPECT_TRUE(path.starts_with('/')) << "looked for a library at " << path;
    }
    // The loader said where it looked: the check above saw something.
    EXPECT_GT(tried, 0u) << run.err.substr(0, 400);
}

// Said before the toolkit loads, with or without a display: nothing of Qt's
// comes before it, and no complaint of a missing display instead of it. With
// words for Qt before --check, Qt takes them out first.
TEST(ProgramOptions, AListToCheckThatCannotBeReadIsToldOnTheTerminal) {
    TempDir dir;
    const std::string notes = dir.Write("notes.txt", "no checksum here\n");
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    const std::string huge = dir.WriteSparse("huge", (std::uint64_t{256} << 20) + 1);
    const struct {
        std::vector<std::string> arguments;
        std::string err;
        int status;
    } rows[] = {
        {{"--check", dir.File("none")},
         "quorbix: " + dir.File("none") + ": No such file or directory\n",
         1},
        {{"--check", notes}, "quorbix: " + notes + ": no checksum lines\n", 1},
        {{"--check", dir.File("folder")},
         "quorbix: " + dir.File("folder") + ": is a folder, not a checksum list\n",
         1},
        {{"--check", dir.File("fifo")},
         "quorbix: " + dir.File("fifo") + ": is not a regular file\n",
         1},
        {{"--check", huge},
         "quorbix: " + huge + ": is larger than a checksum list may be (256 MiB)\n",
         1},
        {{"--check"}, "quorbix: --check needs a checksum list\n", 2},
    };
    const struct {
        const char* name;
        std::vector<std::string> words, environment;
    } launches[] = {
        {"no display", {}, {}},
        {"offscreen", {}, {"QT_QPA_PLATFORM=offscreen"}},
        {"words for Qt", {"-platform", "offscreen"}, {}},
    };
    for (const auto& launch : launches) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(launch.name) + ": " + row.err);
            std::vector<std::string> arguments = launch.words;
            arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
            const ProgramRun run = RunProgram({arguments, launch.environment});
            EXPECT_EQ(run.status, row.status);
            if (launch.words.empty()) {
                EXPECT_EQ(run.err, row.err);
            } else {
                EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
            }
            EXPECT_EQ(run.out, "");
        }
    }
}

// A name stands whole in the help: after a blank, before a comma or the
// line's end (SHA512 is not found inside SHA512/256).
bool NamedWhole(const std::string& text, std::string_view name) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if (at > 0 && text[at - 1] == ' ' && end < text.size() &&
            (text[end] == ',' || text[end] == '\n'))
            return true;
    }
    return false;
}

// The help speaks the window's language, as the locale decides it before Qt
// is loaded, and names every algorithm of the table and each form of the
// command line; the windows' module, which answers when words for Qt come
// first, says the very same.
TEST(ProgramOptions, HelpSpeaksTheUsersLanguageAndNamesEveryAlgorithm) {
    const struct {
        std::vector<std::string> environment;
        std::string usage;
        std::vector<std::string> forms;
    } rows[] = {
        {{"LANG=en_US.UTF-8"},
         "Usage: quorbix [--] [FILE]\n",
         {"quorbix FILE ", "quorbix FILE FILE... ", "quorbix FOLDER ", "quorbix --check LIST "}},
        {{"LANG=zh_CN.UTF-8"},
         "用法：quorbix [--] [文件]\n",
         {"quorbix 文件 ", "quorbix 文件 文件... ", "quorbix 文件夹 ", "quorbix --check 清单 "}},
        // No locale at all is the design's Chinese; a list of preferences
        // takes the first language spoken.
        {{}, "用法：quorbix [--] [文件]\n", {}},
        {{"LANG=zh_CN.UTF-8", "LANGUAGE=de:en:zh"}, "Usage: quorbix [--] [FILE]\n", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.environment.empty() ? "no locale" : row.environment.back());
        const ProgramRun run = RunProgram({{"--help"}, row.environment});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out.starts_with(row.usage)) << run.out.substr(0, 200);
        for (const DigestAlgorithm& algorithm : DigestTable())
            EXPECT_TRUE(NamedWhole(run.out, algorithm.name)) << algorithm.name;
        for (const std::string& form : row.forms)
            EXPECT_NE(run.out.find("\n  " + form), std::string::npos) << form;
        EXPECT_EQ(RunProgram({{"-platform", "offscreen", "--help"}, row.environment}).out, run.out);
    }
}

} // namespace
