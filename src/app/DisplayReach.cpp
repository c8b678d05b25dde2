/*
 * Decides from the environment whether any display server might take a connection, by opening
 * sockets itself and dropping them at once. The entry function reads the variables, tries the X
 * display first and the Wayland socket only if X was not reached, and reports no display only when
 * every attempt was clearly refused. Each attempt, local or TCP, yields one of three answers, and
 * doubt outweighs refusal whenever answers are combined. No state is kept between calls.
 */
#include "DisplayReach.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Refused is a definite no; Unsure covers timeouts, odd errors and names that cannot be tried, and
// in the end counts as a display at hand.
enum class Reach { Reached, Refused, Unsure };

// A socket, closed when it goes.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    // A failed socket call leaves -1 here, which must not be closed.
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice, perhaps hitting one reopened since under that
    // number.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// A remote X server gets this long to take the connection.
constexpr std::chrono::milliseconds kTcpPatience{3000};

// What a failed connect says of the server: none there, or not known.
Reach AfterFailure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ECONNREFUSED:
    case EACCES:
    case EPERM:
    case ENOTSOCK:
    case EPROTOTYPE:
    case ELOOP:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EADDRNOTAVAIL:
        return Reach::Refused;
    default:
        return Reach::Unsure;
    }
}

// `abstract` names a socket of Linux's abstract name space, as the X
// client library tries first.
Reach ConnectLocal(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts after a zero byte, which the zeroed address already holds.
    const std::size_t offset = abstract ? 1 : 0;
    // The comparison leaves room for a closing zero byte, so an ordinary path stays terminated.
    if (path.empty() || path.size() + offset >= sizeof address.sun_path)
        return Reach::Unsure;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Fd() < 0)
        return Reach::Unsure;
    // Every counted byte belongs to an abstract name, so the length must stop at its end: passing
    // the whole structure's size would name another socket.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return Reach::Reached;
    // The errno value is read before the destructor closes the socket, so the close cannot disturb
    // it.
    return AfterFailure(errno);
}

// One address, without waiting longer than until `deadline`.
Reach ConnectAddress(const addrinfo& info, std::chrono::steady_clock::time_point deadline) {
    const Socket socket(::socket(info.ai_family, info.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                 info.ai_protocol));
    if (socket.Fd() < 0)
        return AfterFailure(errno);
    if (::connect(socket.Fd(), info.ai_addr, info.ai_addrlen) == 0)
        return Reach::Reached;
    // A non-blocking connect normally reports EINPROGRESS; other errors are final already.
    if (errno != EINPROGRESS)
        return AfterFailure(errno);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd watch{socket.Fd(), POLLOUT, 0};
    // The check for time left must come first, since a negative timeout would make poll wait
    // without limit.
    if (left.count() <= 0 || ::poll(&watch, 1, static_cast<int>(left.count())) != 1)
        return Reach::Unsure;
    // Becoming writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return Reach::Unsure;
    return error == 0 ? Reach::Reached : AfterFailure(error);
}

Reach ConnectTcp(const std::string& host, const std::string& protocol, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = protocol == "inet" ? AF_INET : protocol == "inet6" ? AF_INET6 : AF_UNSPEC;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int failure =
        ::getaddrinfo(host.empty() ? "localhost" : host.c_str(), service.c_str(), &hints, &found);
    // Only a name that does not exist or has no address of the wanted family is a refusal; a
    // resolver's temporary failure leaves the question open.
    if (failure != 0)
        return failure == EAI_NONAME || failure == EAI_FAMILY ? Reach::Refused : Reach::Unsure;
    // All addresses share this one deadline, which starts after the name lookup.
    const auto deadline = std::chrono::steady_clock::now() + kTcpPatience;
    Reach reach = Reach::Refused;
    // Refusals never overwrite an earlier doubt: Refused, Unsure, Refused gives Unsure, while a
    // later Reached replaces it and ends the loop.
    for (const addrinfo* info = found; info && reach != Reach::Reached; info = info->ai_next)
        if (const Reach tried = ConnectAddress(*info, deadline); tried != Reach::Refused)
            reach = tried;
    ::freeaddrinfo(found);
    return reach;
}

