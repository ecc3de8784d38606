#pragma once

#include "color.h"

#include <QLabel>

// A field's caption: transparent text over the square. A click is a press and a
// release of the left button inside it.
class TFieldCaption : public QLabel {
    Q_OBJECT

public:
    explicit TFieldCaption(QWidget *parent = nullptr);

    void setFontColor(tallimo::TColor color);
    // Shows a new number or sum and tells a screen reader reviewing the text.
    void setCaption(const QString &caption);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
};
