// The program where no window can open: one line on the terminal and exit
// status 1, never Qt's abort; nothing read meanwhile, and no hang.
#include "ProgramRun.h"
#include "settings/LaunchLine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace {

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::string XSocket(int display) {
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

sockaddr_un AbstractAddress(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path + 1);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

bool Connects(const sockaddr* address, socklen_t length) {
    const Fd fd(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return ::connect(fd.Get(), address, length) == 0;
}

// A display number no X server on this machine answers at, in any of the
// ways the X library tries (other tests may run servers of their own; the
// refusing server below takes its numbers from kFirstServedDisplay on).
constexpr int kFirstServedDisplay = 3900;
int UnusedDisplay() {
    for (int display = 3100; display < kFirstServedDisplay; ++display) {
        if (::access(XSocket(display).c_str(), F_OK) == 0)
            continue;
        socklen_t length = 0;
        const sockaddr_un local = AbstractAddress(XSocket(display), length);
        sockaddr_in tcp{};
        tcp.sin_family = AF_INET;
        tcp.sin_port = htons(static_cast<std::uint16_t>(6000 + display));
        tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (!Connects(reinterpret_cast<const sockaddr*>(&local), length) &&
            !Connects(reinterpret_cast<const sockaddr*>(&tcp), sizeof tcp))
            return display;
    }
    return -1;
}

// Opens of anything in a folder, and of the folder itself.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(m_fd.Get(), folder.c_str(), IN_OPEN);
    }
    bool SawOpen() const {
        alignas(inotify_event) char buffer[4096];
        return ::read(m_fd.Get(), buffer, sizeof buffer) > 0;
    }

private:
    Fd m_fd;
};

// A server that takes each connection, reads its first byte and hangs up:
// a display that answers but will not serve the client.
class RefusingServer {
public:
    // Over TCP on the loopback address, or at the abstract socket of a local
    // display; each with a display number of its own.
    static RefusingServer OverTcp() { return RefusingServer(false); }
    static RefusingServer Local() { return RefusingServer(true); }
    ~RefusingServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    RefusingServer(RefusingServer&& other) = delete;

    // DISPLAY for it.
    std::string Display() const { return m_display; }
    // The first bytes its clients sent, one a client.
    std::string FirstBytes() {
        const std::lock_guard lock(m_mutex);
        return m_firstBytes;
    }

private:
    explicit RefusingServer(bool local)
        : m_listen(::socket(local ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (!local) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            ::bind(m_listen.Get(), reinterpret_cast<const sockaddr*>(&address), length);
            ::getsockname(m_listen.Get(), reinterpret_cast<sockaddr*>(&address), &length);
            m_display = "127.0.0.1:" + std::to_string(ntohs(address.sin_port) - 6000);
        } else {
            // The first number free: a bind is refused where another has it.
            for (int display = kFirstServedDisplay; display < kFirstServedDisplay + 100;
                 ++display) {
                socklen_t length = 0;
                const sockaddr_un address = AbstractAddress(XSocket(display), length);
                if (::bind(m_listen.Get(), reinterpret_cast<const sockaddr*>(&address), length) ==
                    0) {
                    m_display = ":" + std::to_string(display);
                    break;
                }
            }
        }
        ::listen(m_listen.Get(), 8);
        m_thread = std::thread([this] { Serve(); });
    }

    void Serve() {
        while (!m_stop) {
            pollfd waiting{m_listen.Get(), POLLIN, 0};
            if (::poll(&waiting, 1, 50) != 1)
                continue;
            const Fd client(::accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            pollfd said{client.Get(), POLLIN, 0};
            char first = 0;
            if (::poll(&said, 1, 2000) == 1 && ::read(client.Get(), &first, 1) == 1) {
                const std::lock_guard lock(m_mutex);
                m_firstBytes += first;
            }
        }
    }

    Fd m_listen;
    std::string m_display;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_firstBytes;
    std::thread m_thread;
};

class NoDisplay : public testing::Test {
protected:
    NoDisplay() {
        file = data.Write("a.bin", "abc");
        other = data.Write("b.bin", "def");
        list = lists.Write("SHA256SUMS",
                           "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  " +
                               file + "\n");
    }

