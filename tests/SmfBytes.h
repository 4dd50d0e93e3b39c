// Builds Standard MIDI File images byte by byte for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "GM2Class.h"
#include "StringTable.h"

namespace sonaro::test {

// Real songs from Debian's openttd-openmsx package, installed by test.sh.
inline const char* const kRealSongFolder = "/usr/share/games/openttd/baseset/openmsx";

using Bytes = std::vector<uint8_t>;

inline Bytes Vlq(uint32_t v) {
    Bytes r{static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7) r.insert(r.begin(), static_cast<uint8_t>((v & 0x7F) | 0x80));
    return r;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes r;
    for (const Bytes& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

inline Bytes Be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

inline Bytes Chunk(const std::string& tag, const Bytes& body) {
    return Cat({Bytes(tag.begin(), tag.end()), Be32(static_cast<uint32_t>(body.size())), body});
}

inline Bytes Header(uint16_t format, uint16_t tracks, uint16_t ppqn) {
    return Chunk("MThd",
                 {static_cast<uint8_t>(format >> 8), static_cast<uint8_t>(format), static_cast<uint8_t>(tracks >> 8),
                  static_cast<uint8_t>(tracks), static_cast<uint8_t>(ppqn >> 8), static_cast<uint8_t>(ppqn)});
}

inline const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// A song file of the given tracks (each a track body).
inline Bytes Smf(uint16_t format, uint16_t declaredTracks, uint16_t ppqn, std::initializer_list<Bytes> bodies) {
    Bytes r = Header(format, declaredTracks, ppqn);
    for (const Bytes& b : bodies) {
        Bytes c = Chunk("MTrk", b);
        r.insert(r.end(), c.begin(), c.end());
    }
    return r;
}

// A song object with English messages, loaded from bytes.
inline std::unique_ptr<TGMidi2> Load(const Bytes& file, const std::string& name = "test.mid") {
    auto song = std::make_unique<TGMidi2>();
    song->ApplyLanguage(2000);
    song->LoadFromBytes(file.data(), file.size(), name);
    return song;
}

// A loaded song holding exactly these records (deltas), for tests of the list tools.
inline std::unique_ptr<TGMidi2> SongOf(std::vector<TEventTab> events, uint16_t ppqn = 480) {
    auto song = std::make_unique<TGMidi2>();
    song->ApplyLanguage(2000);
    song->Log.assign(1, std::string(38, '-'));  // as after a load: no start-up lines
    song->Events = std::move(events);
    song->Ppqn = ppqn;
    song->Format = 1;
    song->TrackCount = 1;
    song->Loaded = true;
    return song;
}

inline std::vector<std::vector<int32_t>> Rows(const std::vector<TEventTab>& events) {
    std::vector<std::vector<int32_t>> r;
    for (const TEventTab& e : events) r.emplace_back(e.begin(), e.end());
    return r;
}

}  // namespace sonaro::test
