/*
 * Checks how the program picks Qt's platform plugin, from reading the environment to extending the
 * argument list. ChoosePlatform and ParseDisplay are tested with tables. XServerAnswers and
 * CurrentSession meet real conditions instead: socket files in a temporary folder, a TCP port
 * where nobody listens, and the X server that DISPLAY names, if it is set. TVariable changes
 * environment variables for a scope, so the order and nesting of these objects decide what
 * CurrentSession sees. The main function creates a QCoreApplication only, so no platform plugin is
 * loaded here.
 */
#include "platform_choice.h"

#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// A socket file at `path` that listens, or (listening false) one that is left behind
// by a server that is gone, as in a session whose X server has ended.
int UnixSocket(const std::string &path, bool listening)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies the ending zero too. Path and zero must fit into sun_path, which is a short fixed
    // array, so the folder's path has to be short.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the socket file, and close does not remove it. That is how the stale case gets
    // a file that refuses connections.
    if (bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        qFatal("cannot bind %s", path.c_str());
    // The backlog lets the kernel complete connections although nobody calls accept, so a client
    // connects and then hears nothing.
    if (listening)
        listen(socket, 4);
    else
        close(socket);
    // The caller has to close a listening socket; for a stale one there is nothing left to close.
    return listening ? socket : -1;
}

// A TCP port on this machine where nobody listens (above 6000, where X displays are).
int FreePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which makes bind pick a free one; getsockname then reads back which it
    // was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        qFatal("cannot bind a TCP port");
    close(socket);
    const int port = ntohs(address.sin_port);
    // The caller turns the port into a display number by taking off 6000, and that number must not
    // be negative: port 40123 becomes display 34123.
    if (port <= 6000)
        qFatal("port %d is below the X displays' ports", port);
    return port;
}

// Sets or (value nullptr) unsets a variable for one test and restores it afterwards.
class TVariable {
public:
    // The old value is copied before setenv, which may invalidate the pointer that getenv gave.
    // Only the pointer to the name is kept, so the name must outlive the object; the value is
    // copied by setenv and may be a temporary.
    TVariable(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~TVariable()
    {
        if (old_.has_value())
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    // Empty optional means the variable was not set, which differs from a variable set to an empty
    // string.
    std::optional<std::string> old_;
};

} // namespace

class TPlatformChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void choosesThePlatform_data();
    void choosesThePlatform();
    void readsTheDisplay_data();
    void readsTheDisplay();
    void probeNeedsAnAnswer();
    void sessionIsReadFromTheEnvironment();
    void platformIsAddedToTheArguments();
};

void TPlatformChoiceTest::choosesThePlatform_data()
{
    QTest::addColumn<bool>("platformChosen");
    QTest::addColumn<bool>("xServerAnswers");
    QTest::addColumn<bool>("waylandDisplay");
    QTest::addColumn<QString>("platform");
    QTest::newRow("X11 session") << false << true << false << "xcb";
    // Qt tries a list separated by semicolons from left to right, so Wayland is the fallback if
    // xcb fails to load.
    QTest::newRow("Wayland session with XWayland") << false << true << true << "xcb;wayland";
    QTest::newRow("Wayland only, or a stale DISPLAY") << false << false << true << "wayland";
    // An empty result stands for adding nothing to the arguments.
    QTest::newRow("nothing answers: Qt's own message") << false << false << false << "";
    QTest::newRow("the player's choice wins over X11") << true << true << false << "";
    QTest::newRow("the player's choice wins over Wayland") << true << false << true << "";
}

void TPlatformChoiceTest::choosesThePlatform()
{
    QFETCH(bool, platformChosen);
    QFETCH(bool, xServerAnswers);
    QFETCH(bool, waylandDisplay);
    QFETCH(QString, platform);
    const std::string_view chosen =
        ChoosePlatform({platformChosen, xServerAnswers, waylandDisplay});
    // A string_view need not end in a zero, so its size is passed along. An empty view gives a
    // null QString, which compares equal to "".
    QCOMPARE(QString::fromUtf8(chosen.data(), qsizetype(chosen.size())), platform);
}

void TPlatformChoiceTest::readsTheDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("socketPath");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // What libxcb connects to, so what Qt's X11 plugin would reach.
    const QString none;
    QTest::newRow("local, then TCP") << ":0" << true << "/tmp/.X11-unix/X0"
                                     << "localhost" << 6000;
    // The port is 6000 plus the display number, and the screen is dropped: ":12.1" gives display
    // 12, so X12 and port 6012. An empty path or host means that this way is not tried.
    QTest::newRow("local with screen") << ":12.1" << true << "/tmp/.X11-unix/X12"
                                       << "localhost" << 6012;
    QTest::newRow("unix host") << "unix:3" << true << "/tmp/.X11-unix/X3" << none << 0;
    QTest::newRow("unix protocol") << "unix/:4" << true << "/tmp/.X11-unix/X4" << none << 0;
    QTest::newRow("unix protocol, host ignored")
        << "unix/elsewhere:5" << true << "/tmp/.X11-unix/X5" << none << 0;
    QTest::newRow("host") << "host:0" << true << none << "host" << 6000;
    QTest::newRow("forwarded over ssh") << "localhost:10.0" << true << none << "localhost" << 6010;
    QTest::newRow("tcp protocol") << "tcp/example.org:2" << true << none << "example.org" << 6002;
    // The brackets keep the address's own colons apart from the one before the display number, and
    // they are not part of the host.
    QTest::newRow("IPv6 in brackets") << "inet6/[::1]:1" << true << none << "::1" << 6001;
    // libxcb takes all before the last slash for a protocol, which it does not know.
    QTest::newRow("socket path") << "/run/x/socket:0" << false << none << none << 0;
    QTest::newRow("unix and a socket path") << "unix//run/x/socket:0" << false << none << none << 0;
    QTest::newRow("unknown protocol") << "decnet/host:0" << false << none << none << 0;
    QTest::newRow("empty") << "" << false << none << none << 0;
    QTest::newRow("no colon") << "0" << false << none << none << 0;
    QTest::newRow("no number") << "host:" << false << none << none << 0;
    QTest::newRow("not a number") << ":x" << false << none << none << 0;
    QTest::newRow("screen not a number") << ":0.x" << false << none << none << 0;
}

