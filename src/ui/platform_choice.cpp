/*
 * Finds out which display servers the process can reach and turns that into a Qt plugin list.
 * CurrentSession gathers the facts: ParseDisplay turns DISPLAY into an address, and XServerAnswers
 * connects there and starts an X11 handshake. ChoosePlatform only weighs those facts, and
 * TPlatformArguments appends its answer to argv. Outside Unix builds nothing is parsed or probed.
 */
#include "platform_choice.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__unix__)
#include <xcb/xcb.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// A variable set to the empty string counts as unset.
bool IsSet(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

#if defined(__unix__)

using TClock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as "wait for ever"; after the deadline it
// just checks once.
int MillisecondsLeft(TClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// poll also returns 1 for an error or hang-up alone, so the wanted event is tested as well. A
// timeout or a failed poll gives false.
bool WaitFor(int socket, short events, TClock::time_point deadline)
{
    pollfd request{socket, events, 0};
    return poll(&request, 1, MillisecondsLeft(deadline)) == 1 && (request.revents & events) != 0;
}

// Connects at once, without waiting; -1 when nobody listens there.
int ConnectUnix(const std::string &path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Linux's abstract namespace, where X servers listen too: a name after a zero byte.
    const std::size_t offset = abstract ? 1 : 0;
    // One byte is kept free: for the leading zero of an abstract name, or the closing zero of a
    // file path.
    if (path.size() + offset >= sizeof(address.sun_path))
        return -1;
    std::memcpy(&address.sun_path[offset], path.data(), path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return -1;
    // An abstract name ends where the length says, so a closing zero must not be counted; a file
    // path counts it. "/tmp/.X11-unix/X0" has 17 characters: 1 + 17 + 0 or 0 + 17 + 1, 18 either
    // way.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    if (connect(socket, reinterpret_cast<const sockaddr *>(&address), length) == 0)
        return socket;
    close(socket);
    return -1;
}

int ConnectTcp(const std::string &host, int port, TClock::time_point deadline)
{
    // The family stays unspecified, so both IPv4 and IPv6 addresses may come back.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    int connected = -1;
    // Addresses are tried in turn under the one deadline, so a slow one leaves less time for the
    // next.
    for (const addrinfo *entry = found; entry != nullptr && connected < 0; entry = entry->ai_next) {
        const int socket =
            ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                     entry->ai_protocol);
        if (socket < 0)
            continue;
        int error = 0;
        socklen_t size = sizeof error;
        // A non-blocking connect usually reports EINPROGRESS. The socket turns writable when the
        // attempt ends, well or badly, and SO_ERROR tells which.
        if (connect(socket, entry->ai_addr, entry->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && WaitFor(socket, POLLOUT, deadline) &&
             getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0))
            connected = socket;
        else
            close(socket);
    }
    freeaddrinfo(found);
    return connected;
}

#endif

} // namespace

std::string_view ChoosePlatform(const TSession &session)
{
    // An empty answer makes TPlatformArguments add nothing.
    if (session.platformChosen)
        return {};
    // An X server that answers may still refuse us (a stale cookie after su): then
    // Wayland, if it is there, rather than no window at all.
    if (session.xServerAnswers)
        return session.waylandDisplay ? "xcb;wayland" : "xcb";
    if (session.waylandDisplay)
        return "wayland";
    return {};
}

std::optional<TXAddress> ParseDisplay(std::string_view display)
{
#if defined(__unix__)
    // Given no name, libxcb would read DISPLAY itself.
    if (display.empty())
        return std::nullopt;
    // libxcb needs a terminated string, which a view does not promise.
    const std::string name(display);
    char *parsedHost = nullptr;
    int number = 0;
    if (xcb_parse_display(name.c_str(), &parsedHost, &number, nullptr) == 0)
        return std::nullopt;
    std::string host(parsedHost);
    // libxcb allocates the host with malloc and leaves freeing it to the caller.
    std::free(parsedHost);
    // libxcb reads the protocol the same way but keeps it to itself.
    const std::size_t slash = display.rfind('/');
    const std::optional<std::string_view> protocol =
        slash == std::string_view::npos ? std::nullopt : std::optional(display.substr(0, slash));

    TXAddress address;
    // Display 1 is TCP port 6001.
    const int port = 6000 + number;
    if (protocol != "unix" && !host.empty() && host != "unix") {
        if (protocol.has_value() && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
            return std::nullopt;
        // An IPv6 address may stand in brackets.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        address.host = host;
        address.port = port;
        return address;
    }
    address.socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    // ":0" gives the socket X0 and localhost:6000 to fall back on; "unix:0" gives the socket
    // alone.
    if (!protocol.has_value() && host.empty()) {
        address.host = "localhost";
        address.port = port;
    }
    return address;
#else
    (void)display;
    return std::nullopt;
#endif
}

bool XServerAnswers(const TXAddress &address, std::chrono::milliseconds timeout)
{
#if defined(__unix__)
    // Connecting and waiting for the reply draw on the same allowance.
    const TClock::time_point deadline = TClock::now() + timeout;
    int socket = -1;
    // In libxcb's order: the abstract socket, the socket file, TCP.
    if (!address.socketPath.empty()) {
#if defined(__linux__)
        socket = ConnectUnix(address.socketPath, true);
#endif
        if (socket < 0)
            socket = ConnectUnix(address.socketPath, false);
    }
    if (socket < 0 && !address.host.empty())
        socket = ConnectTcp(address.host, address.port, deadline);
    if (socket < 0)
        return false;
    // The connection setup without a cookie: byte order, protocol 11.0, no
    // authorisation. Any server answers it with Failed, Success or Authenticate.
    constexpr std::array<unsigned char, 12> kSetup = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Starts outside the valid replies, 0 to 2.
    unsigned char status = 0xFF;
    // MSG_NOSIGNAL turns a connection closed by the server into a failed send instead of a
    // SIGPIPE, which would by default end the process.
    const bool answered = send(socket, kSetup.data(), kSetup.size(), MSG_NOSIGNAL) ==
                              static_cast<ssize_t>(kSetup.size()) &&
                          WaitFor(socket, POLLIN, deadline) && recv(socket, &status, 1, 0) == 1 &&
                          status <= 2;
    close(socket);
    return answered;
#else
    (void)address;
    (void)timeout;
    return false;
#endif
}

TSession CurrentSession(int argc, char **argv)
{
    TSession session;
    session.platformChosen = IsSet("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform")
            session.platformChosen = true;
    }
#if defined(__unix__)
    session.waylandDisplay = IsSet("WAYLAND_DISPLAY") || IsSet("WAYLAND_SOCKET");
#endif
    // A choice already made needs no probe and no wait. IsSet also ensures that getenv below does
    // not return null.
    if (!session.platformChosen && IsSet("DISPLAY")) {
        // Long enough for a desktop that starts XWayland on the first connection.
        constexpr std::chrono::milliseconds kPatience(2000);
        const std::optional<TXAddress> address = ParseDisplay(std::getenv("DISPLAY"));
        session.xServerAnswers = address.has_value() && XServerAnswers(*address, kPatience);
    }
    return session;
}

TPlatformArguments::TPlatformArguments(int argc, char **argv, std::string_view platform)
    : platform_(platform), values_(argv, argv + argc)
{
    if (!platform_.empty()) {
        values_.push_back(option_.data());
        values_.push_back(platform_.data());
    }
    // Counted before the closing null, as argc is: "game" with "-platform" and "xcb" gives 3, in a
    // vector of 4.
    count_ = static_cast<int>(values_.size());
    values_.push_back(nullptr);
}