    // The line and nothing else, at once.
    static void ExpectTheOneLine(const ProgramRun& run) {
        EXPECT_FALSE(run.hung);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, kNoDisplayLine);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        EXPECT_EQ(run.out, "");
    }

    TempDir data, lists, runtime;
    std::string file, other, list;
};

// Neither variable names a display, or the one named has no server: the
// program says so before it loads the toolkit and before it reads any file
// the command line names (nothing in their folder is opened).
TEST_F(NoDisplay, ItSaysSoInOneLineAndReadsNothing) {
    const int unused = UnusedDisplay();
    ASSERT_GE(unused, 0);
    const std::string n = std::to_string(unused);
    const std::vector<std::vector<std::string>> environments = {
        {},
        {"DISPLAY=:" + n},
        {"DISPLAY=127.0.0.1:" + n + ".0"},
        {"DISPLAY=tcp/localhost:" + n},
        {"DISPLAY=no display here"},
        {"WAYLAND_DISPLAY=wayland-none", "XDG_RUNTIME_DIR=" + runtime.Path()},
        // No run-time folder to look in.
        {"WAYLAND_DISPLAY=wayland-0"},
        // A Wayland session whose X server is gone and whose compositor's
        // default socket is not there.
        {"DISPLAY=:" + n, "XDG_SESSION_TYPE=wayland", "XDG_RUNTIME_DIR=" + runtime.Path()},
    };
    const std::vector<std::vector<std::string>> lines = {{file}, {file, other},     {data.Path()},
                                                         {},     {"--check", list}, {"--", file}};
    for (const std::vector<std::string>& environment : environments) {
        for (const std::vector<std::string>& arguments : lines) {
            SCOPED_TRACE((environment.empty() ? "nothing" : environment.front()) + ", " +
                         std::to_string(arguments.size()) + " words" +
                         (arguments.empty() ? "" : ", " + arguments.front()));
            const OpenWatch watch(data.Path());
            ExpectTheOneLine(RunProgram({arguments, environment}));
            EXPECT_FALSE(watch.SawOpen());
        }
    }
}

// A display that takes the connection and refuses the client, or a platform
// the user named that cannot start, is found by Qt itself, while the head
// start reads: the same one line, not Qt's abort and its advice.
TEST_F(NoDisplay, ADisplayThatRefusesTheClientGivesTheSameLine) {
    RefusingServer overTcp = RefusingServer::OverTcp();
    RefusingServer local = RefusingServer::Local();
    ASSERT_NE(local.Display(), "");
    const struct {
        const char* name;
        std::vector<std::string> environment, words;
        RefusingServer* server;
    } rows[] = {
        {"TCP", {"DISPLAY=" + overTcp.Display()}, {}, &overTcp},
        {"local", {"DISPLAY=" + local.Display()}, {}, &local},
        {"QT_QPA_PLATFORM=xcb", {"QT_QPA_PLATFORM=xcb"}, {}, nullptr},
        {"-platform xcb", {}, {"-platform", "xcb"}, nullptr},
    };
    for (const auto& row : rows) {
        for (const std::string& path : {file, data.Path()}) {
            SCOPED_TRACE(std::string(row.name) + ", " + path);
            std::vector<std::string> arguments = row.words;
            arguments.push_back(path);
            ExpectTheOneLine(RunProgram({arguments, row.environment}));
        }
        // The X library itself spoke to the server (its first byte says
        // the byte order): the program let Qt try it.
        if (row.server) {
            const std::string bytes = row.server->FirstBytes();
            EXPECT_NE(bytes.find_first_of("lB"), std::string::npos) << row.name;
        }
    }
}

} // namespace
