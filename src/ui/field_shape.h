#pragma once

#include "color.h"

#include <QWidget>

// A field's square: the board's outline around a solid fill in the field's state
// colour. It takes no clicks; those belong to the caption above it.
class TFieldShape : public QWidget {
public:
    explicit TFieldShape(QWidget *parent = nullptr);

    void setBrushColor(tallimo::TColor color);
    tallimo::TColor brushColor() const { return brushColor_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    tallimo::TColor brushColor_ = tallimo::clWhite;
};
