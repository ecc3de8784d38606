#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where the window's frame stands on a screen whose available area (the screen less
// its panels) is `available`: exactly at `designed` where that fits; otherwise moved
// left and up just enough to fit, never past the area's top-left corner; and cut to
// the area's size where the frame is larger, as if the player had resized it.
QRect FitToArea(const QRect &designed, const QRect &available);

// The frame that Qt counts around a top-level widget: frameGeometry() less geometry().
// Empty until the system has framed the window.
QMargins QtFrameMargins(const QWidget &window);

// The frame that the player sees around the widget's geometry(), in the same logical
// pixels: the one Qt counts, but on Windows (visible_frame_windows.cpp).
QMargins VisibleFrameMargins(const QWidget &window);
