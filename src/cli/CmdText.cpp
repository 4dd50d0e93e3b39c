// Commands of the text tools: three batch commands and the lyric text.
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "Cli.h"
#include "OpenSong.h"

namespace sonaro::cli {

int CmdTextToLyric(const Context& ctx);
int CmdRemoveDiacritics(const Context& ctx);
int CmdFormatLyrics(const Context& ctx);
int CmdLyrics(const Context& ctx);

namespace {

int RunTextTool(const Context& ctx, void (TGMidi2::*tool)()) {
    BatchOptions options;
    std::string problem = ParseBatchOptions(ctx.args, {}, {}, options);
    if (!problem.empty()) return Usage(problem);
    return RunBatch(ctx, options, [tool](TGMidi2& song, std::string&) {
        (song.*tool)();
        return true;
    });
}

// Song texts are single bytes of a code page; this turns them into UTF-8
// with the system's iconv.
class CodePage {
public:
    CodePage() = default;
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    ~CodePage() {
        if (open_) iconv_close(cd_);
    }

    // An empty text, or why the code page can not be used.
    std::string Open(const std::string& name) {
        cd_ = iconv_open("UTF-8", name.c_str());
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return "unknown encoding " + name;
        open_ = true;
        // Each byte alone must give a character or be refused: an encoding
        // that waits for more bytes would read a syllable's bytes differently.
        for (int b = 0; b < 256; ++b) {
            std::string out;
            std::vector<std::size_t> bad;
            const bool complete = Convert(std::string(1, static_cast<char>(b)), out, bad);
            if (!complete || (bad.empty() && out.empty())) return name + " is not a single-byte code page";
        }
        return {};
    }

    // Appends the UTF-8 text of `in` to `out`. A byte without a character
    // becomes U+FFFD and its position goes to `bad`, as do the bytes of a
    // character cut off at the end (then the result is false).
    bool Convert(const std::string& in, std::string& out, std::vector<std::size_t>& bad) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* ip = const_cast<char*>(in.data());
        std::size_t il = in.size();
        bool complete = true;
        char buffer[256];
        while (true) {
            char* op = buffer;
            std::size_t ol = sizeof buffer;
            const bool flushing = il == 0;
            const std::size_t r = flushing ? iconv(cd_, nullptr, nullptr, &op, &ol) : iconv(cd_, &ip, &il, &op, &ol);
            const int err = errno;
            out.append(buffer, static_cast<std::size_t>(op - buffer));
            if (r != static_cast<std::size_t>(-1)) {
                if (flushing) return complete;
                continue;
            }
            if (err == E2BIG) continue;
            if (err == EINVAL) complete = false;
            bad.push_back(static_cast<std::size_t>(ip - in.data()));
            out += "\xEF\xBF\xBD";
            ++ip;
            --il;
        }
    }

private:
    iconv_t cd_{};
    bool open_ = false;
};

}  // namespace

int CmdTextToLyric(const Context& ctx) {
    return RunTextTool(ctx, &TGMidi2::TextToLyric);
}
int CmdRemoveDiacritics(const Context& ctx) {
    return RunTextTool(ctx, &TGMidi2::RemoveDiacritics);
}

int CmdFormatLyrics(const Context& ctx) {
    BatchOptions options;
    std::string problem = ParseBatchOptions(ctx.args, {"--mode"}, {}, options);
    if (problem.empty()) {
        auto mode = options.extra.find("--mode");
        if (mode == options.extra.end())
            problem = "format-lyrics needs --mode 0, 1 or 2";
        else if (mode->second != "0" && mode->second != "1" && mode->second != "2")
            problem = "--mode takes 0 (line breaks only), 1 (also lower case) or 2 (also upper case), not '" +
                      mode->second + "'";
    }
    if (!problem.empty()) return Usage(problem);
    const int mode = options.extra["--mode"][0] - '0';
    return RunBatch(ctx, options, [mode](TGMidi2& song, std::string&) {
        song.FormatLyrics(mode);
        return true;
    });
}

// The lyric text as the lyric export makes it: the syllables joined as
// stored, a new line at every carriage return (with a line feed after it, the
// pair counts once), in UTF-8.
int CmdLyrics(const Context& ctx) {
    std::string file, encoding = "CP1250";
    bool haveFile = false;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--encoding") {
            if (++i >= ctx.args.size()) return Usage("--encoding needs a code page name");
            encoding = ctx.args[i];
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (haveFile) {
            return Usage("lyrics takes one file");
        } else {
            file = a;
            haveFile = true;
        }
    }
    if (!haveFile) return Usage("lyrics takes one file");
    CodePage codePage;
    std::string problem = codePage.Open(encoding);
    if (!problem.empty()) return Usage(problem);

    auto song = NewSong(ctx);
    OpenSong(*song, file);
    if (!song->Loaded) {
        std::fprintf(stderr, "%s\n", song->Log.back().c_str());
        return 1;
    }
    const std::string text = song->LyricText();

    std::string out;
    std::size_t bad = 0, line = 1, start = 0;
    std::vector<std::size_t> badAt;
    while (start < text.size()) {
        std::size_t end = text.find('\r', start);
        if (end == std::string::npos) end = text.size();
        badAt.clear();
        codePage.Convert(text.substr(start, end - start), out, badAt);
        bad += badAt.size();
        for (std::size_t at : badAt)
            std::fprintf(stderr, "sonaro-cli: line %zu, byte %zu: 0x%02X has no character in %s\n", line, at + 1,
                         static_cast<unsigned char>(text[start + at]), encoding.c_str());
        out += '\n';
        ++line;
        start = end + 1;
        if (end < text.size() && start < text.size() && text[start] == '\n') ++start;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return bad ? 1 : 0;
}

}  // namespace sonaro::cli
