#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which of Qt's platform plugins the game runs on, chosen before QApplication exists.
// Wayland cannot place a window, so there the window loses its place at 314, 8; on
// X11 (XWayland in a Wayland session) it keeps it, and the desktop honours the hints
// that it cannot be maximised. So: the player's own QT_QPA_PLATFORM or -platform
// wins; otherwise X11 wherever an X server answers, Wayland where only a Wayland
// display is there, and Qt's own choice (with its own message) where there is neither.

struct TSession {
    bool platformChosen = false; // QT_QPA_PLATFORM set, or -platform given
    bool xServerAnswers = false; // at DISPLAY; a stale DISPLAY does not answer
    bool waylandDisplay = false; // WAYLAND_DISPLAY or WAYLAND_SOCKET set
};

// "xcb" (or "xcb;wayland", Qt's list to try in turn), "wayland", or empty to leave
// the choice to Qt.
std::string_view ChoosePlatform(const TSession &session);

// Where an X display listens: a local socket, a TCP host and port, or a socket
// and, should it not answer, TCP.
struct TXAddress {
    std::string socketPath;
    std::string host;
    int port = 0;

    bool operator==(const TXAddress &) const = default;
};

// DISPLAY as libxcb, and so Qt's X11 plugin, reads and connects to it:
// [protocol/][host]:display[.screen]. The protocol "unix", or the host empty or
// "unix", mean this machine's socket (no protocol and no host: then TCP to
// localhost); otherwise TCP, where the protocol may only be "tcp", "inet" or
// "inet6". None for what libxcb would not connect to. Unix builds only.
std::optional<TXAddress> ParseDisplay(std::string_view display);

// True when an X server at `address` answers the X11 connection setup in time:
// it may refuse us for want of a cookie, but it is there.
bool XServerAnswers(const TXAddress &address, std::chrono::milliseconds timeout);

// This process's session: its environment, its arguments and a probe of DISPLAY.
// Only Unix builds have X11 and Wayland plugins: elsewhere (Windows, and under Wine,
// which passes DISPLAY and WAYLAND_DISPLAY on) neither is ever in the session.
TSession CurrentSession(int argc, char **argv);

// argv with "-platform NAME" added when the game chooses the plugin, so that the
// environment of the programs it starts (the browser) stays the player's own.
// QApplication keeps references to count() and values(): this must outlive it.
class TPlatformArguments {
public:
    TPlatformArguments(int argc, char **argv, std::string_view platform);
    // values() points into this object's own strings.
    TPlatformArguments(const TPlatformArguments &) = delete;
    TPlatformArguments &operator=(const TPlatformArguments &) = delete;

    int &count() { return count_; }
    char **values() { return values_.data(); }

private:
    std::string option_ = "-platform";
    std::string platform_;
    std::vector<char *> values_;
    int count_ = 0;
};
