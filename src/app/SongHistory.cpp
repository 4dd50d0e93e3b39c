// The history keeps states, not diffs: a state names the chunks its records
// were cut into, and the chunk store holds each distinct chunk once. Chunk
// boundaries follow the records' content, so an insert or a delete moves only
// the boundaries next to it and the rest of the song keeps its chunks.
//
// Every state and chunk belongs to the edit thread: reference counts are plain
// integers.
#include "SongHistory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <unordered_map>

namespace sonaro {

namespace {

// A chunk ends after a record whose boundary hash has its top six bits set
// (one record in 64 on average), never before kMinRecords records and always
// at kMaxRecords. The minimum keeps runs of equal records (a boundary record
// repeated) from cutting the song into chunks of one record.
constexpr std::size_t kMinRecords = 8;
constexpr std::size_t kMaxRecords = 512;

// The bytes a chunk costs beyond its content: its head, the allocator's own
// head and its entry in the store's index.
constexpr std::size_t kChunkOverhead = 48;

// Values are stored as zigzag variable-length integers of value - 64, so that
// the usual 0..127 of deltas and data bytes take one byte and negative values
// stay short.
constexpr uint32_t kBias = 64;

inline uint32_t Zig(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v) - kBias;
    return (u << 1) ^ (0u - (u >> 31));
}
inline int32_t Unzig(uint32_t z) {
    return static_cast<int32_t>(((z >> 1) ^ (0u - (z & 1u))) + kBias);
}

inline uint8_t* PutVar(uint8_t* p, uint32_t v) {
    while (v >= 0x80) {
        *p++ = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<uint8_t>(v);
    return p;
}
inline uint32_t GetVar(const uint8_t*& p) {
    uint32_t v = *p++;
    if (v < 0x80) return v;
    v &= 0x7F;
    for (int shift = 7;; shift += 7) {
        const uint32_t b = *p++;
        v |= (b & 0x7F) << shift;
        if (b < 0x80) return v;
    }
}

// The most bytes one record of n elements can take.
inline std::size_t MaxRecordBytes(std::size_t n) {
    return 5 + 5 * n;
}

// One record: element count, biased delta, code XOR the previous record's
// code (most neighbours share a code or differ in the channel), then the
// biased data. `prevCode` starts at 0 in every chunk so a chunk decodes alone.
inline uint8_t* EncodeRecord(uint8_t* p, const TEventTab& e, uint32_t& prevCode) {
    const std::size_t n = e.size();
    const int32_t* v = e.data();
    p = PutVar(p, static_cast<uint32_t>(n));
    if (n == 0) return p;
    p = PutVar(p, Zig(v[0]));
    if (n == 1) return p;
    const uint32_t code = static_cast<uint32_t>(v[1]);
    p = PutVar(p, code ^ prevCode);
    prevCode = code;
    for (std::size_t i = 2; i < n; ++i) p = PutVar(p, Zig(v[i]));
    return p;
}
inline void DecodeRecord(const uint8_t*& p, TEventTab& e, uint32_t& prevCode) {
    const uint32_t n = GetVar(p);
    e.clear();
    e.resize(n);
    if (n == 0) return;
    int32_t* v = e.data();
    v[0] = Unzig(GetVar(p));
    if (n == 1) return;
    prevCode ^= GetVar(p);
    v[1] = static_cast<int32_t>(prevCode);
    for (uint32_t i = 2; i < n; ++i) v[i] = Unzig(GetVar(p));
}

// Chooses where chunks end; seen only through its top bits.
inline bool EndsChunk(const TEventTab& e) {
    uint64_t h = (e.size() + 1) * 0x9E3779B97F4A7C15ull;
    for (int32_t v : e) h = (h ^ static_cast<uint32_t>(v)) * 0xBF58476D1CE4E5B9ull;
    return (h >> 58) == 63;
}

__extension__ typedef unsigned __int128 TU128;
inline uint64_t Mix(uint64_t a, uint64_t b) {
    const TU128 r = static_cast<TU128>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// A 64-bit hash of a chunk's bytes (multiply-fold over 16 bytes a step). Equal
// hashes are always confirmed byte by byte, so its only job is to spread.
uint64_t HashBytes(const uint8_t* p, std::size_t n) {
    constexpr uint64_t k0 = 0xA0761D6478BD642Full, k1 = 0xE7037ED1A0B428DBull, k2 = 0x8EBC6AF09C88C6E3ull;
    uint64_t h = Mix(n ^ k0, k1);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) h = Mix(Load64(p + i) ^ k1, Load64(p + i + 8) ^ h ^ k2);
    uint8_t tail[16] = {};
    if (n > i) std::memcpy(tail, p + i, n - i);
    h = Mix(Load64(tail) ^ k1 ^ (n - i), Load64(tail + 8) ^ h ^ k2);
    return Mix(h ^ k0, n ^ k1);
}

// One distinct run of records (or one style chunk), held once by the store
// however many states name it; the bytes follow the head.
struct TChunk {
    uint64_t hash;
    TChunk* next;  // the next chunk of the same hash
    uint32_t refs;
    uint32_t records;
    uint32_t size;
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};

bool SameChunk(const TChunk* a, const TChunk* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->size == b->size && a->records == b->records && std::memcmp(a->Bytes(), b->Bytes(), a->size) == 0;
}

}  // namespace

// The chunks themselves. States hold it alive, so a state captured by the
// editor may outlive the history that made it.
class TChunkPool {
public:
    TChunkPool() = default;
    TChunkPool(const TChunkPool&) = delete;
    TChunkPool& operator=(const TChunkPool&) = delete;
    ~TChunkPool() {
        for (auto& [hash, head] : index_)
            while (head) {
                TChunk* c = head;
                head = c->next;
                ::operator delete(c);
            }
    }

