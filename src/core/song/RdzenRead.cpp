// Reading Standard MIDI Files and style files into the one event list.
#include <algorithm>
#include <cstring>
#include <new>

#include "FileIO.h"
#include "RdzenClass.h"

namespace sonaro {

namespace {

// Room behind a read list for the records the first edits insert, so that the
// first insertion does not move a big list into new memory.
std::size_t EditRoom(std::size_t records) {
    return records + records / 64 + 4096;
}

// Files beyond this size are no songs; refusing them keeps memory bounded.
constexpr std::uintmax_t kMaxFileSize = 256u * 1024u * 1024u;

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
bool Tag(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

int TrackMessagePos(int code) {
    switch (code) {
        case kTrackDataAfterEnd:
            return kMsgEndOfTrackEarly;
        case kTrackEndNotEmpty:
            return kMsgEndOfTrackUntypical;
        case kTrackNoEnd:
            return kMsgEndOfTrackMissing;
        case kTrackBadData:
            return kMsgTrackUnknownData;
        default:
            return -1;
    }
}

}  // namespace

void TRdzen::LoadFromFile(const std::string& path) {
    AssertNotPlaying(*this);
    std::vector<uint8_t> bytes;
    IoResult r;
    try {
        r = ReadWholeFile(path, bytes, kMaxFileSize);
    } catch (const std::bad_alloc&) {
        r = IoResult::TooLarge;
    }
    if (r != IoResult::Ok) {
        Reset();
        FileName = FileNamePart(path);
        AddLog(Message(r == IoResult::TooLarge ? kMsgIncompatibleFile : kMsgNoAccess));
        return;
    }
    LoadImage(std::move(bytes), FileNamePart(path));
}

void TRdzen::LoadFromBytes(const uint8_t* data, std::size_t size, const std::string& name) {
    LoadImage(std::vector<uint8_t>(data, data + size), name);
}

// The file's bytes become FileImage in place: the header and the style chunks
// are squeezed out, so a big file is never copied.
void TRdzen::LoadImage(std::vector<uint8_t>&& bytes, const std::string& name) {
    Reset();
    FileName = name;
    const uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::string m = Message(kMsgOpenUnknownError);
    bool trackFound = false;
    do {
        if (size < 4 || !Tag(data, "MThd")) {
            m = Message(kMsgIncompatibleFile);
            break;
        }
        if (size < 8) {
            m = Message(kMsgFileCorrupted);
            break;
        }
        HeaderLength = Be32(data + 4);
        // The header fields need 14 bytes whatever length the header declares.
        if (static_cast<uint64_t>(size) <= 8u + static_cast<uint64_t>(HeaderLength) || size < 14) {
            m = Message(kMsgFileCorrupted);
            break;
        }
        Format = Be16(data + 8);
        TrackCount = Be16(data + 10);
        Ppqn = Be16(data + 12);
        if (Format >= 2) {
            m = Message(kMsgUnsupportedFormat);
            break;
        }
        std::size_t start = 8 + static_cast<std::size_t>(std::max<int64_t>(HeaderLength, 6));
        const uint8_t* img = data + start;
        std::size_t len = size - start;
        m = Message(kMsgNoMidiTrack);
        if (len <= 8) break;

        // Chunk scan. Style chunks are cut out of the image; since the scan only
        // moves forward, the image is built by moving the ranges between them
        // down to where the image so far ends (never ahead of the scan).
        uint8_t* out = bytes.data();
        std::size_t w = 0;
        auto keep = [&](std::size_t from, std::size_t to) {
            if (to > from) std::memmove(out + w, img + from, to - from);
            w += to - from;
        };
        std::size_t copyFrom = 0;
        uint64_t q = 0;
        while (q + 9 < len) {
            const uint8_t* p = img + q;
            if (Tag(p, "MTrk")) {
                q += 8 + static_cast<uint64_t>(Be32(p + 4));
                m = Message(kMsgMidiOpened) + FileName;
                trackFound = true;
            } else if (Tag(p, "CASM") || Tag(p, "OTSc") || Tag(p, "FNRc")) {
                TDaneMidi& field = Tag(p, "CASM") ? CasmChunk : Tag(p, "OTSc") ? OtscChunk : FnrcChunk;
                uint64_t n = Be32(p + 4);
                uint64_t avail = std::min<uint64_t>(n, len - (q + 8));
                if (avail == n) {
                    field.assign(p + 8, p + 8 + n);
                    keep(copyFrom, static_cast<std::size_t>(q));
                    q += 8 + n;
                    copyFrom = static_cast<std::size_t>(q);
                    if (&field == &CasmChunk) {
                        m = Message(kMsgStyleOpened) + FileName;
                        StyleData = true;
                    }
                } else {
                    field.clear();
                    q += 8;
                }
            } else {
                ++q;
            }
        }
        keep(copyFrom, len);
        bytes.resize(w);
        FileImage = std::move(bytes);
    } while (false);

    AddLog(m);
    if (trackFound) ParseTracks();
}

void TRdzen::ParseTracks() {
    AssertNotPlaying(*this);
    try {
        ParseTrackList();
    } catch (const std::bad_alloc&) {
        // Only a hostile file gets here: leave an empty song with a message.
        Events.clear();
        TextOrigins.clear();
        WorkBuffer.clear();
        Loaded = false;
        AddLog(Message(kMsgFileCorrupted));
    }
}

void TRdzen::ParseTrackList() {
    Events.clear();
    ReadLoss.clear();
    TextOrigins.clear();
    std::string t;
    int good = 0;
    const uint8_t* img = FileImage.data();
    const std::size_t len = FileImage.size();
    // Every track's records go into one array; runs[k] is where track k starts.
    std::vector<TEventTab> all;
    all.reserve(len / 3 + 1);
    HugePageHint(all.data(), all.capacity() * sizeof(TEventTab));
    std::vector<std::size_t> runs;
    std::vector<uint32_t> runTrack;  // the track chunk of each run
    std::size_t lastStart = 0, lastSize = 0;
    bool scanned = false;
    // Tracks whose events were not all read; chunks found.
    int lost = 0;
    uint32_t chunks = 0;
    std::size_t p = 0;
    while (p + 8 < len) {
        if (!Tag(img + p, "MTrk")) {
            ++p;
            continue;
        }
        uint64_t n = Be32(img + p + 4);
        p += 8;
        ++chunks;
        std::size_t avail = static_cast<std::size_t>(std::min<uint64_t>(n, len - p));
        lastStart = p;
        lastSize = avail;
        scanned = true;
        if (avail < n || n <= 3) {
            t += Message(kMsgTrackCorrupted) + "\r\n";
            // A chunk of three bytes or less holds no event to lose.
            if (avail < n) ++lost;
            continue;
        }
        p += avail;
        const std::size_t before = all.size();
        int code = ParseTrackInto(img + lastStart, avail, all);
        if (all.size() > before) {
            runs.push_back(before);
            runTrack.push_back(chunks - 1);
        }
        // A missing or untypical End of Track costs no event.
        if (code == kTrackBadData || code == kTrackDataAfterEnd) ++lost;
        int pos = TrackMessagePos(code);
        if (pos >= 0)
            t += Message(pos) + "\r\n";
        else
            ++good;
    }
    // A file cut at a chunk's end reads cleanly but holds fewer tracks.
    if (chunks < TrackCount) ++lost;
    TDaneMidi last;
    if (scanned) last.assign(img + lastStart, img + lastStart + lastSize);
    FileImage = std::move(last);
    WorkBuffer.clear();

    // Merging the tracks one after another into the list puts, at one tick, the
    // records of a later track before those of an earlier one, and keeps each
    // track's own order. A tournament over the tracks gives the same order in
    // one pass instead of one pass per track.
    if (runs.size() > 1) {
        const std::size_t k = runs.size();
        std::vector<std::size_t> head(runs), end(k);
        for (std::size_t r = 0; r < k; ++r) end[r] = r + 1 < k ? runs[r + 1] : all.size();
        std::size_t leaves = 1;
        while (leaves < k) leaves <<= 1;
        // The tick of each track's next record; exhausted tracks never win.
        std::vector<int64_t> next(leaves, INT64_MAX);
        for (std::size_t r = 0; r < k; ++r) next[r] = all[head[r]][0];
        auto first = [&](std::size_t a, std::size_t b) {
            return next[a] != next[b] ? (next[a] < next[b] ? a : b) : std::max(a, b);  // the later track wins a tie
        };
        std::vector<std::size_t> tree(2 * leaves);
        for (std::size_t r = 0; r < leaves; ++r) tree[leaves + r] = r;
        for (std::size_t i = leaves - 1; i >= 1; --i) tree[i] = first(tree[2 * i], tree[2 * i + 1]);
        std::vector<TEventTab> merged;
        merged.reserve(EditRoom(all.size() + 1));
        HugePageHint(merged.data(), merged.capacity() * sizeof(TEventTab));
        for (std::size_t n = all.size(); n > 0; --n) {
            const std::size_t w = tree[1];
            merged.push_back(std::move(all[head[w]++]));
            if (merged.back().Code() == kMetaText)
                TextOrigins.push_back({static_cast<uint32_t>(merged.size() - 1), runTrack[w]});
            next[w] = head[w] < end[w] ? all[head[w]][0] : INT64_MAX;
            for (std::size_t i = (leaves + w) / 2; i >= 1; i /= 2) tree[i] = first(tree[2 * i], tree[2 * i + 1]);
        }
        all = std::move(merged);
    } else if (!runs.empty()) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].Code() == kMetaText) TextOrigins.push_back({static_cast<uint32_t>(i), runTrack[0]});
    }
    // Absolute ticks become deltas; the End of Track follows the last record.
    int32_t prev = 0;
    for (TEventTab& e : all) {
        int32_t tick = e[0];
        e[0] = tick - prev;
        prev = tick;
    }
    all.emplace_back(0, kEndOfTrack, 0);
    if (all.capacity() < EditRoom(all.size())) all.reserve(EditRoom(all.size()));
    Events = std::move(all);

    if (TrackCount != good) AddLog(t + Message(kMsgTracksWithErrors));
    if (lost > 0) ReadLoss = t + Message(kMsgTracksWithErrors);
    Loaded = true;
}

