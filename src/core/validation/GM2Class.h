// TGMidi2: the GM2 level of the song, the class of the program's one song
// object. It holds the GM2 dictionary, the user's validation options, the
// instrument's maker identifier and reset message, and the working records of
// the validation steps.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "IniFile.h"
#include "MidiClass.h"

namespace sonaro {

// The address written as the copyright notice of a prepared song and in the
// marker of a revoiced one.
inline constexpr const char* kSonaroWebAddress = "sonaro.corvane.com";

// Positions of this level's texts in FileMessages (string id = position + 100).
enum GM2Msg : int {
    kMsgUnnecessaryNotes = 70,
    kMsgRedundantControllers = 71,
    kMsgNoDictionary = 72,
    kMsgNrpnToCc = 73,
    kMsgVolumeToExpression = 76,
    kMsgDuplicateControllers = 77,
    kMsgInitialControllers = 78,
    kMsgBanksToGm2 = 79,
    kMsgRangeInserted = 80,
    kMsgRangeCut = 81,
    kMsgTextToLyric = 82,
    kMsgDiacriticsRemoved = 83,
    kMsgLyricsFormatted = 84,
};

// Which meta and system exclusive events "Remove unnecessary controllers"
// deletes; true means removed.
struct TRemovalFilters {
    bool mUniNonReal = true;
    bool mUniRealTim = false;
    bool mOtherManuf = true;
    bool mSysExYamah = true;
    bool mSysExRolnd = false;
    bool mSysExKoorg = false;
    bool mSeqNo = true;
    bool mText = true;
    bool mCopyr = false;
    bool mSeqNa = false;
    bool mInstr = true;
    bool mLyric = false;
    bool mMarke = false;
    bool mCuePo = true;
    bool mMIDCh = true;
    bool mMIDPo = true;
    bool mSMTPE = true;
    bool mKeySi = false;
    bool mSpeci = false;
};

// Controller state of the 16 channels while a validation step runs.
struct TVDM {
    std::array<uint16_t, 16> bank{};
    std::array<int32_t, 16> program{};
    std::array<uint16_t, 16> pitchBend{};
    std::array<std::array<uint8_t, 128>, 16> polyPressure{};
    std::array<uint8_t, 16> channelPressure{};
    std::array<std::array<uint8_t, 127>, 16> controllers{};
    std::array<uint8_t, 127> dictionaryDefaults{};
    std::vector<int32_t> tempo{3, 7, 161, 32};
    std::vector<int32_t> timeSignature{4, 4, 2, 24, 8};
    std::vector<int32_t> keySignature;
    std::vector<int32_t> copyright;
    std::vector<int32_t> sequenceName;
};

// RPN and NRPN state of the 16 channels. An entry packs the parameter number
// (bits 0-15), data entry LSB (16-23) and data entry MSB (24-31).
struct TRPNy {
    std::array<int16_t, 16> currentRpn{};
    std::array<int16_t, 16> currentNrpn{};
    std::array<std::vector<uint32_t>, 16> rpnValues;
    std::array<std::vector<uint32_t>, 16> nrpnValues;
};

// One collected system exclusive message: its CRC-32 key (-1 once written back
// or found to repeat) and [length, bytes after F0 up to F7].
struct TKomorka {
    int64_t key = -1;
    std::vector<int32_t> data;
};
using TSysEx = std::vector<TKomorka>;

// Standard CRC-32 (IEEE 802.3): reflected, initial value all ones, final inversion.
uint32_t Crc32(const uint8_t* data, std::size_t size);
// The key of a collected message: CRC-32 over the low byte of every element
// of the record from its code on.
uint32_t Crc32(const TEventTab& record);

// A reset message written as three-digit decimal numbers, the first the count
// of the others ("005126127009003247"); nullopt when the text is rejected.
std::optional<std::vector<int32_t>> ParseResetMessage(std::string_view text);

// The tracks (places of their chunks in the file) whose text events are sung
// syllables, from the reading's TextOrigins. In a karaoke song (a .kar file,
// or a file with the .kar tags @K, @L, @T, @V, @I or @W) that is the track
// holding the most texts; in any other song, every track of many short texts
// spread over the song's time, as syllables are. Sorted.
std::vector<uint32_t> SungTextTracks(const TRdzen& song);

class TGMidi2 : public TMidi {
public:
    explicit TGMidi2(std::string programFolder = {});
    void ApplyLanguage(int languageBase) override;

