// The mixing console's model: for each channel the voice and mix settings in
// force when its first note sounds, the events that carry them, the values as
// read (to tell whether anything changed), and the per-key drum settings of
// channel 10 sent as NRPN. ApplyConsole writes the model back into the song.
//
// Event indices are valid only until the song changes: read the model again
// after every edit made elsewhere.
#pragma once

#include <array>
#include <cstdint>

#include "MidiClass.h"

namespace sonaro {

// The four level sends, in the order of their slots.
enum TConsoleLevel : int { kLevelVolume = 0, kLevelReverb = 1, kLevelChorus = 2, kLevelEffect4 = 3 };
inline constexpr std::array<int32_t, 4> kLevelControllers = {7, 91, 93, 94};
inline constexpr std::array<float, 4> kLevelDefaults = {100.0f, 40.0f, 0.0f, 0.0f};

// The sound controllers, in the order of their slots.
inline constexpr std::array<int32_t, 8> kSoundControllerNumbers = {71, 72, 73, 74, 75, 77, 76, 78};

// Drum key parameters: slot -> NRPN parameter number (controller 99) and default.
// Slots: cutoff, resonance, attack, decay, pitch, pan, level, reverb.
inline constexpr std::array<int32_t, 8> kDrumParamNumbers = {20, 21, 22, 23, 24, 28, 26, 29};
inline constexpr std::array<uint8_t, 8> kDrumParamDefaults = {64, 64, 64, 64, 64, 64, 128, 64};
// A drum value of this or more means "not set"; it is never written to the song.
inline constexpr int kDrumNotSet = 128;

// A bank MSB of this or more stands for no bank at all (the voice editor's
// voices without a bank): no bank select is written for it.
inline constexpr int kNoBankMsb = 128;

// Event index of a setting the song does not hold.
inline constexpr int32_t kNoEvent = -1;
// Event index of pan or a sound controller that changes again after the first note.
inline constexpr int32_t kChangedLater = -2;

// The drum channel (channel 10).
inline constexpr int kDrumChannel = 9;

struct TChannelMix {
    bool VoiceChangesLater = false;
    uint8_t BankMsb = 0;
    uint8_t BankLsb = 0;
    uint8_t Program = 0;
    uint8_t Pan = 64;
    std::array<float, 4> Levels = kLevelDefaults;
    std::array<int32_t, 4> LevelEvents = {kNoEvent, kNoEvent, kNoEvent, kNoEvent};
    int32_t PanEvent = kNoEvent;
    int32_t BankMsbEvent = kNoEvent;
    int32_t BankLsbEvent = kNoEvent;
    int32_t ProgramEvent = kNoEvent;
    std::array<int32_t, 8> SoundControllers = {64, 64, 64, 64, 64, 64, 64, 64};
    std::array<int32_t, 8> SoundControllerEvents = {kNoEvent, kNoEvent, kNoEvent, kNoEvent,
                                                    kNoEvent, kNoEvent, kNoEvent, kNoEvent};
    // Highest key * 256 + lowest key of the note ons; see ReadNoteRanges.
    uint16_t NoteRange = 127;
    friend bool operator==(const TChannelMix&, const TChannelMix&) = default;
};

// The values as read. The levels are rounded (halves to even). 255 in the
// voice bytes never equals a real value: it forces the voice to be written.
struct TMixAsRead {
    uint8_t BankMsb = 0;
    uint8_t BankLsb = 0;
    uint8_t Program = 0;
    uint8_t Pan = 64;
    std::array<uint8_t, 4> Levels = {100, 40, 0, 0};
    std::array<int32_t, 8> SoundControllers = {64, 64, 64, 64, 64, 64, 64, 64};
    friend bool operator==(const TMixAsRead&, const TMixAsRead&) = default;
};

struct TDrumKeySetting {
    std::array<uint8_t, 8> Values = kDrumParamDefaults;
    // The data entry (controller 6) that set each value.
    std::array<int32_t, 8> Events = {kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent};
    std::array<uint8_t, 8> AsRead = kDrumParamDefaults;
    friend bool operator==(const TDrumKeySetting&, const TDrumKeySetting&) = default;
};

// Nearest integer of a level, halves to even, held within 0..255.
int RoundLevel(float level);

// TransposeSection of the whole song with interval 0: highest key * 256 +
// lowest key of the channel's note ons with velocity 1 or more; 127 when there
// is none (lowest above highest).
uint16_t NoteRangeWord(TMidi& song, int channel);

struct TConsoleModel {
    std::array<int32_t, 16> FirstNoteIndex{};
    std::array<TChannelMix, 16> ChannelMix{};
    std::array<TMixAsRead, 16> MixAsRead{};
    std::array<TDrumKeySetting, 128> DrumKeySettings{};
    // Per channel, new level over level as read (on the 0..127 scale plus one),
    // by which ApplyConsole scales the later level changes.
    std::array<std::array<float, 4>, 16> LevelRatio{};

    TConsoleModel() { FirstNoteIndex.fill(kNoEvent); }

    // Rebuilds everything but the note ranges from the song's events.
    void ReadConsoleModel(const TMidi& song);
    // Fills ChannelMix[c].NoteRange of every channel (a pass over the song per channel).
    void ReadNoteRanges(TMidi& song);
    // The song changed elsewhere: reads it again (note ranges included) and
    // keeps the user's changes not yet applied: every value that differed
    // from its value as read keeps its new value over the fresh read, so an
    // apply writes it at the position the song has now.
    void FollowSong(TMidi& song);
    // True when any value differs from its value as read.
    bool IsMixChanged() const;
    // True when applying may insert events (a changed value without an event
    // of its own); otherwise the apply only writes into existing records.
    bool NeedsInsertions() const;
    // Writes the model into the song and reads it again. Playback must be
    // stopped first: new events may be inserted.
    void ApplyConsole(TMidi& song);
};

}  // namespace sonaro