    // The stored chunk holding these bytes, made when there is none; one
    // reference more either way.
    TChunk* Intern(const uint8_t* bytes, std::size_t size, uint32_t records) {
        const uint64_t hash = HashBytes(bytes, size) & hashMask;
        TChunk*& head = index_.try_emplace(hash, nullptr).first->second;
        for (TChunk* c = head; c; c = c->next)
            if (c->size == size && c->records == records && std::memcmp(c->Bytes(), bytes, size) == 0) {
                ++c->refs;
                return c;
            }
        auto* c = static_cast<TChunk*>(::operator new(sizeof(TChunk) + size));
        c->hash = hash;
        c->next = head;
        c->refs = 1;
        c->records = records;
        c->size = static_cast<uint32_t>(size);
        if (size) std::memcpy(c->Bytes(), bytes, size);
        head = c;
        bytes_ += sizeof(TChunk) + size + kChunkOverhead;
        return c;
    }

    void Release(TChunk* c) {
        if (--c->refs != 0) return;
        auto it = index_.find(c->hash);
        TChunk** link = &it->second;
        while (*link != c) link = &(*link)->next;
        *link = c->next;
        if (!it->second) index_.erase(it);
        bytes_ -= sizeof(TChunk) + c->size + kChunkOverhead;
        ::operator delete(c);
    }

    std::size_t Bytes() const { return bytes_ + index_.bucket_count() * sizeof(void*); }

    // Only the tests narrow it, to make distinct chunks share a hash.
    uint64_t hashMask = ~uint64_t{0};

private:
    std::unordered_map<uint64_t, TChunk*> index_;
    std::size_t bytes_ = 0;
};

class TChunkStore {
public:
    std::shared_ptr<TChunkPool> pool = std::make_shared<TChunkPool>();
    std::vector<uint8_t> scratch;  // the chunk being cut, reused by every capture
};

struct TSongState {
    explicit TSongState(std::shared_ptr<TChunkPool> p) : pool(std::move(p)) {}
    TSongState(const TSongState&) = delete;
    TSongState& operator=(const TSongState&) = delete;
    ~TSongState() {
        for (TChunk* c : chunks) pool->Release(c);
        for (TChunk* c : style)
            if (c) pool->Release(c);
    }

    std::shared_ptr<TChunkPool> pool;
    std::vector<TChunk*> chunks;  // the records, in order
    std::size_t records = 0;
    std::array<TChunk*, 3> style{};  // CASM, OTSc, FNRc; null when empty
    int64_t headerLength = -1;
    uint16_t format = 0, trackCount = 0, ppqn = 0;
    bool styleData = false, loaded = false;

    std::size_t Bytes() const { return sizeof(*this) + chunks.capacity() * sizeof(TChunk*); }

    bool SameAs(const TSongState& o) const {
        if (records != o.records || chunks.size() != o.chunks.size() || headerLength != o.headerLength ||
            format != o.format || trackCount != o.trackCount || ppqn != o.ppqn || styleData != o.styleData ||
            loaded != o.loaded)
            return false;
        for (std::size_t i = 0; i < style.size(); ++i)
            if (!SameChunk(style[i], o.style[i])) return false;
        for (std::size_t i = 0; i < chunks.size(); ++i)
            if (!SameChunk(chunks[i], o.chunks[i])) return false;
        return true;
    }

