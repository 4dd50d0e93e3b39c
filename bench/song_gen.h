// Generated songs for the benchmarks: a format 1 Standard MIDI File of 16
// tracks shaped like a karaoke song (a conductor track, fifteen channel tracks
// with running status, one of them carrying the lyrics), with an exact number
// of events. The output depends only on the event count and the seed: the
// generator uses the raw engine output, never a library distribution.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sonaro::bench {

// Fewer events can not give every track its name, program and mixer settings.
constexpr std::size_t kMinSongEvents = 64;
constexpr uint16_t kSongPpqn = 480;

class TrackWriter {
public:
    void Channel(uint32_t delta, int status, int d1, int d2 = -1) {
        Vlq(delta);
        if (status != running_) body_.push_back(static_cast<uint8_t>(status));
        running_ = status;
        body_.push_back(static_cast<uint8_t>(d1));
        if (d2 >= 0) body_.push_back(static_cast<uint8_t>(d2));
        ticks_ += delta;
    }
    void Meta(uint32_t delta, int type, const std::string& data) {
        Vlq(delta);
        body_.push_back(0xFF);
        body_.push_back(static_cast<uint8_t>(type));
        Vlq(static_cast<uint32_t>(data.size()));
        body_.insert(body_.end(), data.begin(), data.end());
        running_ = -1;  // meta events cancel running status
        ticks_ += delta;
    }
    void End(uint32_t delta) { Meta(delta, 0x2F, {}); }
    uint64_t Ticks() const { return ticks_; }
    const std::vector<uint8_t>& Body() const { return body_; }

private:
    void Vlq(uint32_t v) {
        uint8_t tmp[5];
        int k = 0;
        tmp[k++] = static_cast<uint8_t>(v & 0x7F);
        while ((v >>= 7) != 0) tmp[k++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
        while (k > 0) body_.push_back(tmp[--k]);
    }
    std::vector<uint8_t> body_;
    int running_ = -1;
    uint64_t ticks_ = 0;
};

// `quota` events on `channel`, all notes released by the end of the track.
inline TrackWriter ChannelTrack(std::mt19937& rng, int channel, std::size_t quota, bool lyrics) {
    static const char* const kSyllables[] = {"la ", "na", "hey ", "oh", "\rmy ", "love ", "to", "night\n"};
    TrackWriter w;
    const int on = 0x90 | channel;
    w.Meta(0, 0x03, "Track " + std::to_string(channel + 1));
    w.Channel(0, 0xC0 | channel, static_cast<int>(rng() % 128));
    w.Channel(0, 0xB0 | channel, 7, 100);
    w.Channel(0, 0xB0 | channel, 10, static_cast<int>(rng() % 128));
    std::size_t rem = quota - 4;
    std::vector<int> held;
    const int low = channel == 9 ? 35 : 36 + channel * 2;
    while (rem > 0) {
        // Every third step is a chord tone or a release at the same tick.
        uint32_t delta = rng() % 3 == 0 ? 0 : 60u * (1 + rng() % 4);
        const uint32_t roll = rng() % 1000;
        const std::size_t spare = rem - held.size();  // events left beyond the pending releases
        if (spare == 0 || held.size() >= 6 || (!held.empty() && roll < 450)) {
            std::size_t k = rng() % held.size();
            w.Channel(delta, on, held[k], 0);  // note off as velocity 0 keeps running status
            held[k] = held.back();
            held.pop_back();
        } else if (roll >= 450 && roll < 480) {
            static const int kControllers[] = {1, 7, 11, 64, 91};
            w.Channel(delta, 0xB0 | channel, kControllers[rng() % 5], static_cast<int>(rng() % 128));
        } else if (roll >= 480 && roll < 500) {
            uint32_t bend = rng() % 16384;
            w.Channel(delta, 0xE0 | channel, static_cast<int>(bend & 0x7F), static_cast<int>(bend >> 7));
        } else if (roll >= 500 && roll < 502) {
            w.Channel(delta, 0xC0 | channel, static_cast<int>(rng() % 128));
        } else if (roll >= 502 && roll < 504) {
            w.Meta(delta, 0x01, "cue " + std::to_string(rng() % 100));
        } else if (spare >= 2) {
            if (lyrics && spare >= 3 && rng() % 2 == 0) {
                w.Meta(delta, 0x05, kSyllables[rng() % 8]);
                delta = 0;
                --rem;
            }
            int key = low + static_cast<int>(rng() % 36);
            w.Channel(delta, on, key, 40 + static_cast<int>(rng() % 88));
            held.push_back(key);
        } else {
            // One event left beyond the releases: a controller fills it.
            w.Channel(delta, 0xB0 | channel, 1, static_cast<int>(rng() % 128));
        }
        --rem;
    }
    return w;
}

inline std::vector<uint8_t> GenerateSong(std::size_t events, uint32_t seed = 20240613u) {
    events = std::max(events, kMinSongEvents);
    std::mt19937 rng(seed);
    const std::size_t conductor = std::max<std::size_t>(4, events / 100);
    const std::size_t perTrack = (events - conductor) / 15, extra = (events - conductor) % 15;
    std::vector<TrackWriter> tracks(1);
    uint64_t length = 0;
    for (int t = 0; t < 15; ++t) {
        std::size_t quota = perTrack + (static_cast<std::size_t>(t) < extra ? 1 : 0);
        tracks.push_back(ChannelTrack(rng, t, quota, t == 0));
        length = std::max(length, tracks.back().Ticks());
    }
    // Tempo changes and markers spread over the length of the channel tracks.
    TrackWriter& c = tracks[0];
    c.Meta(0, 0x03, "Generated song");
    c.Meta(0, 0x58, std::string("\x04\x02\x18\x08", 4));
    c.Meta(0, 0x51, std::string("\x07\xA1\x20", 3));
    const std::size_t spread = conductor - 3;
    const uint32_t gap = static_cast<uint32_t>(std::max<uint64_t>(1, length / spread));
    for (std::size_t i = 0; i < spread; ++i) {
        if (i % 2 == 0) {
            c.Meta(gap, 0x06, "Part " + std::to_string(i / 2 + 1));
        } else {
            uint32_t us = 400000 + rng() % 300000;
            c.Meta(gap, 0x51,
                   std::string{static_cast<char>(us >> 16), static_cast<char>(us >> 8), static_cast<char>(us)});
        }
    }
    for (auto& t : tracks) t.End(0);

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 16, kSongPpqn >> 8, kSongPpqn & 0xFF};
    for (const auto& t : tracks) {
        const auto& b = t.Body();
        const uint32_t n = static_cast<uint32_t>(b.size());
        const uint8_t head[] = {'M',
                                'T',
                                'r',
                                'k',
                                static_cast<uint8_t>(n >> 24),
                                static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 8),
                                static_cast<uint8_t>(n)};
        file.insert(file.end(), head, head + 8);
        file.insert(file.end(), b.begin(), b.end());
    }
    return file;
}

}  // namespace sonaro::bench
