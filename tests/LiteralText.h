// A straightforward version of the lyric formatting: every lyric rebuilt from
// a copy of its bytes, every empty one deleted on its own with DeleteEvent
// (shifting the list), the case changed in a second walk. Its case rules come
// from the system (iconv for code page 1250, the C.UTF-8 locale for the case),
// not from the song core. The tests compare the fast tool with it.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <array>
#include <cstdint>
#include <cwctype>
#include <stdexcept>
#include <vector>

#include "GM2Class.h"

namespace sonaro::test {

namespace literal {

// The character of one code page 1250 byte, or 0 when it has none.
inline char32_t Cp1250Char(uint8_t byte) {
    iconv_t cd = iconv_open("UTF-32LE", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no CP1250");
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    std::size_t il = 1, ol = sizeof out;
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || sizeof out - ol != 4) return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

struct CaseMaps {
    std::array<uint8_t, 256> lower{}, upper{};
};

// Lower and upper case of every byte: the character's case partner when code
// page 1250 has it as one byte, else the byte itself.
inline const CaseMaps& SystemCase() {
    static const CaseMaps maps = [] {
        CaseMaps m;
        std::array<char32_t, 256> chars{};
        for (int b = 0; b < 256; ++b) chars[b] = Cp1250Char(static_cast<uint8_t>(b));
        locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!loc) throw std::runtime_error("no C.UTF-8 locale");
        auto find = [&](char32_t c, int self) {
            for (int b = 0; b < 256; ++b)
                if (chars[b] == c && c != 0) return static_cast<uint8_t>(b);
            return static_cast<uint8_t>(self);
        };
        for (int b = 0; b < 256; ++b) {
            m.lower[b] = find(static_cast<char32_t>(towlower_l(static_cast<wint_t>(chars[b]), loc)), b);
            m.upper[b] = find(static_cast<char32_t>(towupper_l(static_cast<wint_t>(chars[b]), loc)), b);
        }
        freelocale(loc);
        return m;
    }();
    return maps;
}

// The data bytes of a meta record (as many as it holds).
inline std::vector<int32_t> MetaData(const TEventTab& e) {
    std::vector<int32_t> d;
    if (e.size() < 3) return d;
    for (std::size_t k = 0; k < e.size() - 3 && static_cast<int64_t>(k) < e[2]; ++k) d.push_back(e[3 + k]);
    return d;
}

inline TEventTab MetaRecord(int32_t delta, int32_t code, const std::vector<int32_t>& data) {
    TEventTab e{delta, code, static_cast<int32_t>(data.size())};
    for (int32_t b : data) e.push_back(b);
    return e;
}

}  // namespace literal

inline void LiteralFormatLyrics(TGMidi2& s, int mode) {
    using namespace literal;
    if (!s.Loaded) return;
    int previous = -1;
    int i = 0;
    while (i + 1 < static_cast<int>(s.Events.size())) {
        TEventTab& e = s.Events[i];
        if (e.Code() != kMetaLyric) {
            ++i;
            continue;
        }
        std::vector<int32_t> data = MetaData(e);
        for (int32_t& b : data)
            if (b == 0x0A || b == 0x2F) b = 0x0D;
        std::size_t n = 0;
        while (n < data.size() && data[n] == 0x0D) ++n;
        data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        e = MetaRecord(e[0], e[1], data);
        if (n > 0 && previous >= 0) {
            TEventTab& p = s.Events[previous];
            std::vector<int32_t> grown = MetaData(p);
            grown.insert(grown.end(), n, 0x0D);
            p = MetaRecord(p[0], p[1], grown);
        }
        if (data.empty()) {
            s.DeleteEvent(i);
            continue;
        }
        previous = i;
        ++i;
    }
    if (mode == 1 || mode == 2) {
        const std::array<uint8_t, 256>& map = mode == 1 ? SystemCase().lower : SystemCase().upper;
        for (int j = 0; j + 1 < static_cast<int>(s.Events.size()); ++j) {
            TEventTab& e = s.Events[j];
            if (e.Code() != kMetaLyric) continue;
            for (std::size_t k = 3; k < e.size(); ++k)
                if (e[k] >= 65 && e[k] <= 255) e[k] = map[static_cast<std::size_t>(e[k])];
        }
    }
    s.AddLog(s.Message(kMsgLyricsFormatted));
}

}  // namespace sonaro::test
