// Chord detection: pitch-class sets looked up in the table of chord types.
#include "MidiClass.h"

namespace sonaro {

const std::array<const char*, kChordTypeCount> ChordTypeNames = {
    "Maj",     "Maj6", "Maj7",  "Maj7(b5)", "sus4",  "sus2", "Maj7sus4", "min",     "min6", "min7",  "min7(b5)",
    "minMaj7", "7",    "7(b5)", "7sus4",    "dim",   "dimMaj7", "aug",   "aug7",    "augMaj7", "(b5)", "dim7"};

const std::array<const char*, 12> RootNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

void TMidi::BuildChordMasks() {
    static const std::array<std::vector<int>, kChordTypeCount> kBase = {{
        {0, 4, 7}, {0, 4, 7, 9}, {0, 4, 7, 11}, {0, 4, 6, 11}, {0, 5, 7}, {0, 2, 7}, {0, 5, 7, 11}, {0, 3, 7},
        {0, 3, 7, 9}, {0, 3, 7, 10}, {0, 3, 6, 10}, {0, 3, 7, 11}, {0, 4, 7, 10}, {0, 4, 6, 10}, {0, 5, 7, 10},
        {0, 3, 6}, {0, 3, 6, 11}, {0, 4, 8}, {0, 4, 8, 10}, {0, 4, 8, 11}, {0, 4, 6}, {0, 3, 6, 9}}};
    for (int r = 0; r < 12; ++r)
        for (int t = 0; t < kChordTypeCount; ++t) {
            uint16_t m = 0;
            for (int k : kBase[static_cast<std::size_t>(t)]) m = static_cast<uint16_t>(m | (1u << ((k + r) % 12)));
            ChordMasks[static_cast<std::size_t>(r)][static_cast<std::size_t>(t)] = m;
        }
}

}  // namespace sonaro