// Keeps the stronger answer, Reached over Unsure over Refused, and runs the second attempt only if
// the first did not get through.
Reach Either(Reach first, const std::function<Reach()>& second) {
    if (first == Reach::Reached)
        return first;
    const Reach other = second();
    if (other == Reach::Reached || other == Reach::Unsure)
        return other;
    return first;
}

bool IsSocket(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// DISPLAY as the X client library reads it: [PROTOCOL/][HOST]:NUMBER[.SCREEN],
// or the path of a socket (with or without ".SCREEN" after it).
Reach ReachX(const std::string& display) {
    if (display.starts_with('/')) {
        std::string path = display;
        // The suffix is cut only when the full path is no socket and the dot lies in the last
        // component: "/tmp/x.0" becomes "/tmp/x", but "/tmp/a.b/x" stays whole.
        if (const std::size_t dot = path.rfind('.');
            !IsSocket(path) && dot != std::string::npos && dot > path.rfind('/'))
            path.resize(dot);
        if (IsSocket(path))
            return ConnectLocal(path, false);
    }
    std::string_view rest(display);
    std::string protocol;
    if (const std::size_t slash = rest.rfind('/'); slash != std::string_view::npos) {
        protocol = std::string(rest.substr(0, slash));
        rest.remove_prefix(slash + 1);
    }
    // The last colon separates the number, so "[::1]:0" keeps its address intact.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos)
        return Reach::Refused;
    std::string host(rest.substr(0, colon));
    // "host::0" is DECnet, which the library does not speak.
    if (host.ends_with(':'))
        return Reach::Refused;
    const std::string_view numbers = rest.substr(colon + 1);
    const std::string_view number = numbers.substr(0, numbers.find('.'));
    // At most five digits, so std::stoi below can neither throw nor overflow.
    if (number.empty() || number.size() > 5 ||
        number.find_first_not_of("0123456789") != std::string_view::npos)
        return Reach::Refused;
    const int display_number = std::stoi(std::string(number));
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const bool tcpProtocol =
        protocol.empty() || protocol == "tcp" || protocol == "inet" || protocol == "inet6";
    constexpr int kFirstXPort = 6000;
    // For example, "tcp/host:1" is tried on port 6001, whereas "unix/host:1" ignores the host and
    // goes on to the local sockets.
    if (protocol != "unix" && !host.empty() && host != "unix")
        return tcpProtocol ? ConnectTcp(host, protocol, kFirstXPort + display_number)
                           : Reach::Refused;
    if (!protocol.empty() && protocol != "unix")
        return Reach::Refused;
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_number);
    Reach reach = Either(ConnectLocal(socket, true), [&] { return ConnectLocal(socket, false); });
    // A local display the sockets do not serve is tried over TCP as well.
    if (protocol.empty() && host.empty())
        reach = Either(reach, [&] { return ConnectTcp({}, {}, kFirstXPort + display_number); });
    return reach;
}

// The compositor's socket, by name in the user's run-time folder or by path.
Reach ReachWayland(const std::string& name, const std::string& runtimeFolder) {
    if (name.starts_with('/'))
        return ConnectLocal(name, false);
    // A relative name has no place without the run-time folder.
    if (runtimeFolder.empty())
        return Reach::Refused;
    return ConnectLocal(runtimeFolder + "/" + name, false);
}

} // namespace

bool NoDisplayAtHand(const std::function<std::string(const char*)>& variable) {
    // A connection handed down by the compositor: nothing to try here.
    if (!variable("WAYLAND_SOCKET").empty())
        return false;
    const std::string display = variable("DISPLAY");
    std::string compositor = variable("WAYLAND_DISPLAY");
    // On a Wayland session Qt falls back to the compositor's default name.
    if (compositor.empty() && !display.empty() && variable("XDG_SESSION_TYPE") == "wayland")
        compositor = "wayland-0";
    // With neither variable set, this start value stands and the answer is that no display is at
    // hand.
    Reach reach = Reach::Refused;
    if (!display.empty())
        reach = ReachX(display);
    if (!compositor.empty())
        reach =
            Either(reach, [&] { return ReachWayland(compositor, variable("XDG_RUNTIME_DIR")); });
    return reach == Reach::Refused;
}
