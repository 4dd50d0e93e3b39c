// Fuzz target: any bytes read as a song, then encoded as one track. A song the
// reader accepts must be well formed, encodable, and read back from its own
// encoding as the very same event list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GM2Class.h"
#include "StringTable.h"

using namespace sonaro;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckWellFormed(const std::vector<TEventTab>& events) {
    Check(!events.empty());
    Check(events.back().Code() == kEndOfTrack);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TEventTab& e = events[i];
        Check(e.size() >= 2);
        Check(e[0] >= 0);
        Check(e[1] != kEndOfTrack || i + 1 == events.size());
        if (IsMetaCode(e[1]) || e[1] == kSysEx) Check(e.size() >= 3 && e[2] == static_cast<int32_t>(e.size() - 3));
    }
}

// The encoded body as a format 0 file of one track.
std::vector<uint8_t> WrapTrack(const TDaneMidi& body, uint16_t ppqn) {
    const auto n = static_cast<uint32_t>(body.size());
    std::vector<uint8_t> file = {'M',
                                 'T',
                                 'h',
                                 'd',
                                 0,
                                 0,
                                 0,
                                 6,
                                 0,
                                 0,
                                 0,
                                 1,
                                 static_cast<uint8_t>(ppqn >> 8),
                                 static_cast<uint8_t>(ppqn & 0xFF),
                                 'M',
                                 'T',
                                 'r',
                                 'k',
                                 static_cast<uint8_t>(n >> 24),
                                 static_cast<uint8_t>(n >> 16),
                                 static_cast<uint8_t>(n >> 8),
                                 static_cast<uint8_t>(n)};
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    TGMidi2 song;
    song.ApplyLanguage(kEnglish);
    song.LoadFromBytes(data, size, "fuzz.mid");
    if (!song.Loaded) return 0;
    CheckWellFormed(song.Events);

    song.EncodeTrack(song.Events, static_cast<int>(song.Events.size()) - 1);
    // Every record the reader makes has a delta and a length the encoder can
    // write, so a loaded song that can not be encoded could never be saved.
    Check(!song.WorkBuffer.empty());

    const std::vector<uint8_t> file = WrapTrack(song.WorkBuffer, song.Ppqn);
    TGMidi2 again;
    again.ApplyLanguage(kEnglish);
    again.LoadFromBytes(file.data(), file.size(), "again.mid");
    Check(again.Loaded);
    Check(again.Events.size() == song.Events.size());
    for (std::size_t i = 0; i < song.Events.size(); ++i) {
        const TEventTab& a = song.Events[i];
        const TEventTab& b = again.Events[i];
        Check(a.size() == b.size());
        for (std::size_t k = 0; k < a.size(); ++k) Check(a[k] == b[k]);
    }
    return 0;
}
