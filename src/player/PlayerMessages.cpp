#include "PlayerMessages.h"

namespace sonaro {

TMessageQueue::TMessageQueue(std::size_t capacity) {
    std::size_t n = 2;
    while (n < capacity) n <<= 1;
    slots_ = std::make_unique<Slot[]>(n);
    for (std::size_t i = 0; i < n; ++i) slots_[i].seq.store(i, std::memory_order_relaxed);
    mask_ = n - 1;
}

// Each slot carries a sequence number telling whose turn it is: a writer may
// fill it when seq == position, a reader may take it when seq == position + 1.
bool TMessageQueue::Post(const TPlayerMessage& m) noexcept {
    std::size_t pos = tail_.load(std::memory_order_relaxed);
    for (;;) {
        Slot& s = slots_[pos & mask_];
        std::size_t seq = s.seq.load(std::memory_order_acquire);
        auto dif = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
        if (dif == 0) {
            if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                s.msg = m;
                s.seq.store(pos + 1, std::memory_order_release);
                return true;
            }
        } else if (dif < 0) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            pos = tail_.load(std::memory_order_relaxed);
        }
    }
}

bool TMessageQueue::Pop(TPlayerMessage& m) noexcept {
    std::size_t pos = head_.load(std::memory_order_relaxed);
    for (;;) {
        Slot& s = slots_[pos & mask_];
        std::size_t seq = s.seq.load(std::memory_order_acquire);
        auto dif = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos + 1);
        if (dif == 0) {
            if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                m = s.msg;
                s.seq.store(pos + mask_ + 1, std::memory_order_release);
                return true;
            }
        } else if (dif < 0) {
            return false;
        } else {
            pos = head_.load(std::memory_order_relaxed);
        }
    }
}

}  // namespace sonaro