    void RestoreInto(TRdzen& song) const {
        std::vector<TEventTab>& ev = song.Events;
        // Records already in the list are written over: most keep their storage.
        ev.resize(records);
        std::size_t i = 0;
        for (const TChunk* c : chunks) {
            const uint8_t* p = c->Bytes();
            uint32_t prevCode = 0;
            for (uint32_t k = 0; k < c->records; ++k) DecodeRecord(p, ev[i++], prevCode);
        }
        TDaneMidi* fields[] = {&song.CasmChunk, &song.OtscChunk, &song.FnrcChunk};
        for (std::size_t k = 0; k < style.size(); ++k) {
            if (style[k])
                fields[k]->assign(style[k]->Bytes(), style[k]->Bytes() + style[k]->size);
            else
                fields[k]->clear();
        }
        song.HeaderLength = headerLength;
        song.Format = format;
        song.TrackCount = trackCount;
        song.Ppqn = ppqn;
        song.StyleData = styleData;
        song.Loaded = loaded;
    }
};

struct TSongHistory::TStep {
    std::string label;
    std::shared_ptr<const TSongState> before, after;
};

TSongHistory::TSongHistory(std::size_t maxSteps, std::size_t maxBytes)
    : maxSteps_(std::max<std::size_t>(maxSteps, 1)), maxBytes_(maxBytes), store_(std::make_unique<TChunkStore>()) {}

TSongHistory::~TSongHistory() = default;

std::shared_ptr<const TSongState> TSongHistory::Capture(const TRdzen& song) {
    TChunkPool& pool = *store_->pool;
    auto state = std::make_shared<TSongState>(store_->pool);
    const std::vector<TEventTab>& ev = song.Events;
    state->records = ev.size();
    state->chunks.reserve(ev.size() / 32 + 1);

    std::vector<uint8_t>& buf = store_->scratch;
    if (buf.size() < 4096) buf.resize(4096);
    std::size_t used = 0;
    uint32_t prevCode = 0, count = 0;
    for (std::size_t i = 0; i < ev.size(); ++i) {
        const TEventTab& e = ev[i];
        const std::size_t need = MaxRecordBytes(e.size());
        if (buf.size() - used < need) buf.resize(std::max(buf.size() * 2, used + need));
        used = static_cast<std::size_t>(EncodeRecord(buf.data() + used, e, prevCode) - buf.data());
        ++count;
        if ((count >= kMinRecords && EndsChunk(e)) || count == kMaxRecords || i + 1 == ev.size()) {
            state->chunks.push_back(pool.Intern(buf.data(), used, count));
            used = 0;
            count = 0;
            prevCode = 0;
        }
    }
    state->chunks.shrink_to_fit();

    const TDaneMidi* fields[] = {&song.CasmChunk, &song.OtscChunk, &song.FnrcChunk};
    for (std::size_t k = 0; k < state->style.size(); ++k)
        if (!fields[k]->empty()) state->style[k] = pool.Intern(fields[k]->data(), fields[k]->size(), 0);
    state->headerLength = song.HeaderLength;
    state->format = song.Format;
    state->trackCount = song.TrackCount;
    state->ppqn = song.Ppqn;
    state->styleData = song.StyleData;
    state->loaded = song.Loaded;
    return state;
}

bool TSongHistory::Push(std::string label, std::shared_ptr<const TSongState> before, const TRdzen& song) {
    if (!before) return false;
    std::shared_ptr<const TSongState> after = Capture(song);
    if (after->SameAs(*before)) return false;
    steps_.resize(done_);
    // The usual case: this change starts where the last one ended; one state serves both.
    if (done_ > 0 && steps_[done_ - 1].after->SameAs(*before)) before = steps_[done_ - 1].after;
    steps_.push_back(TStep{std::move(label), std::move(before), std::move(after)});
    ++done_;
    Trim();
    return true;
}

void TSongHistory::Trim() {
    while (steps_.size() > 1 && (steps_.size() > maxSteps_ || MemoryBytes() > maxBytes_)) {
        steps_.erase(steps_.begin());
        if (done_ > 0) --done_;
    }
}

bool TSongHistory::CanUndo() const {
    return done_ > 0;
}
bool TSongHistory::CanRedo() const {
    return done_ < steps_.size();
}
std::string TSongHistory::UndoLabel() const {
    return CanUndo() ? steps_[done_ - 1].label : std::string();
}
std::string TSongHistory::RedoLabel() const {
    return CanRedo() ? steps_[done_].label : std::string();
}

bool TSongHistory::Undo(TRdzen& song) {
    if (!CanUndo()) return false;
    --done_;
    steps_[done_].before->RestoreInto(song);
    return true;
}

bool TSongHistory::Redo(TRdzen& song) {
    if (!CanRedo()) return false;
    steps_[done_].after->RestoreInto(song);
    ++done_;
    return true;
}

void TSongHistory::Clear() {
    steps_.clear();
    done_ = 0;
}

std::size_t TSongHistory::UndoSteps() const {
    return done_;
}
std::size_t TSongHistory::RedoSteps() const {
    return steps_.size() - done_;
}

std::size_t TSongHistory::MemoryBytes() const {
    std::size_t total = store_->pool->Bytes() + steps_.capacity() * sizeof(TStep);
    const TSongState* last = nullptr;
    for (const TStep& s : steps_) {
        if (s.before.get() != last) total += s.before->Bytes();
        if (s.after != s.before) total += s.after->Bytes();
        last = s.after.get();
        total += s.label.capacity();
    }
    return total;
}

void TSongHistory::SetChunkHashMaskForTests(uint64_t mask) {
    store_->pool->hashMask = mask;
}

}  // namespace sonaro
