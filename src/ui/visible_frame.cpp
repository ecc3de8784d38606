#include "window_placement.h"

// Qt's X11 and Wayland plugins count the whole frame that the window manager or the
// compositor reports.
QMargins VisibleFrameMargins(const QWidget &window)
{
    return QtFrameMargins(window);
}
