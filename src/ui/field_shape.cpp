/*
 * Paints a filled, outlined square on whole device pixels. setBrushColor() stores the colour and
 * schedules a repaint, in which paintEvent() reads it.
 */
#include "field_shape.h"

#include "device_pixels.h"
#include "qt_color.h"
#include "window_definition.h"

#include <QPainter>

#include <algorithm>

TFieldShape::TFieldShape(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() must cover the whole widget, as its
    // first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void TFieldShape::setBrushColor(tallimo::TColor color)
{
    if (color == brushColor_)
        return;
    brushColor_ = color;
    update();
}

void TFieldShape::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const qreal scale = painter.device()->devicePixelRatioF();
    const QRect square = ToDevicePixels(painter, rect());
    painter.fillRect(square, ToQColor(brushColor_));
    // The outline, enlarged with the window, as bars on the square's own pixels.
    const int line =
        std::max(tallimo::window::kOutlineWidth, qRound(scale * tallimo::window::kOutlineWidth));
    const QColor outline = ToQColor(tallimo::window::kOutlineColor);
    painter.fillRect(square.left(), square.top(), square.width(), line, outline);
    // bottom() is the last row inside the square: with top 0, height 38 and a line of 2 it is 37,
    // so the bar starts at 36 and fills rows 36 and 37.
    painter.fillRect(square.left(), square.bottom() + 1 - line, square.width(), line, outline);
    painter.fillRect(square.left(), square.top(), line, square.height(), outline);
    painter.fillRect(square.right() + 1 - line, square.top(), line, square.height(), outline);
}
