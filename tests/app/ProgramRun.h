#pragma once
// Runs the built program as a user would from a terminal, for the tests of
// tests/app.
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct ProgramRun {
    int status = -1;   // exit code; -1 when it did not exit normally
    bool hung = false; // killed after kProgramPatience without an end
    std::string out, err;
};

struct ProgramStart {
    std::vector<std::string> arguments;
    // Added to the environment.
    std::vector<std::string> environment = {};
    // Takes standard output instead of a pipe.
    const char* stdoutPath = nullptr;
    std::string program = QUORBIX_PROGRAM;
    // The folder it starts in; the test's own when empty.
    std::string folder = {};
};

// A program that has not ended by then hangs: far beyond what any run here
// takes, so that a hang fails the test instead of stalling the suite.
inline constexpr std::chrono::seconds kProgramPatience{60};

// The variables that say which display and which language the program
// finds; the tests give those they mean.
inline bool SaysDisplayOrLanguage(const char* entry) {
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=", "QT_QPA_PLATFORM=",
                             "XDG_SESSION_TYPE=", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="})
        if (std::strncmp(entry, name, std::strlen(name)) == 0)
            return true;
    return false;
}

// Runs it in this process's environment without any display or language
// and with the start's own variables.
inline ProgramRun RunProgram(const ProgramStart& start) {
    std::vector<std::string> env = start.environment;
    for (char** e = environ; *e; ++e)
        if (!SaysDisplayOrLanguage(*e))
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{start.program};
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    ProgramRun run;
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (start.stdoutPath)
        posix_spawn_file_actions_addopen(&actions, 1, start.stdoutPath, O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!start.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, start.folder.c_str());
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // Both pipes at once, so that neither fills while the other is read.
    const auto deadline = std::chrono::steady_clock::now() + kProgramPatience;
    pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    for (int open = 2; open > 0 && spawned == 0;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(pipes, 2, static_cast<int>(left.count())) == 0) {
            run.hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (pipes[i].fd < 0 || pipes[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(pipes[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(pipes[i].fd);
                pipes[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& pipe : pipes)
        if (pipe.fd >= 0)
            ::close(pipe.fd);
    int status = 0;
    if (spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}
