/*
 * Converts between meta-event records and the values the small dialogs edit: text bytes and
 * edit-box text, tempo bytes and beats per minute, signed key counts, a chord's bass, typed
 * numbers and offset steps. In a meta record, element 2 holds the data byte count and the bytes
 * follow it. The readers check the record's shape first and return 0 or empty when it does not
 * fit. SetTempoMicroseconds leaves a record unchanged unless it is a full tempo event.
 */
#include "MetaEdits.h"

namespace sonaro {

namespace {

constexpr int64_t kMinuteUs = 60000000;

// Replaces every `from` in `text` by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        // Appends the text from pos up to the next match, or the rest of the text when there is
        // none.
        out.append(text.substr(pos, hit == std::string_view::npos ? std::string_view::npos : hit - pos));
        if (hit == std::string_view::npos) break;
        out.append(to);
        // Resumes after the match, so the replacement text is never searched again.
        pos = hit + from.size();
    }
    return out;
}

}  // namespace

bool IsMetaOf(const TEventTab& e, int32_t code, int bytes) {
    // Both the declared byte count and the record's real size must hold `bytes`.
    return e.Code() == code && e.size() >= 3 && e[2] >= bytes && e.size() >= 3 + static_cast<std::size_t>(bytes);
}

bool IsTextMeta(const TEventTab& e) {
    const int32_t code = e.Code();
    // The code range covers the seven text types. The count must be non-negative, and all of its
    // bytes must be in the record.
    return code >= kMetaText && code <= kMetaText + 6 && e.size() >= 3 && e[2] >= 0 &&
           e.size() >= 3 + static_cast<std::size_t>(e[2]);
}

std::string TextMetaBytes(const TEventTab& e) {
    if (!IsTextMeta(e)) return {};
    std::string s(static_cast<std::size_t>(e[2]), '\0');
    // Only the low byte of each element is kept.
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = static_cast<char>(e[3 + k] & 0xFF);
    return s;
}

std::string TextForEdit(std::string_view bytes, TCodePage page) {
    return ReplaceAll(DecodeText(bytes, page), "\r", kLineBreakMark);
}

bool TextFromEdit(std::string_view utf8, TCodePage page, std::string& bytes, std::string* refused) {
    return EncodeText(ReplaceAll(utf8, kLineBreakMark, "\r"), page, bytes, refused);
}

void SetTextMeta(TEventTab& e, int type, std::string_view bytes) {
    const int32_t delta = e.Delta();
    e.resize(3 + bytes.size());
    e[0] = delta;
    e[1] = kMetaBase + type;
    e[2] = static_cast<int32_t>(bytes.size());
    // Stored as unsigned 0..255, so a character above 127 is never negative.
    for (std::size_t k = 0; k < bytes.size(); ++k) e[3 + k] = static_cast<uint8_t>(bytes[k]);
}

int32_t TempoMicroseconds(const TEventTab& e) {
    if (!IsMetaOf(e, kMetaTempo, 3)) return 0;
    return static_cast<int32_t>(TempoFromBytes(e[3], e[4], e[5]));
}

void SetTempoMicroseconds(TEventTab& e, int32_t microseconds) {
    if (!IsMetaOf(e, kMetaTempo, 3)) return;
    // Big-endian: 500000 = 0x07A120 is stored as 0x07, 0xA1, 0x20.
    e[3] = (microseconds >> 16) & 0xFF;
    e[4] = (microseconds >> 8) & 0xFF;
    e[5] = microseconds & 0xFF;
}

int TempoBpm(int32_t microseconds) {
    // Integer division truncates: 500000 gives 120, 600000 gives 100 and 700000 gives 85.
    return microseconds > 0 ? static_cast<int>(kMinuteUs / microseconds) : 0;
}

int32_t BpmMicroseconds(int bpm) {
    return bpm > 0 ? static_cast<int32_t>(kMinuteUs / bpm) : 0;
}

int SignedKey(int keyByte) {
    keyByte &= 0xFF;
    // Example: 0xFD (253) gives -3, and KeyByte(-3) gives 253 back.
    return keyByte >= 128 ? keyByte - 256 : keyByte;
}

int KeyByte(int key) {
    return key & 0xFF;
}

int BassForRoot(int storedBass, int storedRoot, int root) {
    // Example: bass 4, root 0, new root 10 gives 14 % 12 = 2. Bass 0, root 7, new root 2 gives -5,
    // raised to 7.
    const int bass = (storedBass + root - storedRoot) % 12;
    return bass < 0 ? bass + 12 : bass;
}

bool ParseWholeNumber(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty()) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > high) return false;  // also keeps a long row of digits from overflowing
    }
    // The low bound is checked only after every digit has been read.
    if (v < low) return false;
    value = v;
    return true;
}

int32_t StepDelta(int32_t delta, int32_t step, bool up) {
    const int64_t to = up ? int64_t{delta} + step : int64_t{delta} - step;
    // A step past kMaxDelta keeps the delta. Downwards, delta 10 with step 10 would reach 0, so it
    // stays 10.
    if (up) return to <= kMaxDelta ? static_cast<int32_t>(to) : delta;
    return to > 0 ? static_cast<int32_t>(to) : delta;
}

// Buttons 0..4 give the same tick values as NoteLengthOf's table, and button 5 gives 4 x ppqn. Any
// other button gives 0.
int32_t NoteValueTicks(int button, int ppqn) {
    switch (button) {
        case 0:
            return ppqn / 8;
        case 1:
            return ppqn / 4;
        case 2:
            return ppqn / 2;
        case 3:
            return ppqn;
        case 4:
            return 2 * ppqn;
        case 5:
            return 4 * ppqn;
        default:
            return 0;
    }
}

}  // namespace sonaro
