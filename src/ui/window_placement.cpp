#include "window_placement.h"

#include <algorithm>

QRect FitToArea(const QRect &designed, const QRect &available)
{
    const QSize size = designed.size().boundedTo(available.size());
    const int left =
        std::max(available.left(), std::min(designed.left(), available.right() + 1 - size.width()));
    const int top =
        std::max(available.top(), std::min(designed.top(), available.bottom() + 1 - size.height()));
    return {QPoint(left, top), size};
}
