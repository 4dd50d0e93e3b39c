// Note records for songs built in the tests: a note on and its note off
// (a note on with velocity 0), at a delta or tick as the test counts.
#pragma once

#include "EventTab.h"

namespace sonaro::test {

inline TEventTab On(int32_t d, int key, int ch = 0, int vel = 100) {
    return {d, kNoteOn + ch, key, vel};
}
inline TEventTab Off(int32_t d, int key, int ch = 0) {
    return {d, kNoteOn + ch, key, 0};
}

}  // namespace sonaro::test