int TRdzen::ParseTrack(const TDaneMidi& body, std::vector<TEventTab>& records) const {
    return ParseTrack(body.data(), body.size(), records);
}

int TRdzen::ParseTrack(const uint8_t* b, std::size_t n, std::vector<TEventTab>& out) const {
    out.clear();
    out.reserve(n / 4 + 1);
    return ParseTrackInto(b, n, out);
}

// Appends the records of one track body to `out`; a track with bad data adds none.
int TRdzen::ParseTrackInto(const uint8_t* b, std::size_t n, std::vector<TEventTab>& out) const {
    const std::size_t first = out.size();
    if (n == 0) return kTrackNoEnd;
    const std::size_t h = n - 1;
    std::size_t p = 0;
    int64_t time = 0;
    int running = -1;
    int code = kTrackNoEnd;
    auto byteAt = [&](std::size_t i) -> uint32_t { return i < n ? b[i] : 0u; };
    // Variable-length quantity; keeps the low 28 bits of a longer one.
    auto vlq = [&]() -> uint32_t {
        uint32_t v = byteAt(p) & 0x7F;
        while ((byteAt(p) & 0x80) && p < h) {
            ++p;
            v = ((v << 7) | (byteAt(p) & 0x7F)) & 0x0FFFFFFFu;
        }
        ++p;
        return v;
    };
    auto appendData = [&](int32_t eventCode, uint32_t len) {
        std::size_t remain = p <= h ? h - p + 1 : 0;
        std::size_t count = std::min<std::size_t>(len, remain);
        TEventTab e(count + 3);
        e[0] = static_cast<int32_t>(time);
        e[1] = eventCode;
        e[2] = static_cast<int32_t>(count);
        for (std::size_t k = 0; k < count; ++k) e[3 + k] = b[p + k];
        out.push_back(std::move(e));
        p += count;
    };

    while (p < h) {
        // Ticks are held at the largest value a delta can carry, so that the
        // merged song can always be written again.
        time = std::min<int64_t>(time + vlq(), kMaxDelta);
        if (p > h) break;  // the body ends inside a delta: no End of Track
        int s = b[p];
        if (s < 0x80)
            s = running;
        else
            ++p;
        if (s < 0 || (s >= 0xF1 && s <= 0xFE)) {
            out.resize(first);
            return kTrackBadData;
        }
        const int32_t t32 = static_cast<int32_t>(time);
        if (s < 0xF0) {
            int dataBytes = (s >= 0xC0 && s <= 0xDF) ? 1 : 2;
            if (p + static_cast<std::size_t>(dataBytes) - 1 > h) {
                // A message cut off by the end of the track: as bad as an unknown byte.
                out.resize(first);
                return kTrackBadData;
            }
            running = s;
            if (s <= 0x8F)
                out.emplace_back(t32, s + 0x10, static_cast<int32_t>(b[p] & 0x7F), 0);
            else if (dataBytes == 2)
                out.emplace_back(t32, s, static_cast<int32_t>(b[p] & 0x7F), static_cast<int32_t>(b[p + 1] & 0x7F));
            else
                out.emplace_back(t32, s, static_cast<int32_t>(b[p] & 0x7F));
            p += static_cast<std::size_t>(dataBytes);
        } else if (s == 0xF0) {
            uint32_t len = vlq();
            appendData(kSysEx, len);
        } else {  // 0xFF
            if (p > h) {
                out.resize(first);
                return kTrackBadData;
            }
            if (b[p] == 0x2F) {
                code = kTrackGood;
                ++p;
                if (vlq() != 0) code = kTrackEndNotEmpty;
                if (p < h) code = kTrackDataAfterEnd;
                return code;
            }
            int type = b[p++];
            uint32_t len = vlq();
            appendData(kMetaBase + type, len);
        }
    }
    return code;
}

