// One event of the song: a small array of 32-bit integers.
//   [0] delta ticks (absolute ticks in arrays about to be merged), [1] code,
//   then one element per data byte; system exclusive and meta records carry
//   their byte count in [2].
// Channel messages and End of Track fit in four elements and are stored inline,
// so a typical song needs no allocation per event.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

namespace sonaro {

// Event codes.
constexpr int32_t kNoteOn = 0x90;
constexpr int32_t kPolyPressure = 0xA0;
constexpr int32_t kControl = 0xB0;
constexpr int32_t kProgram = 0xC0;
constexpr int32_t kChannelPressure = 0xD0;
constexpr int32_t kPitchBend = 0xE0;
constexpr int32_t kSysEx = 0xF0;
constexpr int32_t kMetaBase = 0xFF00;
constexpr int32_t kEndOfTrack = 0xFF2F;
constexpr int32_t kMetaText = 0xFF01;
constexpr int32_t kMetaLyric = 0xFF05;
constexpr int32_t kMetaMarker = 0xFF06;
constexpr int32_t kMetaTempo = 0xFF51;
constexpr int32_t kMetaTimeSig = 0xFF58;
constexpr int32_t kMetaSequencer = 0xFF7F;

// The largest delta a track can hold: a variable-length quantity of four bytes.
constexpr int32_t kMaxDelta = 0x0FFFFFFF;

class TEventTab {
public:
    using value_type = int32_t;
    using iterator = int32_t*;
    using const_iterator = const int32_t*;

    TEventTab() noexcept : size_(0), cap_(kInline) {}
    TEventTab(std::initializer_list<int32_t> v) : TEventTab() {
        reserve(v.size());
        std::copy(v.begin(), v.end(), data());
        size_ = static_cast<uint32_t>(v.size());
    }
    explicit TEventTab(std::size_t n, int32_t value = 0) : TEventTab() { resize(n, value); }
    // Channel messages, built without a loop: the reader makes millions of them.
    TEventTab(int32_t delta, int32_t code, int32_t d1) noexcept : size_(3), cap_(kInline) {
        inl_[0] = delta;
        inl_[1] = code;
        inl_[2] = d1;
        inl_[3] = 0;
    }
    TEventTab(int32_t delta, int32_t code, int32_t d1, int32_t d2) noexcept : size_(4), cap_(kInline) {
        inl_[0] = delta;
        inl_[1] = code;
        inl_[2] = d1;
        inl_[3] = d2;
    }
    TEventTab(const TEventTab& o) : TEventTab() {
        reserve(o.size_);
        std::memcpy(data(), o.data(), o.size_ * sizeof(int32_t));
        size_ = o.size_;
    }
    TEventTab(TEventTab&& o) noexcept : size_(o.size_), cap_(o.cap_) {
        if (o.cap_ > kInline) {
            heap_ = o.heap_;
            o.cap_ = kInline;
        } else {
            std::memcpy(inl_, o.inl_, sizeof inl_);
        }
        o.size_ = 0;
    }
    TEventTab& operator=(const TEventTab& o) {
        if (this != &o) {
            size_ = 0;
            reserve(o.size_);
            std::memcpy(data(), o.data(), o.size_ * sizeof(int32_t));
            size_ = o.size_;
        }
        return *this;
    }
    TEventTab& operator=(TEventTab&& o) noexcept {
        if (this != &o) {
            Free();
            size_ = o.size_;
            cap_ = o.cap_;
            if (o.cap_ > kInline) {
                heap_ = o.heap_;
                o.cap_ = kInline;
            } else {
                std::memcpy(inl_, o.inl_, sizeof inl_);
            }
            o.size_ = 0;
        }
        return *this;
    }
    ~TEventTab() { Free(); }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    int32_t* data() noexcept { return cap_ > kInline ? heap_ : inl_; }
    const int32_t* data() const noexcept { return cap_ > kInline ? heap_ : inl_; }
    int32_t& operator[](std::size_t i) noexcept { return data()[i]; }
    const int32_t& operator[](std::size_t i) const noexcept { return data()[i]; }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }

    // Element i, or `fallback` when the record is shorter.
    int32_t Get(std::size_t i, int32_t fallback = 0) const noexcept { return i < size_ ? data()[i] : fallback; }
    int32_t Delta() const noexcept { return Get(0); }
    int32_t Code() const noexcept { return Get(1, -1); }

    void reserve(std::size_t n) {
        if (n <= cap_) return;
        auto* p = new int32_t[n];
        std::memcpy(p, data(), size_ * sizeof(int32_t));
        Free();
        heap_ = p;
        cap_ = static_cast<uint32_t>(n);
    }
    void resize(std::size_t n, int32_t value = 0) {
        if (n > cap_) reserve(std::max<std::size_t>(n, cap_ * 2u));
        for (std::size_t i = size_; i < n; ++i) data()[i] = value;
        size_ = static_cast<uint32_t>(n);
    }
    void push_back(int32_t v) {
        if (size_ == cap_) reserve(cap_ * 2u);
        data()[size_++] = v;
    }
    void clear() noexcept { size_ = 0; }

    friend bool operator==(const TEventTab& a, const TEventTab& b) noexcept {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static constexpr uint32_t kInline = 4;
    void Free() noexcept {
        if (cap_ > kInline) delete[] heap_;
        cap_ = kInline;
    }
    union {
        int32_t inl_[kInline];
        int32_t* heap_;
    };
    uint32_t size_;
    uint32_t cap_;
};

// Element access shared with the player's timer thread. The timer reads the
// records while the window writes values inside them (never their size: the
// list's structure is fixed while a player holds the song), so both sides go
// through relaxed atomics; on aligned int32 these are plain loads and stores.
inline int32_t LoadRelaxed(const TEventTab& e, std::size_t i, int32_t fallback = 0) noexcept {
    if (i >= e.size()) return fallback;
    // Only loaded through: the element itself is never const.
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(e[i])).load(std::memory_order_relaxed);
}
inline void StoreRelaxed(TEventTab& e, std::size_t i, int32_t v) noexcept {
    std::atomic_ref<int32_t>(e[i]).store(v, std::memory_order_relaxed);
}
inline int32_t CodeRelaxed(const TEventTab& e) noexcept {
    return LoadRelaxed(e, 1, -1);
}

// Microseconds per quarter note from the three data bytes of a tempo record,
// most significant first.
constexpr int64_t TempoFromBytes(int32_t high, int32_t middle, int32_t low) noexcept {
    return int64_t{high & 0xFF} << 16 | int64_t{middle & 0xFF} << 8 | int64_t{low & 0xFF};
}

inline bool IsChannelCode(int32_t code) {
    return code >= 0x80 && code <= 0xEF;
}
inline bool IsMetaCode(int32_t code) {
    return code >= kMetaBase && code <= 0xFFFF;
}
inline bool IsNoteOn(const TEventTab& e) {
    return e.size() >= 4 && (e[1] & 0xF0) == kNoteOn && e[1] <= 0x9F && e[3] != 0;
}
inline bool IsNoteOff(const TEventTab& e) {
    return e.size() >= 4 && e[1] >= 0x90 && e[1] <= 0x9F && e[3] == 0;
}

}  // namespace sonaro
