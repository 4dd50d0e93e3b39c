// TRdzen: the root level of the song object. It holds the event list, the raw
// pieces of the file, the header values, the running log and the message table,
// and reads, encodes and writes Standard MIDI Files and style files.
#pragma once

#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "EventTab.h"
#include "FileIO.h"
#include "MessageFormat.h"

namespace sonaro {

using TDaneMidi = std::vector<uint8_t>;

// Positions of this level's texts in FileMessages (string id = position + 100).
enum RdzenMsg : int {
    kMsgOpenUnknownError = 0,
    kMsgTrackCorrupted = 1,
    kMsgMidiOpened = 2,
    kMsgNoMidiTrack = 3,
    kMsgUnsupportedFormat = 4,
    kMsgFileCorrupted = 5,
    kMsgIncompatibleFile = 6,
    kMsgNoAccess = 7,
    kMsgStyleOpened = 9,
    kMsgTrackUnknownData = 15,
    kMsgSaveError = 17,
    kMsgSaveNoAccess = 18,
    kMsgSaveCorrupted = 19,
    kMsgMidiSaved = 20,
    kMsgEncodeOk = 21,
    kMsgEncodeBufferTooSmall = 22,
    kMsgEncodeNegative = 23,
    kMsgEndOfTrackEarly = 25,
    kMsgEndOfTrackMissing = 26,
    kMsgEndOfTrackUntypical = 27,
    kMsgTracksWithErrors = 28,
    kMsgWholeSong = 29,
};

// Result codes of ParseTrack.
enum TrackResult : int {
    kTrackGood = -1,
    kTrackDataAfterEnd = 1,
    kTrackEndNotEmpty = 2,
    kTrackNoEnd = 3,
    kTrackBadData = 4,
};

inline constexpr int kSectionCount = 19;
extern const std::array<const char*, kSectionCount> SectionNames;

// "C-2" for key 0, "C3" for 60, "G8" for 127.
std::string NoteName(int key);

// Ticks per beat for a time signature's denominator power (2: a quarter
// note); 0 when the power gives no usable beat.
int64_t BeatTicksOf(int64_t ppqn, int32_t power);

// The meter of a time signature record. False when it is none, or when it
// would give bars without beats or beats without ticks: every meter walk
// skips such a signature.
bool TimeSignatureMeter(const TEventTab& e, int64_t ppqn, int64_t& beats, int64_t& beatTicks);

// The track a text event came from, for the conversion of sung text on
// opening: the tracks are merged into one list while reading.
struct TTextOrigin {
    uint32_t Index = 0;  // in Events
    uint32_t Track = 0;  // the track chunk's place in the file, from 0
    friend bool operator==(const TTextOrigin&, const TTextOrigin&) = default;
};

class TRdzen {
public:
    explicit TRdzen(std::string programFolder = {});
    virtual ~TRdzen();
    TRdzen(const TRdzen&) = delete;
    TRdzen& operator=(const TRdzen&) = delete;

    // --- whole object ---
    void Reset();
    virtual void ApplyLanguage(int languageBase);
    void TakeSnapshot();
    void RestoreSnapshot();
    bool HasSnapshot() const { return !Snapshot.empty(); }
    void ClearSnapshot();
    bool IsChanged();
    // The song as it stands becomes what IsChanged compares with, as if it had
    // just been saved; nothing is logged.
    void MarkUnchanged();
    std::string SectionName(int index) const;
    static int SectionIndex(const std::string& text);
    std::string MetaText(int index) const;

    // --- reading ---
    void LoadFromFile(const std::string& path);
    // The same reading on a file image already in memory; `name` becomes FileName.
    void LoadFromBytes(const uint8_t* data, std::size_t size, const std::string& name);
    void ParseTracks();
    // Parses one track body into records with absolute ticks; returns a TrackResult.
    int ParseTrack(const TDaneMidi& body, std::vector<TEventTab>& records) const;
    int ParseTrack(const uint8_t* body, std::size_t size, std::vector<TEventTab>& records) const;
    // Inserts copies of records[0..last] (absolute ticks in element 0, any order)
    // into Events, each in front of the existing records of its tick.
    void MergeEvents(const std::vector<TEventTab>& records, int last, int offset);

