// Saturating arithmetic for the song's numbers: ticks are summed in 64 bits,
// but a record holds 32-bit elements, so every value written back is held at
// the ends of that range instead of wrapping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sonaro {

// v held within the range of int32_t.
constexpr int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A tick or a length: v held within 0..INT32_MAX.
constexpr int32_t ClampTick32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// a + b and a * b held within the range of int64_t.
constexpr int64_t SatAdd(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}
constexpr int64_t SatMul(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

}  // namespace sonaro
