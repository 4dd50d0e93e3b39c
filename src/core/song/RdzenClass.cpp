/*
 * Implements the whole-object part of TRdzen: resetting to an empty, unloaded song, the message
 * table and its language, a one-level snapshot of the event list with its resolution, change
 * detection, and lookups of section names, meta text and song length. Change detection encodes the
 * list as a save would and compares the bytes with FileImage. MarkUnchanged stores that encoding
 * as FileImage, so later IsChanged calls compare against it. Reset and RestoreSnapshot assert that
 * no player holds the song.
 */
#include "RdzenClass.h"

#include "StringTable.h"

namespace sonaro {

const std::array<const char*, kSectionCount> SectionNames = {
    "Main A",     "Main B",     "Main C",   "Main D",   "Fill In AA", "Fill In BB", "Fill In CC",
    "Fill In DD", "Intro A",    "Intro B",  "Intro C",  "Ending A",   "Ending B",   "Ending C",
    "Fill In BA", "Fill In AB", "Break AA", "Break BB", "END_SEC"};

std::string NoteName(int key) {
    static const char* const kLetters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The double modulo maps negative keys too: key -1 gives pc 11 and octave (-1-11)/12-2 = -3,
    // so "B-3"; key 60 gives pc 0, octave 3, "C3".
    int pc = ((key % 12) + 12) % 12;
    int octave = (key - pc) / 12 - 2;
    return std::string(kLetters[pc]) + std::to_string(octave);
}

TRdzen::TRdzen(std::string programFolder) : ProgramFolder(std::move(programFolder)) {
    // Forty placeholder texts make positions 0..39 valid before any language is applied.
    FileMessages.assign(40, "RdzenClass");
    Reset();
}

TRdzen::~TRdzen() = default;

void TRdzen::Reset() {
    AssertNotPlaying(*this);
    ++Revision;
    FileName.clear();
    Log.clear();
    Log.emplace_back(38, '-');
    Loaded = false;
    Events.clear();
    Events.shrink_to_fit();
    HeaderLength = -1;
    // 0xFFFF marks the header values as not yet read.
    Format = TrackCount = Ppqn = 0xFFFF;
    FileImage.clear();
    CasmChunk.clear();
    OtscChunk.clear();
    FnrcChunk.clear();
    WorkBuffer.clear();
    ClearSnapshot();
    StyleData = false;
    ReadLoss.clear();
    TextOrigins.clear();
}

void TRdzen::LoadMessageBlock(int languageBase, int firstId, int lastId) {
    for (int id = firstId; id <= lastId; ++id) {
        // A string id maps to position id - 100; an id whose position falls outside the table is
        // skipped.
        std::size_t pos = static_cast<std::size_t>(id - 100);
        if (pos < FileMessages.size()) FileMessages[pos] = LoadText(languageBase + id);
    }
}

void TRdzen::ApplyLanguage(int languageBase) {
    LanguageBase = languageBase;
    LoadMessageBlock(languageBase, 100, 129);
}

std::string TRdzen::Message(int pos, const std::vector<MessageArg>& args) const {
    if (pos < 0 || static_cast<std::size_t>(pos) >= FileMessages.size()) return {};
    const std::string& text = FileMessages[static_cast<std::size_t>(pos)];
    return args.empty() ? text : FormatMessage(text, args);
}

void TRdzen::ClearSnapshot() {
    Snapshot.clear();
    Snapshot.shrink_to_fit();
}

void TRdzen::TakeSnapshot() {
    ClearSnapshot();
    if (!Loaded) return;
    SnapshotPpqn = Ppqn;
    // Nothing is kept for an unloaded song, so HasSnapshot stays false.
    Snapshot = Events;
}

void TRdzen::RestoreSnapshot() {
    AssertNotPlaying(*this);
    if (Snapshot.empty()) return;
    Ppqn = SnapshotPpqn;
    // The snapshot is consumed, so a second restore does nothing.
    Events = std::move(Snapshot);
    ClearSnapshot();
}

bool TRdzen::IsChanged() {
    PadEndToBeat(false);
    EncodeTrack(Events, static_cast<int>(Events.size()) - 1);
    bool changed = false;
    // An empty WorkBuffer, when encoding produced nothing, counts as unchanged.
    if (!WorkBuffer.empty()) changed = WorkBuffer != FileImage;
    WorkBuffer.clear();
    return changed;
}

void TRdzen::MarkUnchanged() {
    if (!Loaded || Events.empty()) return;
    // Compared the way IsChanged compares, padded end included, yet the song
    // itself is left as it is.
    const std::size_t lines = Log.size();
    const int32_t end = Events.back()[0];
    PadEndToBeat(false);
    EncodeTrack(Events, static_cast<int>(Events.size()) - 1);
    StoreRelaxed(Events.back(), 0, end);
    // Drops the lines that padding and encoding appended to the log.
    Log.resize(lines);
    if (!WorkBuffer.empty()) FileImage = std::move(WorkBuffer);
    WorkBuffer.clear();
    Loaded = true;
}

std::string TRdzen::SectionName(int index) const {
    if (index >= 0 && index < kSectionCount) return SectionNames[static_cast<std::size_t>(index)];
    // Any index outside 0..18 names the whole song, falling back to "SInt" when the table is too
    // short.
    return FileMessages.size() > kMsgWholeSong ? FileMessages[kMsgWholeSong] : std::string("SInt");
}

int TRdzen::SectionIndex(const std::string& text) {
    for (int i = 0; i < kSectionCount; ++i)
        if (text == SectionNames[static_cast<std::size_t>(i)]) return i;
    return -1;
}

std::string TRdzen::MetaText(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Events.size()) return {};
    const TEventTab& e = Events[static_cast<std::size_t>(index)];
    if (e.size() < 3 || e[2] <= 0) return {};
    // Element 2 holds the declared length, so the copy is capped at the bytes the record really
    // stores, each byte taken from its low 8 bits.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(e[2]), e.size() - 3);
    std::string s(n, '\0');
    for (std::size_t k = 0; k < n; ++k) s[k] = static_cast<char>(e[3 + k] & 0xFF);
    return s;
}

int64_t TRdzen::SongLength() const {
    int64_t t = 0;
    // Summing the deltas includes the End of Track's own delta.
    for (const TEventTab& e : Events) t += e.Delta();
    return t;
}

}  // namespace sonaro
