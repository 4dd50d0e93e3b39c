#include "MidiSink.h"

#include <utility>

#include "PlayerClock.h"

namespace sonaro {

bool TRecordingSink::Add(const uint8_t* data, std::size_t size) {
    const double t = clock_ ? clock_->Now() : 0.0;
    std::lock_guard<std::mutex> lock(mu_);
    if (!error_.empty()) return false;
    entries_.push_back({t, std::vector<uint8_t>(data, data + size)});
    return true;
}

bool TRecordingSink::ShortMessage(uint32_t packed) {
    const uint8_t b[3] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                          static_cast<uint8_t>(packed >> 16)};
    return Add(b, ShortSize(packed));
}

bool TRecordingSink::LongMessage(const uint8_t* data, std::size_t size) {
    return Add(data, size);
}

void TRecordingSink::Reset() {
    std::lock_guard<std::mutex> lock(mu_);
    ++resets_;
}

std::string TRecordingSink::Error() const {
    std::lock_guard<std::mutex> lock(mu_);
    return error_;
}

std::vector<TRecordingSink::Entry> TRecordingSink::Take() {
    std::lock_guard<std::mutex> lock(mu_);
    return std::exchange(entries_, {});
}

std::size_t TRecordingSink::Count() const {
    std::lock_guard<std::mutex> lock(mu_);
    return entries_.size();
}

int TRecordingSink::Resets() const {
    std::lock_guard<std::mutex> lock(mu_);
    return resets_;
}

void TRecordingSink::Reserve(std::size_t n) {
    std::lock_guard<std::mutex> lock(mu_);
    entries_.reserve(n);
}

void TRecordingSink::Fail(std::string error) {
    std::lock_guard<std::mutex> lock(mu_);
    error_ = error.empty() ? "failed" : std::move(error);
}

}  // namespace sonaro
