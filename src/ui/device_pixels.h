#pragma once

#include <QRect>

class QPainter;

// Under fractional scaling a widget at an odd logical position starts on a half device
// pixel (the client area begins at 25 × 1.5 = 37.5 at 150 %). Qt clips such a widget to
// whole pixels but paints it from the half, so a line on the widget's edge falls half
// outside its clip and two neighbours can leave a pixel row to neither. Painting on the
// whole pixels Qt gave the widget keeps edges whole.

// Switches the painter to device pixels and returns `logical` in them, rounded the way
// Qt rounds the widget's clip (position and size each), so neighbours tile the screen.
QRect ToDevicePixels(QPainter &painter, const QRect &logical);
