/*
 * Converts a logical rectangle to rounded device pixels and cancels the painter's scaling, so that
 * later drawing uses those pixels directly.
 */
#include "device_pixels.h"

#include <QPainter>
#include <QTransform>

QRect ToDevicePixels(QPainter &painter, const QRect &logical)
{
    const QTransform toDevice = painter.deviceTransform();
    const QPoint topLeft = toDevice.map(QPointF(logical.topLeft())).toPoint();
    // The horizontal scale serves both directions: 25 × 1.5 = 37.5 becomes 38.
    const QSize size = (QSizeF(logical.size()) * toDevice.m11()).toSize();
    painter.setWorldTransform(toDevice.inverted());
    return {topLeft, size};
}
