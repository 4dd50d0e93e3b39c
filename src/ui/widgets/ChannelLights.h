// The sixteen play switches and activity lights that the console's strips and
// the channels manager's columns show, driven by the player's channel masks.
// An item has OnI and OfI (the switch's two faces) and NL (the light).
#pragma once

#include <QWidget>
#include <array>
#include <cstddef>

namespace sonaro::ui {

// How many timer ticks a light stays on after a note.
inline constexpr int kActivityTicks = 2;

template <class Items>
void ShowPlaySwitches(Items& items, quint32 mask) {
    for (std::size_t c = 0; c < 16; ++c) {
        const bool on = (mask >> c) & 1;
        items[c].OnI->setVisible(!on);
        items[c].OfI->setVisible(on);
    }
}

template <class Items>
void LightActivity(Items& items, std::array<int, 16>& activity, quint32 mask) {
    for (std::size_t c = 0; c < 16; ++c)
        if ((mask >> c) & 1) {
            items[c].NL->show();
            activity[c] = kActivityTicks;
        }
}

template <class Items>
void FadeActivity(const QWidget* window, Items& items, std::array<int, 16>& activity) {
    for (std::size_t c = 0; c < 16; ++c) {
        if (!items[c].NL->isVisibleTo(window)) continue;
        if (--activity[c] < 0) items[c].NL->hide();
    }
}

}  // namespace sonaro::ui