    // Opens the dictionary again (from ProgramFolder + "slownik.ini").
    void OpenDictionary();
    void setResetMessage(std::string_view text);
    // The dictionary's controller defaults "0".."126" (absent: FF). False, with
    // the controller in `badController`, when a value is not hexadecimal.
    bool controllerDefaults(std::array<uint8_t, 127>& out, int* badController = nullptr) const;
    // The controller that replaces data entry for an NRPN (MSB * 256 + LSB);
    // 0xFF when none. nullopt when the dictionary value is not hexadecimal.
    std::optional<int> nrpnController(int nrpn) const;
    int reservedTicksPerChannel() const;

    // The two controller-state builds of the validation steps; false when the
    // dictionary holds a value that is not hexadecimal.
    bool BuildArrangeState(TVDM& vdm, TRPNy& rpn, TSysEx& sysex, int* badController = nullptr) const;
    bool BuildDuplicateState(TVDM& vdm, int* badController = nullptr) const;

    // --- SMF validation ---
    int RemoveUnnecessaryNotes();
    void RemoveUnnecessaryControllers();
    void NrpnToCc();
    void VolumeToExpression();
    int RemoveDuplicateControllers();
    void ArrangeInitialControllers();
    int BanksToGm2();
    int MeterAt(int index) const;
    bool HasSectionMarkers() const;

    // The nine actions of a run, named as they are stored in the settings; all
    // on by default.
    struct TValidationOptions {
        bool bUsZbeNut = true;   // 1 remove unnecessary notes
        bool bUsZbeCtrl = true;  // 2 remove unnecessary controllers (not for a style file)
        bool bNRPNtoCC = true;   // 3 change NRPN to CC
        bool bVolToExp = true;   // 4 change CC7 to CC11
        bool bUsZduCtrl = true;  // 5 remove duplicate controllers (not for a style file)
        bool bUklMelWst = true;  // 6 arrangement of initial controllers (not for a style file)
        bool bBankToGM2 = true;  // 7 change other banks to GM2 banks
        bool bUsunDuble = true;  // 8 remove duplicate notes
        bool bKorektaGT = true;  // 9 gate time correction
    };
    // "Validation SMF": the chosen actions in their fixed order between the
    // begin and end lines of the log. Does nothing on a song that is not
    // loaded. Returns false when an action stopped the run (a dictionary value
    // that is not hexadecimal, or a clean-up tool that found the list
    // inconsistent); the end line is then not written.
    bool RunValidation(const TValidationOptions& options);
    // Set by an action that stopped on a dictionary value that is not
    // hexadecimal; that action leaves the song as it found it.
    bool ValidationStopped = false;
    // Told the number (1..9) of each action as the run reaches it.
    std::function<void(int)> ValidationProgress;

private:
    bool ValidationUsable() const;
    void StopOnDictionary(const std::string& section, const std::string& key);
    // ArrangeInitialControllers without the dictionary check.
    void ArrangeCollected(TVDM& vdm, TRPNy& rpn, TSysEx& sysex);

public:
    // --- end of SMF validation ---

    // Operations of the other tool families follow, each in its own block.

    // --- Super Revoice ---
    // Super Revoice adapts a GM song to the instrument with the settings of
    // "revoice.ini" (or an exported .srv file): absent or malformed entries take
    // their defaults, so the run never fails on them.