    // --- writing ---
    // Encodes list[0..last] as the body of one track chunk into WorkBuffer and
    // logs the outcome.
    void EncodeTrack(const std::vector<TEventTab>& list, int last);
    // Writes the song as a format 0 Standard MIDI File (a style file keeps its
    // style chunks). The old file is replaced only when everything was written.
    bool SaveToFile(const std::string& path);
    // Why the last SaveToFile could not write the file (None when it could,
    // or when the song could not be encoded).
    IoReason SaveFailure = IoReason::None;

    // --- time positions ---
    int BarBeatToTick(int bar, int beat) const;
    std::string TickToBarBeat(int tick) const;
    int PadEndToBeat(bool force);
    void ChangeResolution(int newPpqn);

    // Length of the song in ticks (the tick of the End of Track).
    int64_t SongLength() const;

    // --- data ---
    TDaneMidi FileImage;
    TDaneMidi CasmChunk, OtscChunk, FnrcChunk;
    TDaneMidi WorkBuffer;
    std::vector<TEventTab> Snapshot;
    uint16_t SnapshotPpqn = 0;
    int64_t HeaderLength = -1;
    uint16_t Format = 0xFFFF;
    uint16_t TrackCount = 0xFFFF;
    uint16_t Ppqn = 0xFFFF;
    bool StyleData = false;
    bool Loaded = false;
    // What the last reading lost, in the reader's words: empty when every
    // track declared was read whole. A track chunk cut short, a track dropped
    // for data the reader could not follow, bytes left behind an early End of
    // Track, or fewer tracks than the header declares each lose events; a song
    // read so must not be written over its file.
    std::string ReadLoss;
    bool ReadingLostData() const { return !ReadLoss.empty(); }
    // Every text event (0xFF01) of the last reading with its track, in list
    // order; true only until the list changes.
    std::vector<TTextOrigin> TextOrigins;
    std::vector<std::string> Log;
    std::vector<std::string> FileMessages;
    std::string FileName;
    std::string ProgramFolder;
    // The language of the last ApplyLanguage, for texts outside FileMessages.
    int LanguageBase = 2000;
    std::vector<TEventTab> Events;
    // Moves on with every change announced through the edit path (and every
    // reset), so views and caches know when to rebuild.
    uint64_t Revision = 0;

    // Players playing or paused on this song (each counts once). Their timer
    // thread reads Events, so while this is above zero only values inside the
    // records may change (through StoreRelaxed), never the list's structure.
    std::atomic<int> PlaybackHolds{0};
    bool PlaybackRunning() const { return PlaybackHolds.load(std::memory_order_acquire) != 0; }

    // FileMessages[pos] filled with the arguments; "" for a position outside the table.
    std::string Message(int pos, const std::vector<MessageArg>& args = {}) const;
    void AddLog(std::string line) { Log.push_back(std::move(line)); }

protected:
    // Fills FileMessages[first - 100 .. last - 100] from the string table.
    void LoadMessageBlock(int languageBase, int firstId, int lastId);

private:
    void LoadImage(std::vector<uint8_t>&& bytes, const std::string& name);
    int ParseTrackInto(const uint8_t* body, std::size_t size, std::vector<TEventTab>& out) const;
    void MergeSorted(std::vector<TEventTab>&& sorted);
    void ParseTrackList();
};

// Every change of the list's structure (insert, delete, move, rewrite, reload,
// resolution) starts with this: the caller must have stopped playback first.
inline void AssertNotPlaying([[maybe_unused]] const TRdzen& song) {
    assert(!song.PlaybackRunning() && "the song's structure changes while a player holds it");
}

}  // namespace sonaro
