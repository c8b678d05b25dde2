// The program itself on the command line: --help and --version answer on
// standard output and exit, without a display.
#include "Version.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct ProgramRun {
    int status = -1; // exit code; -1 when it did not exit normally
    std::string out, err;
};

std::string ReadAllFrom(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Runs the built program (or `program`) with the arguments, in an
// environment without any display and with `extraEnvironment`, from
// `folder` when one is given; stdoutPath, when given, takes its standard
// output instead.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const char* stdoutPath = nullptr,
                      const std::string& program = QUORBIX_PROGRAM,
                      const std::vector<std::string>& extraEnvironment = {},
                      const std::string& folder = {}) {
    std::vector<std::string> env = extraEnvironment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    ProgramRun run;
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutPath)
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // Small outputs: reading one pipe to its end before the other cannot block.
    run.out = ReadAllFrom(out[0]);
    run.err = ReadAllFrom(err[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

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
        const ProgramRun run = RunProgram(row.arguments);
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
    const ProgramRun run = RunProgram({"--help"}, "/dev/full");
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
        RunProgram({"-platform", "offscreen", "--version"}, nullptr, copy);
    EXPECT_EQ(windowless.status, 1);
    EXPECT_EQ(windowless.err.rfind("quorbix: cannot load the windows", 0), 0u) << windowless.err;
    EXPECT_EQ(windowless.out, "");
    EXPECT_EQ(RunProgram({"--version"}, nullptr, copy).status, 0);
}

// The program and its windows' module look for their libraries in their own
// folders and the system's, never in the folder the program is started in: a
// file manager starts it in the folder it shows, where anyone may have left a
// library of the same name.
TEST(ProgramOptions, LibrariesAreNotLookedForInTheFolderItStartsIn) {
    TempDir dir;
    const ProgramRun run = RunProgram({"-platform", "offscreen", "--version"}, nullptr,
                                      QUORBIX_PROGRAM, {"LD_DEBUG=libs"}, dir.Path());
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

} // namespace

TEST(ProgramOptions, AListToCheckThatCannotBeReadIsToldOnTheTerminal) {
    TempDir dir;
    const std::string notes = dir.Write("notes.txt", "no checksum here\n");
    const struct {
        std::vector<std::string> arguments;
        std::string err;
        int status;
    } rows[] = {
        {{"-platform", "offscreen", "--check", dir.File("none")},
         "quorbix: " + dir.File("none") + ": No such file or directory\n",
         1},
        {{"-platform", "offscreen", "--check", notes},
         "quorbix: " + notes + ": no checksum lines\n",
         1},
        {{"-platform", "offscreen", "--check"}, "quorbix: --check needs a checksum list\n", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.err);
        const ProgramRun run = RunProgram(row.arguments);
        EXPECT_EQ(run.status, row.status);
        EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}