    // The part a channel plays, as measured.
    enum class TRevoiceClass : uint8_t { Melodic, Drums, Bass };
    // Which settings section replaces a channel's voices: STOPIEN1, STOPIEN2, DRUM or none.
    enum class TRevoiceLevel : uint8_t { Level1, Level2, DrumKit, None };
    // A channel's voice change while the voices are remapped. Voices are
    // MSB * 65536 + LSB * 256 + program.
    struct TRevoiceChannel {
        int32_t oldVoice = 0xFFFFFF;
        int32_t newVoice = 0xFFFFFF;
        // The bank selects since the channel's last program change; -1 = none.
        int cc0Index = -1;
        int cc32Index = -1;
        TRevoiceLevel level = TRevoiceLevel::Level1;
        float volumeFactor = 1.0f;
    };
    // What MeasureSong finds, read by the later stages.
    struct TRevoiceState {
        std::array<TRevoiceClass, 16> channelClass{};
        // The bank selects seen and the first program; program 255 = none yet.
        std::array<int32_t, 16> channelVoice{};
        std::array<int32_t, 16> meanVelocity{};
        int32_t meanVolume = 0;
        // Controller 91 and 93 values of the melodic channels.
        int reverbMin = 127, reverbMax = 0;
        int chorusMin = 127, chorusMax = 0;
        int bassChannel = -1;  // -1: none
        std::array<TRevoiceChannel, 16> channels{};
    };

    // The text event that ends a revoiced song.
    static std::string RevoiceMarkerText();
    // True when the record before the End of Track is a text event of the marker's length.
    bool HasRevoiceMarker() const;

    void SuperRevoice(const IniFile& settings);
    void MeasureSong(TRevoiceState& state);
    void ScaleVolume(const IniFile& settings, const TRevoiceState& state);
    void ScaleReverb(const IniFile& settings, const TRevoiceState& state);
    void ScaleChorus(const IniFile& settings, const TRevoiceState& state);
    void SetDrumBassEffects(const IniFile& settings, const TRevoiceState& state);
    void RemapVoices(const IniFile& settings, TRevoiceState& state);
    // --- end of Super Revoice ---

    // The text tools change bytes of existing records only (FormatLyrics also
    // resizes and deletes lyrics).

    // --- text tools ---
    void TextToLyric();
    // The conversion on opening: only the text events of the tracks that carry
    // sung syllables (SungTextTracks) become lyrics; titles, notices, comments
    // and the .kar header tags stay text events. Needs the reading's
    // TextOrigins, which it then empties.
    void SungTextToLyric();
    void RemoveDiacritics();
    void FormatLyrics(int mode);
    // The bytes of every lyric of the song joined in list order without
    // separators, as the lyric export takes them: a carriage return (13)
    // inside starts a new line. Empty when the song is not loaded.
    std::string LyricText() const;
    // The code page 1250 rules the tools use, one byte at a time: the plain
    // letter of an accented one (0 when the byte has none), lower and upper case.
    static uint8_t PlainLetter(uint8_t byte);
    static uint8_t LowerCase(uint8_t byte);
    static uint8_t UpperCase(uint8_t byte);
    // --- end of text tools ---

    // --- vocal harmony ---
    // Deletes every poly and channel after touch and every controller 1, 2, 76,
    // 77 and 78 of the channel; logs the count. Returns the count.
    int RemoveModulators(int channel);
    // Chord events from the notes of the channels in the mask, one per change
    // of chord, each on its beat's tick in front of the records already there;
    // logs the count. Returns the number of events written.
    int ChordNamesFromNotes(uint16_t channelMask);
    // The song's chord events (and Yamaha chord events) as notes of the target
    // channel, one set per change of chord; logs the count. Returns it.
    int NotesFromChordNames(int target);
    // --- end of vocal harmony ---

    TRemovalFilters RemovalFilters;
    IniFile DictionaryIni;
    bool HasDictionary = false;
    uint8_t MakerId = 255;
    std::optional<std::vector<int32_t>> ResetMessage;
    std::array<bool, 127> ImportantControllers{};
};

}  // namespace sonaro
