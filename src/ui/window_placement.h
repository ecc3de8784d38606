#pragma once

#include <QRect>

// Where the window's frame stands on a screen whose available area (the screen less
// its panels) is `available`: exactly at `designed` where that fits; otherwise moved
// left and up just enough to fit, never past the area's top-left corner; and cut to
// the area's size where the frame is larger, as if the player had resized it.
QRect FitToArea(const QRect &designed, const QRect &available);
