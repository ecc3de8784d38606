/*
 * Fits a rectangle into an area and measures the frame Qt reports.
 */
#include "window_placement.h"

#include <QWidget>

#include <algorithm>

QRect FitToArea(const QRect &designed, const QRect &available)
{
    const QSize size = designed.size().boundedTo(available.size());
    // right() is the last column inside, hence the + 1: a width of 100 in columns 0 to 799 allows
    // left up to 700.
    const int left =
        std::max(available.left(), std::min(designed.left(), available.right() + 1 - size.width()));
    const int top =
        std::max(available.top(), std::min(designed.top(), available.bottom() + 1 - size.height()));
    return {QPoint(left, top), size};
}

QMargins QtFrameMargins(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}