void TPlatformChoiceTest::readsTheDisplay()
{
    QFETCH(QString, display);
    QFETCH(bool, valid);
    QFETCH(QString, socketPath);
    QFETCH(QString, host);
    QFETCH(int, port);
    const std::optional<TXAddress> address = ParseDisplay(display.toStdString());
    QCOMPARE(address.has_value(), valid);
    // For an invalid display there is no address, so the other columns are only placeholders.
    if (valid)
        QCOMPARE(*address, (TXAddress{socketPath.toStdString(), host.toStdString(), port}));
}

void TPlatformChoiceTest::probeNeedsAnAnswer()
{
    QTemporaryDir folder;
    const std::string stale = folder.filePath(QStringLiteral("stale")).toStdString();
    UnixSocket(stale, false);
    // The empty host and port 0 leave the socket file as the only way to connect.
    QVERIFY(!XServerAnswers({stale, {}, 0}, 500ms));

    // Something that takes connections but never speaks X.
    const std::string silent = folder.filePath(QStringLiteral("silent")).toStdString();
    const int listener = UnixSocket(silent, true);
    // The connection itself succeeds here, so the probe has to give up on its own when the time is
    // over.
    QVERIFY(!XServerAnswers({silent, {}, 0}, 200ms));
    close(listener);

    QVERIFY(!XServerAnswers({folder.filePath(QStringLiteral("none")).toStdString(), {}, 0}, 500ms));

    // This test runs on its own X server (xvfb-run): that one answers.
    const char *display = std::getenv("DISPLAY");
    if (!display)
        QSKIP("no X server to ask; run under xvfb-run");
    const std::optional<TXAddress> address = ParseDisplay(display);
    QVERIFY(address.has_value());
    // As long as a loaded machine may take: it answers as soon as it can.
    QVERIFY(XServerAnswers(*address, 120s));
}

void TPlatformChoiceTest::sessionIsReadFromTheEnvironment()
{
    char program[] = "tallimo";
    char option[] = "-platform";
    char name[] = "offscreen";
    // Like main's arguments, the arrays end in a null pointer that the count leaves out: 1 and 3.
    char *plain[] = {program, nullptr};
    char *withPlatform[] = {program, option, name, nullptr};

    {
        // The block ends this setting before the same variable is unset for the rest of the test.
        const TVariable platform("QT_QPA_PLATFORM", "offscreen");
        QVERIFY(CurrentSession(1, plain).platformChosen);
    }
    // With the variable gone, only the -platform option can make platformChosen true.
    const TVariable platform("QT_QPA_PLATFORM", nullptr);
    QVERIFY(CurrentSession(3, withPlatform).platformChosen);

    const char *display = std::getenv("DISPLAY");
    if (display) {
        // Without a Wayland display the session must count as plain X11. This needs a live server
        // behind DISPLAY.
        const TVariable wayland("WAYLAND_DISPLAY", nullptr);
        const TSession session = CurrentSession(1, plain);
        QVERIFY(!session.platformChosen && session.xServerAnswers && !session.waylandDisplay);
    }

    // A Wayland session whose DISPLAY names an X server that has gone: its port is free.
    const TVariable staleDisplay("DISPLAY",
                                 ("127.0.0.1:" + std::to_string(FreePort() - 6000)).c_str());
    const TVariable wayland("WAYLAND_DISPLAY", "wayland-0");
    // The display number is the free port less 6000, so the probe arrives at that very port and is
    // refused.
    const TSession session = CurrentSession(1, plain);
    QVERIFY(!session.platformChosen && !session.xServerAnswers && session.waylandDisplay);
    QCOMPARE(ChoosePlatform(session), std::string_view("wayland"));
}

void TPlatformChoiceTest::platformIsAddedToTheArguments()
{
    char program[] = "tallimo";
    char *argv[] = {program, nullptr};

    TPlatformArguments unchanged(1, argv, {});
    QCOMPARE(unchanged.count(), 1);
    QCOMPARE(unchanged.values()[0], program);
    // The list must keep its null pointer after the last argument, at index count().
    QCOMPARE(unchanged.values()[1], nullptr);

    TPlatformArguments chosen(1, argv, "xcb");
    // One argument plus the option and its value makes three.
    QCOMPARE(chosen.count(), 3);
    QCOMPARE(chosen.values()[0], program);
    QCOMPARE(std::string_view(chosen.values()[1]), std::string_view("-platform"));
    QCOMPARE(std::string_view(chosen.values()[2]), std::string_view("xcb"));
    QCOMPARE(chosen.values()[3], nullptr);
}

QTEST_GUILESS_MAIN(TPlatformChoiceTest)
#include "platform_choice_test.moc"
