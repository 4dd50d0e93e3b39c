// Syllables from libhyphen's patterns. The dictionaries name their character
// set on their first line (ISO8859-2 for Polish, UTF-8 for English, ...);
// words go to the library in that set through iconv, lower-cased since the
// patterns are, and the "-" go into the line exactly as it was typed.
#include "Syllables.h"

#include <hyphen.h>
#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace sonaro {

const std::array<const char*, kSyllableLanguageCount> SyllableLanguageNames = {"polski", "english", "deutsch",
                                                                               "slovensky", "nederlands"};

bool SyllableLanguageFromName(const std::string& name, TSyllableLanguage& language) {
    for (std::size_t i = 0; i < kSyllableLanguageCount; ++i) {
        if (name == SyllableLanguageNames[i]) {
            language = static_cast<TSyllableLanguage>(i);
            return true;
        }
    }
    return false;
}

std::string HyphenDictionaryFolder() {
    const char* dir = std::getenv("SONARO_HYPHEN_DIR");
    return dir && *dir ? dir : "/usr/share/hyphen";
}

std::string HyphenDictionaryPath(TSyllableLanguage language) {
    static const std::array<const char*, kSyllableLanguageCount> files = {
        "hyph_pl_PL.dic", "hyph_en_US.dic", "hyph_de_DE.dic", "hyph_sk_SK.dic", "hyph_nl_NL.dic"};
    const std::size_t i = static_cast<std::size_t>(language);
    if (i >= files.size()) return {};
    return (std::filesystem::path(HyphenDictionaryFolder()) / files[i]).string();
}

#if defined(__SANITIZE_ADDRESS__)
// libhyphen loses a few hundred bytes of its own while reading the German
// patterns; each dictionary is read once per run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libhyphen.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace {

struct DictFree {
    void operator()(HyphenDict* d) const { hnj_hyphen_free(d); }
};
using DictPtr = std::unique_ptr<HyphenDict, DictFree>;

std::mutex gMutex;
std::map<std::string, DictPtr>& Dictionaries() {
    static std::map<std::string, DictPtr> cache;
    return cache;
}

// The loaded dictionary at `path`, kept for the rest of the run; null with
// the reason in `error`.
HyphenDict* Dictionary(const std::string& path, std::string& error) {
    auto& cache = Dictionaries();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.get();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "hyphenation dictionary not found: " + path;
        return nullptr;
    }
    DictPtr dict(hnj_hyphen_load(path.c_str()));
    if (!dict) {
        error = "hyphenation dictionary could not be read: " + path;
        return nullptr;
    }
    // Every syllable its own piece: no minimum lengths at word or compound
    // edges, whatever the dictionary asks for (its limits suit typesetting).
    for (HyphenDict* d = dict.get(); d; d = d->nextlevel) d->lhmin = d->rhmin = d->clhmin = d->crhmin = 1;
    return cache.emplace(path, std::move(dict)).first->second.get();
}

// One character of the line: its bytes and code point (U+FFFD for a byte
// that is no UTF-8).
struct Char {
    std::size_t begin, end;
    char32_t cp;
};

std::vector<Char> DecodeUtf8(const std::string& s) {
    std::vector<Char> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back({i, i + 1, 0xFFFD});
            ++i;
        } else {
            out.push_back({i, i + len, cp});
            i += len;
        }
    }
    return out;
}

std::string EncodeUtf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

bool IsSpace(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n' || cp == 0xA0 || cp == 0x3000;
}

// Letters of the scripts the dictionaries serve; digits, punctuation and
// symbols are not.
bool IsLetter(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || cp == 0xFFFD) return false;
    if (cp >= 0x2000 && cp <= 0x2BFF) return false;  // punctuation, symbols, arrows
    if (cp >= 0x3000 && cp <= 0x303F) return false;
    if (cp >= 0xFE10 && cp <= 0xFE6F) return false;
    if (cp >= 0xFF00 && cp <= 0xFF20) return false;
    return true;
}

// Lower case of the Latin letters; others stay.
char32_t ToLower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    if (cp == 0x130) return 'i';
    if (cp == 0x178) return 0xFF;
    if (cp == 0x1E9E) return 0xDF;
    if (cp >= 0x100 && cp <= 0x17F) {
        const bool upperOdd = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        const bool upperEven = (cp <= 0x137 && cp != 0x131) || (cp >= 0x14A && cp <= 0x177);
        if (upperOdd && (cp & 1)) return cp + 1;
        if (upperEven && !(cp & 1)) return cp + 1;
    }
    return cp;
}

// Vowels, lower case, of the five languages; in Slovak r and l carry
// syllables of their own too ("vlk", "Tr-na-va").
bool IsVowel(char32_t cp, bool syllabicRL) {
    switch (cp) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'y':
        case 0x101:
        case 0x103:
        case 0x105:
        case 0x113:
        case 0x115:
        case 0x117:
        case 0x119:
        case 0x11B:
        case 0x129:
        case 0x12B:
        case 0x12D:
        case 0x12F:
        case 0x131:
        case 0x14D:
        case 0x14F:
        case 0x151:
        case 0x153:
        case 0x169:
        case 0x16B:
        case 0x16D:
        case 0x16F:
        case 0x171:
        case 0x173:
        case 0x177:
            return true;
        case 'r':
        case 'l':
        case 0x13A:
        case 0x155:
            return syllabicRL;
        default:
            return (cp >= 0xE0 && cp <= 0xFF && cp != 0xE7 && cp != 0xF0 && cp != 0xF1 && cp != 0xF7 && cp != 0xFE);
    }
}

