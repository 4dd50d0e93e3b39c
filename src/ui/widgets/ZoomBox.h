// The zoom boxes of the painted views hold ticks per pixel: fewer ticks show
// more detail, so the up arrow (and Up, Page Up, the wheel forward) lowers the
// value and zooms in.
#pragma once

#include <QSpinBox>

namespace sonaro::ui {

class TZoomBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override { QSpinBox::stepBy(-steps); }

protected:
    StepEnabled stepEnabled() const override {
        StepEnabled on = StepNone;
        if (value() > minimum()) on |= StepUpEnabled;
        if (value() < maximum()) on |= StepDownEnabled;
        return on;
    }
};

}  // namespace sonaro::ui
