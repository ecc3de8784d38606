#include "field_shape.h"

#include "qt_color.h"

#include <QPainter>

TFieldShape::TFieldShape(QWidget *parent) : QWidget(parent)
{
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
    painter.fillRect(rect(), ToQColor(brushColor_));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen strokes one pixel right of and below the rectangle it is given.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
