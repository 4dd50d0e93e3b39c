// Song texts are bytes in the song's code page. These turn them into UTF-8 for
// people to read and back into bytes for the song, never changing a character
// silently: a character the code page cannot hold is reported, not replaced.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonaro {

enum class TCodePage : int {
    Windows1250 = 1250,  // Central European: the default
    Windows1251 = 1251,  // Cyrillic
    Windows1252 = 1252,  // Western European
    Windows1257 = 1257,  // Baltic
    Iso8859_1 = 28591,
    Iso8859_2 = 28592,
    Utf8 = 65001,
};

// The code pages offered to the user, in menu order, with their display names
// ("Windows-1250 (Central European)", ...).
struct TCodePageInfo {
    TCodePage page;
    const char* name;
};
const std::vector<TCodePageInfo>& CodePages();

// The code page with this number; Windows-1250 when the number names none.
TCodePage CodePageFromNumber(int number);

// Bytes of the song to UTF-8. Every byte maps to a character; a byte that the
// code page leaves undefined and broken UTF-8 come out as U+FFFD.
std::string DecodeText(std::string_view bytes, TCodePage page);

// UTF-8 to bytes of the code page. Returns false when some character cannot be
// written in that code page; `refused` then lists those characters (UTF-8, each
// once, in text order) and `out` is left empty.
bool EncodeText(std::string_view utf8, TCodePage page, std::string& out, std::string* refused = nullptr);

}  // namespace sonaro