class Converter {
public:
    explicit Converter(const char* charset) : cd_(iconv_open(charset, "UTF-8")) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // One character in the target set; false when the set has no such character.
    bool Convert(const std::string& utf8, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* in = const_cast<char*>(utf8.data());
        std::size_t inLeft = utf8.size();
        char* o = buf;
        std::size_t outLeft = sizeof buf;
        if (iconv(cd_, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
        if (iconv(cd_, nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1)) return false;
        out.append(buf, static_cast<std::size_t>(o - buf));
        return true;
    }

private:
    iconv_t cd_;
};

// Character positions after which the word (chars[first..last)) divides;
// empty when the dictionary's set cannot hold one of its letters.
std::vector<std::size_t> Breaks(HyphenDict* dict, Converter& conv, const std::vector<Char>& chars, std::size_t first,
                                std::size_t last, bool syllabicRL) {
    std::vector<std::size_t> breaks;
    if (last - first < 2) return breaks;
    std::string word;
    std::vector<std::size_t> lastByte;  // of each character, in `word`
    for (std::size_t k = first; k < last; ++k) {
        if (!conv.Convert(EncodeUtf8(ToLower(chars[k].cp)), word)) return {};
        lastByte.push_back(word.size() - 1);
    }
    const int size = static_cast<int>(word.size());
    std::vector<char> hyphens(word.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    hnj_hyphen_hyphenate3(dict, word.c_str(), size, hyphens.data(), nullptr, &rep, &pos, &cut, 1, 1, 1, 1);
    if (rep) {
        for (int i = 0; i < size; ++i) std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    // A break after a character (never after the last one); the spelling
    // changes some patterns ask for at a break are not made.
    for (std::size_t k = 0; k + 1 < lastByte.size(); ++k)
        if (hyphens[lastByte[k]] & 1) breaks.push_back(first + k);
    // Without the dictionaries' minimum lengths the patterns also cut off
    // pieces without a vowel ("al-l", "s-to-ry"), which are no syllables: such
    // a piece joins the next one, or the one before when it ends the word.
    auto voiced = [&](std::size_t from, std::size_t to) {
        for (std::size_t m = from; m < to; ++m)
            if (IsVowel(ToLower(chars[m].cp), syllabicRL)) return true;
        return false;
    };
    for (std::size_t p = 0; p <= breaks.size() && !breaks.empty();) {
        const std::size_t from = p == 0 ? first : breaks[p - 1] + 1;
        const std::size_t to = p == breaks.size() ? last : breaks[p] + 1;
        if (voiced(from, to)) {
            ++p;
        } else if (p == breaks.size()) {
            breaks.erase(breaks.begin() + static_cast<std::ptrdiff_t>(p - 1));
            p = 0;
        } else {
            breaks.erase(breaks.begin() + static_cast<std::ptrdiff_t>(p));
        }
    }
    return breaks;
}

bool TooLong(const std::string& line, std::string& out, std::string& error) {
    out = line;
    error = "the divided line would be longer than " + std::to_string(kDividedLineMax) + " bytes; left as it was";
    return false;
}

}  // namespace

bool DivideLine(const std::string& utf8Line, TSyllableLanguage language, std::string& out, std::string& error) {
    out.clear();
    error.clear();
    const std::string path = HyphenDictionaryPath(language);
    std::lock_guard<std::mutex> lock(gMutex);
    HyphenDict* dict = path.empty() ? nullptr : Dictionary(path, error);
    if (!dict) {
        if (error.empty()) error = "no hyphenation dictionary for this language";
        return false;
    }
    Converter conv(dict->cset);
    if (!conv.ok()) {
        error = std::string("unknown character set ") + dict->cset + " in " + path;
        return false;
    }
    if (utf8Line.size() > kDividedLineMax) return TooLong(utf8Line, out, error);
    const std::vector<Char> chars = DecodeUtf8(utf8Line);
    const std::size_t n = chars.size();
    std::string result;
    result.reserve(utf8Line.size() + utf8Line.size() / 2);
    auto copy = [&](std::size_t k) { result.append(utf8Line, chars[k].begin, chars[k].end - chars[k].begin); };
    std::size_t i = 0;
    while (i < n) {
        if (IsSpace(chars[i].cp)) {
            copy(i++);
            continue;
        }
        // A word: up to the next blank.
        std::size_t end = i;
        bool typed = false;
        while (end < n && !IsSpace(chars[end].cp)) typed |= chars[end++].cp == '-';
        for (std::size_t k = i; k < end;) {
            if (typed || !IsLetter(chars[k].cp)) {
                copy(k++);
                continue;
            }
            std::size_t stop = k;
            while (stop < end && IsLetter(chars[stop].cp)) ++stop;
            const std::vector<std::size_t> breaks =
                Breaks(dict, conv, chars, k, stop, language == TSyllableLanguage::Slovensky);
            std::size_t b = 0;
            for (std::size_t m = k; m < stop; ++m) {
                copy(m);
                if (b < breaks.size() && breaks[b] == m) {
                    result += '-';
                    ++b;
                }
            }
            k = stop;
        }
        i = end;
    }
    if (result.size() > kDividedLineMax) return TooLong(utf8Line, out, error);
    out = std::move(result);
    return true;
}

}  // namespace sonaro
