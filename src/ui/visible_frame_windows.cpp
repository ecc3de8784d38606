#include "window_placement.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

#include <dwmapi.h>

#include <cmath>

// Qt counts a window's frame as Windows 10 draws it, with the resize border invisible,
// and leaves that border out of frameGeometry(). Where the system draws it (Wine, for
// one) the border is seen and would stand past the screen's edge. The desktop window
// manager knows which part is seen; where it does not answer, all of the frame is.
QMargins VisibleFrameMargins(const QWidget &window)
{
    // Asking for the handle any sooner would make the window. Only Qt's Windows plugin
    // hands out window handles: another's (offscreen, in the tests) are numbers of its
    // own, which may name some other process's window.
    if (!window.testAttribute(Qt::WA_WState_Created) ||
        QGuiApplication::platformName() != QLatin1String("windows"))
        return QtFrameMargins(window);
    const auto handle = reinterpret_cast<HWND>(window.winId());
    RECT seen;
    if (FAILED(DwmGetWindowAttribute(handle, DWMWA_EXTENDED_FRAME_BOUNDS, &seen, sizeof seen)) &&
        !GetWindowRect(handle, &seen))
        return QtFrameMargins(window);
    RECT client;
    GetClientRect(handle, &client);
    POINT origin{0, 0};
    ClientToScreen(handle, &origin);
    // In the window's logical pixels, rounded up so that the seen frame fits whole.
    const qreal scale = window.devicePixelRatioF();
    const auto logical = [scale](LONG pixels) {
        return static_cast<int>(std::ceil(static_cast<qreal>(pixels) / scale - 0.01));
    };
    return {logical(origin.x - seen.left), logical(origin.y - seen.top),
            logical(seen.right - (origin.x + client.right)),
            logical(seen.bottom - (origin.y + client.bottom))};
}
