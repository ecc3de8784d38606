#pragma once

#include <QPlainTextEdit>

// A memo whose frame is drawn on its own whole device pixels, so that its border stays
// whole under fractional scaling (see device_pixels.h).
class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};
