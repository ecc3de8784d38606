/*
 * A label that reports left clicks and passes on a new colour or text only when it differs from
 * the current one, which spares needless updates.
 */
#include "field_caption.h"

#include "qt_color.h"

#include <QAccessible>
#include <QMouseEvent>

TFieldCaption::TFieldCaption(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setFontColor(tallimo::clBlack);
}

void TFieldCaption::setFontColor(tallimo::TColor color)
{
    QPalette colors = palette();
    const QColor text = ToQColor(color);
    if (colors.color(QPalette::WindowText) == text)
        return;
    colors.setColor(QPalette::WindowText, text);
    setPalette(colors);
}

void TFieldCaption::setCaption(const QString &caption)
{
    if (caption == text())
        return;
    // Must be read before setText() replaces it, because the accessibility event carries both
    // texts.
    const QString old = text();
    setText(caption);
    QAccessibleTextUpdateEvent update(this, 0, old, caption);
    QAccessible::updateAccessibility(&update);
}

void TFieldCaption::mousePressEvent(QMouseEvent *event)
{
    // A press of another button clears the flag: left down, right down, left up is no click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TFieldCaption::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}
