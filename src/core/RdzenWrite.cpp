// Encoding the event list as one track and writing Standard MIDI Files.
#include <new>

#include "FileIO.h"
#include "RdzenClass.h"

namespace sonaro {

namespace {

void PutVlq(TDaneMidi& out, uint32_t v) {
    uint8_t tmp[4];
    int k = 0;
    tmp[k++] = static_cast<uint8_t>(v & 0x7F);
    while ((v >>= 7) != 0 && k < 4) tmp[k++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (k > 0) out.push_back(tmp[--k]);
}

void PutBe32(TDaneMidi& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void PutChunk(TDaneMidi& out, const char* tag, const TDaneMidi& body) {
    out.insert(out.end(), tag, tag + 4);
    PutBe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

void TRdzen::EncodeTrack(const std::vector<TEventTab>& list, int last) {
    TDaneMidi out;
    std::size_t count = last < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(last) + 1, list.size());
    try {
        out.reserve(count * 7);
    } catch (const std::bad_alloc&) {
        count = 0;
        Loaded = false;
    }
    // A value that a four-byte quantity can not hold is as unwritable as a negative one.
    auto writable = [](int64_t v) { return v >= 0 && v <= kMaxDelta; };
    int64_t carried = 0;  // delta of records that have no message to write
    for (std::size_t i = 0; i < count && Loaded; ++i) {
        const TEventTab& e = list[i];
        const int32_t code = e.Code();
        const int64_t delta = static_cast<int64_t>(e.Delta()) + carried;
        const bool meta = IsMetaCode(code);
        const bool channel = IsChannelCode(code);
        if (!meta && !channel && code != kSysEx) {
            // Writing a lone delta would corrupt the track: keep the time for the next record.
            if (e.Delta() < 0) Loaded = false;
            carried = delta;
            continue;
        }
        if (!writable(delta)) {
            Loaded = false;
            break;
        }
        carried = 0;
        PutVlq(out, static_cast<uint32_t>(delta));
        if (channel) {
            out.push_back(static_cast<uint8_t>(code));
            int dataBytes = ((code & 0xF0) == 0xC0 || (code & 0xF0) == 0xD0) ? 1 : 2;
            for (int k = 0; k < dataBytes; ++k) out.push_back(static_cast<uint8_t>(e.Get(2 + static_cast<std::size_t>(k)) & 0x7F));
            continue;
        }
        const int64_t n = e.Get(2);
        if (!writable(n)) {
            Loaded = false;
            break;
        }
        const std::size_t have = e.size() > 3 ? e.size() - 3 : 0;
        const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(n), have);
        if (meta) {
            out.push_back(0xFF);
            out.push_back(static_cast<uint8_t>(code & 0xFF));
        } else {
            out.push_back(0xF0);
        }
        PutVlq(out, static_cast<uint32_t>(bytes));
        for (std::size_t k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(e[3 + k]));
    }
    if (Loaded) {
        WorkBuffer = std::move(out);
        AddLog(Message(kMsgEncodeOk));
    } else {
        WorkBuffer.clear();
        AddLog(Message(kMsgEncodeNegative));
    }
}

bool TRdzen::SaveToFile(const std::string& path) {
    if (!Loaded) return false;
    PadEndToBeat(false);
    EncodeTrack(Events, static_cast<int>(Events.size()) - 1);
    if (WorkBuffer.empty()) {
        AddLog(Message(kMsgSaveCorrupted));
        return false;
    }
    TDaneMidi file;
    file.reserve(WorkBuffer.size() + CasmChunk.size() + OtscChunk.size() + FnrcChunk.size() + 64);
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                              static_cast<uint8_t>(Ppqn >> 8), static_cast<uint8_t>(Ppqn & 0xFF)};
    for (uint8_t b : header) file.push_back(b);
    PutChunk(file, "MTrk", WorkBuffer);
    if (StyleData || !CasmChunk.empty()) PutChunk(file, "CASM", CasmChunk);
    if (!OtscChunk.empty()) PutChunk(file, "OTSc", OtscChunk);
    if (!FnrcChunk.empty()) PutChunk(file, "FNRc", FnrcChunk);

    IoResult r = WriteFileAtomically(path, file);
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