void TRdzen::MergeEvents(const std::vector<TEventTab>& records, int last, int offset) {
    AssertNotPlaying(*this);
    if (Events.empty() || last < 0 || records.empty()) return;
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(last) + 1, records.size());
    std::vector<TEventTab> fresh(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(count));
    for (TEventTab& e : fresh) {
        if (e.size() < 2) e.resize(2);
        // A record can not be placed before the start of the song.
        int64_t tick = static_cast<int64_t>(e[0]) + offset;
        e[0] = static_cast<int32_t>(std::clamp<int64_t>(tick, 0, INT32_MAX));
    }
    auto byTick = [](const TEventTab& a, const TEventTab& b) { return a[0] < b[0]; };
    if (!std::is_sorted(fresh.begin(), fresh.end(), byTick)) std::stable_sort(fresh.begin(), fresh.end(), byTick);
    MergeSorted(std::move(fresh));
}

// Merges records sorted by absolute tick into Events: each goes in front of the
// existing records of its tick; a record that ends up directly in front of the
// End of Track leaves the End of Track with delta 0.
void TRdzen::MergeSorted(std::vector<TEventTab>&& fresh) {
    if (fresh.empty() || Events.empty()) return;
    // Merged in place from the back, from the first record the new ones reach:
    // no second list, and the records before that point are not touched.
    const bool endMarker = Events.back().Code() == kEndOfTrack;
    TEventTab eot;
    if (endMarker) {
        eot = std::move(Events.back());
        Events.pop_back();
    }
    const std::size_t body = Events.size();
    std::size_t first = 0;
    int64_t before = 0, tick = 0;  // tick of the record before `first`; running tick
    while (first < body && tick + Events[first][0] < fresh.front()[0]) tick += Events[first++][0];
    before = tick;
    for (std::size_t i = first; i < body; ++i) {
        tick += Events[i][0];
        Events[i][0] = static_cast<int32_t>(std::min<int64_t>(tick, INT32_MAX));  // absolute for now
    }
    const int64_t endTick = tick + (endMarker ? eot.Delta() : 0);
    Events.resize(body + fresh.size());
    std::size_t w = Events.size(), j = fresh.size();
    std::size_t i = body;
    bool newLast = false;
    while (j > 0) {
        --w;
        // At one tick the new records stand in front of the old ones.
        if (i > first && Events[i - 1][0] >= fresh[j - 1][0]) {
            Events[w] = std::move(Events[--i]);
        } else {
            if (w + 1 == Events.size()) newLast = true;
            Events[w] = std::move(fresh[--j]);
        }
    }
    int64_t prev = before;
    for (std::size_t k = first; k < Events.size(); ++k) {
        int64_t t = Events[k][0];
        Events[k][0] = static_cast<int32_t>(std::min<int64_t>(t - prev, INT32_MAX));
        prev = t;
    }
    if (endMarker) {
        eot[0] = newLast ? 0 : static_cast<int32_t>(std::min<int64_t>(endTick - prev, INT32_MAX));
        Events.push_back(std::move(eot));
    }
}

}  // namespace sonaro
