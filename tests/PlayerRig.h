// A player on a hand-moved clock with a recording output, for the engine tests.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PlayerForm.h"
#include "SmfBytes.h"

namespace sonaro::test {

// "90 3C 64" for the bytes of a message.
inline std::string Hex(const std::vector<uint8_t>& b) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
        s += buf;
    }
    return s;
}
inline std::string Msg(int status, int d1) {
    return Hex({uint8_t(status), uint8_t(d1)});
}
inline std::string Msg(int status, int d1, int d2) {
    return Hex({uint8_t(status), uint8_t(d1), uint8_t(d2)});
}

// Controller `cc` with value 0 on the sixteen channels.
inline std::vector<std::string> AllChannels(int cc) {
    std::vector<std::string> r;
    for (int ch = 0; ch < 16; ++ch) r.push_back(Msg(0xB0 | ch, cc, 0));
    return r;
}
// What every (re)start sends first: hold 1 off, sostenuto off, all notes off.
inline std::vector<std::string> Silence() {
    std::vector<std::string> r;
    for (int cc : {64, 66, 123})
        for (const std::string& m : AllChannels(cc)) r.push_back(m);
    return r;
}
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}

// Records with absolute ticks in [0] become a song: deltas, then End of Track.
inline std::unique_ptr<TGMidi2> SongAt(std::vector<TEventTab> records, uint16_t ppqn = 480) {
    std::stable_sort(records.begin(), records.end(),
                     [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; });
    int32_t prev = 0;
    for (TEventTab& e : records) {
        int32_t at = e[0];
        e[0] = at - prev;
        prev = at;
    }
    records.push_back({0, kEndOfTrack, 0});
    return SongOf(std::move(records), ppqn);
}

inline TEventTab Tempo(int32_t at, int32_t micros) {
    return {at, kMetaTempo, 3, (micros >> 16) & 0xFF, (micros >> 8) & 0xFF, micros & 0xFF};
}
inline TEventTab Meter(int32_t at, int32_t num, int32_t power) {
    return {at, kMetaTimeSig, 4, num, power, 24, 8};
}
inline TEventTab Lyric(int32_t at, char c) {
    return {at, kMetaLyric, 1, c};
}

struct TNotice {
    double Time;
    int Code;
    int32_t Param;
    bool operator==(const TNotice& o) const { return Code == o.Code && Param == o.Param; }
};

class PlayerRig {
public:
    explicit PlayerRig(std::unique_ptr<TGMidi2> s) : song(std::move(s)), player(*song, clock, queue) {
        auto rec = std::make_unique<TRecordingSink>(&clock);
        sink = rec.get();
        player.SetOutput(std::move(rec));
        player.ShowMessage = [this](const std::string& m) { shown.push_back(m); };
    }

    void Command(int code, int32_t param = 0) {
        player.HandleCommand(code, param);
        Drain();
    }
    // Hands posted commands back to the player, as the window's message loop does.
    void Drain() {
        TPlayerMessage m;
        while (queue.Pop(m)) {
            if (m.Msg == PlayerCommand)
                player.HandleCommand(m.Code, m.Param);
            else
                notices.push_back({clock.Now(), m.Code, m.Param});
        }
    }
    // Moves the clock in steps of 1 ms up to `t`, ticking at each step.
    void RunUntil(double t) {
        while (clock.Now() < t) {
            clock.Set(clock.Now() + 1);
            clock.Tick();
            Drain();
        }
    }
    // Runs until the player stops; false if it still plays after `limit` ms.
    bool RunToStop(double limit = 60000) {
        const double end = clock.Now() + limit;
        while (player.PlayState() != 0 && clock.Now() < end) RunUntil(clock.Now() + 1);
        return player.PlayState() == 0;
    }

    // Messages sent so far, in order, and the times they were sent at.
    std::vector<std::string> Sent() {
        Collect();
        std::vector<std::string> r;
        for (const auto& e : sent) r.push_back(Hex(e.Bytes));
        return r;
    }
    std::vector<TRecordingSink::Entry>& Entries() {
        Collect();
        return sent;
    }
    // Song time (ms since the time base) at which message `hex` was sent, the
    // n-th time it was; -1 when it never was.
    double SentAt(const std::string& hex, int n = 0) {
        for (const auto& e : Entries())
            if (Hex(e.Bytes) == hex && n-- == 0) return e.Time - player.TimeBase();
        return -1;
    }
    std::vector<TNotice> Notices(int code) const {
        std::vector<TNotice> r;
        for (const TNotice& n : notices)
            if (n.Code == code) r.push_back(n);
        return r;
    }
    void Forget() {
        Collect();
        sent.clear();
        notices.clear();
    }

    std::unique_ptr<TGMidi2> song;
    TManualClock clock;
    TMessageQueue queue;
    TPlayerHiden player;
    TRecordingSink* sink;
    std::vector<TNotice> notices;
    std::vector<std::string> shown;

private:
    void Collect() {
        for (auto& e : sink->Take()) sent.push_back(std::move(e));
    }
    std::vector<TRecordingSink::Entry> sent;
};

}  // namespace sonaro::test
