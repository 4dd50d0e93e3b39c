// Encoding the event list as one track and writing Standard MIDI Files.
#include <algorithm>
#include <new>

#include "FileIO.h"
#include "RdzenClass.h"

namespace sonaro {

namespace {

void PutBe32(TDaneMidi& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void PutChunk(TDaneMidi& out, const char* tag, const TDaneMidi& body) {
    out.insert(out.end(), tag, tag + 4);
    PutBe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

namespace {

inline int VlqLength(uint32_t v) {
    return v < 0x80 ? 1 : v < 0x4000 ? 2 : v < 0x200000 ? 3 : 4;
}

inline uint8_t* WriteVlq(uint8_t* p, uint32_t v) {
    int n = VlqLength(v);
    for (int k = n - 1; k > 0; --k) *p++ = static_cast<uint8_t>(((v >> (7 * k)) & 0x7F) | 0x80);
    *p++ = static_cast<uint8_t>(v & 0x7F);
    return p;
}

enum class Kind { Channel, Meta, SysEx, Nothing };

inline Kind KindOf(int32_t code) {
    if (IsChannelCode(code)) return Kind::Channel;
    if (IsMetaCode(code)) return Kind::Meta;
    return code == kSysEx ? Kind::SysEx : Kind::Nothing;
}

inline int ChannelDataBytes(int32_t code) {
    return ((code & 0xF0) == 0xC0 || (code & 0xF0) == 0xD0) ? 1 : 2;
}

// Data bytes a meta or system exclusive record can give: its count, but never
// more than the record holds.
inline std::size_t DataBytes(const TEventTab& e) {
    const std::size_t have = e.size() > 3 ? e.size() - 3 : 0;
    return std::min<std::size_t>(static_cast<std::size_t>(e.Get(2)), have);
}

}  // namespace

void TRdzen::EncodeTrack(const std::vector<TEventTab>& list, int last) {
    const std::size_t count = last < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(last) + 1, list.size());
    // A value that a four-byte quantity can not hold is as unwritable as a negative one.
    auto writable = [](int64_t v) { return v >= 0 && v <= kMaxDelta; };

    // First the size of the track, which also finds the values that can not be
    // written; then the bytes, straight into a buffer of that size.
    std::size_t size = 0;
    int64_t carried = 0;  // delta of records that have no message to write
    for (std::size_t i = 0; i < count && Loaded; ++i) {
        const TEventTab& e = list[i];
        const Kind kind = KindOf(e.Code());
        const int64_t delta = static_cast<int64_t>(e.Delta()) + carried;
        if (kind == Kind::Nothing) {
            // Writing a lone delta would corrupt the track: keep the time for the next record.
            if (e.Delta() < 0) Loaded = false;
            carried = delta;
            continue;
        }
        if (!writable(delta) || (kind != Kind::Channel && !writable(e.Get(2)))) {
            Loaded = false;
            break;
        }
        carried = 0;
        size += static_cast<std::size_t>(VlqLength(static_cast<uint32_t>(delta)));
        if (kind == Kind::Channel) {
            size += 1 + static_cast<std::size_t>(ChannelDataBytes(e.Code()));
        } else {
            const std::size_t bytes = DataBytes(e);
            size += (kind == Kind::Meta ? 2 : 1) + static_cast<std::size_t>(VlqLength(static_cast<uint32_t>(bytes))) +
                    bytes;
        }
    }
    if (!Loaded) {
        WorkBuffer.clear();
        AddLog(Message(kMsgEncodeNegative));
        return;
    }
    TDaneMidi out;
    try {
        out.reserve(size);
        HugePageHint(out.data(), size);
        out.resize(size);
    } catch (const std::bad_alloc&) {
        WorkBuffer.clear();
        Loaded = false;
        AddLog(Message(kMsgEncodeBufferTooSmall));
        return;
    }
    uint8_t* p = out.data();
    carried = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const TEventTab& e = list[i];
        const int32_t code = e.Code();
        const Kind kind = KindOf(code);
        const int64_t delta = static_cast<int64_t>(e.Delta()) + carried;
        if (kind == Kind::Nothing) {
            carried = delta;
            continue;
        }
        carried = 0;
        p = WriteVlq(p, static_cast<uint32_t>(delta));
        if (kind == Kind::Channel) {
            *p++ = static_cast<uint8_t>(code);
            *p++ = static_cast<uint8_t>(e.Get(2) & 0x7F);
            if (ChannelDataBytes(code) == 2) *p++ = static_cast<uint8_t>(e.Get(3) & 0x7F);
            continue;
        }
        const std::size_t bytes = DataBytes(e);
        if (kind == Kind::Meta) {
            *p++ = 0xFF;
            *p++ = static_cast<uint8_t>(code & 0xFF);
        } else {
            *p++ = 0xF0;
        }
        p = WriteVlq(p, static_cast<uint32_t>(bytes));
        for (std::size_t k = 0; k < bytes; ++k) *p++ = static_cast<uint8_t>(e[3 + k]);
    }
    WorkBuffer = std::move(out);
    AddLog(Message(kMsgEncodeOk));
}

bool TRdzen::SaveToFile(const std::string& path) {
    SaveFailure = IoReason::None;
    if (!Loaded) return false;
    PadEndToBeat(false);
    EncodeTrack(Events, static_cast<int>(Events.size()) - 1);
    if (WorkBuffer.empty()) {
        AddLog(Message(kMsgSaveCorrupted));
        return false;
    }
    // Header and chunk headers are built apart so the track body is written
    // from WorkBuffer without being copied.
    TDaneMidi head = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<uint8_t>(Ppqn >> 8), static_cast<uint8_t>(Ppqn & 0xFF),
        'M', 'T', 'r', 'k'};
    PutBe32(head, static_cast<uint32_t>(WorkBuffer.size()));
    TDaneMidi tail;
    if (StyleData || !CasmChunk.empty()) PutChunk(tail, "CASM", CasmChunk);
    if (!OtscChunk.empty()) PutChunk(tail, "OTSc", OtscChunk);
    if (!FnrcChunk.empty()) PutChunk(tail, "FNRc", FnrcChunk);

    IoResult r = WriteFileAtomically(
        path, {{head.data(), head.size()}, {WorkBuffer.data(), WorkBuffer.size()}, {tail.data(), tail.size()}},
        &SaveFailure);
    if (r != IoResult::Ok) {
        WorkBuffer.clear();
        AddLog(Message(r == IoResult::NoAccess ? kMsgSaveNoAccess : kMsgSaveError));
        return false;
    }
    // The saved track is what the song is now compared with.
    FileImage = std::move(WorkBuffer);
    WorkBuffer.clear();
    FileName = FileNamePart(path);
    Format = 0;
    TrackCount = 1;
    AddLog(Message(kMsgMidiSaved));
    return true;
}

}  // namespace sonaro
