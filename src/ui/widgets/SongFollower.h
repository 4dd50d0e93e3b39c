// What a window that shows or holds something read from the song promises: it
// follows SongChanged and reads the song again, so at any moment its model
// equals a fresh read. Tests and the soak ask every open window this question.
#pragma once

#include <QString>

namespace sonaro::ui {

class TSongFollower {
public:
    virtual ~TSongFollower() = default;
    // Empty while what the window holds equals what a fresh read of the song
    // gives; otherwise a short description of what differs, for a test's report.
    virtual QString DiffFromFreshRead() const = 0;
};

}  // namespace sonaro::ui
