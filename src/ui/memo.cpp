#include "memo.h"

#include "device_pixels.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent) {}

bool TMemo::event(QEvent *event)
{
    // The memo's own paint event draws only its frame; the text is the viewport's. At
    // whole scale factors every edge is on a whole pixel and the style draws as usual.
    const qreal scale = devicePixelRatioF();
    if (event->type() != QEvent::Paint || scale == std::floor(scale))
        return QPlainTextEdit::event(event);
    // On the memo's outermost device pixels, which the viewport never covers: a frame
    // drawn in scaled units can land on pixels that the viewport paints over. The style
    // gets no widget, or the Windows theme scales the device pixels once more by the
    // widget's scale and shrinks the result back, which leaves only the corners; the
    // option still tells it which control it draws.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect = ToDevicePixels(painter, rect());
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, nullptr);
    return true;
}
