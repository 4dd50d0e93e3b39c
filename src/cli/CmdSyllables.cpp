// sonaro-cli syllables: lyric lines divided into syllables with the
// hyphenation dictionaries, as the karaoke page's Divide button does.
#include <cstdio>

#include "Cli.h"
#include "Syllables.h"

namespace sonaro::cli {

int CmdSyllables(const Context& ctx) {
    TSyllableLanguage language = TSyllableLanguage::Polski;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--lang") {
            if (++i >= ctx.args.size()) return Usage("--lang needs polski, english, deutsch, slovensky or nederlands");
            if (!SyllableLanguageFromName(ctx.args[i], language))
                return Usage("unknown syllable language " + ctx.args[i]);
        } else {
            texts.push_back(a);
        }
    }
    if (texts.empty()) return Usage("syllables takes the text to divide");
    int status = 0;
    for (const std::string& text : texts) {
        // Every line of an argument on its own; a final line feed ends the last.
        std::size_t start = 0;
        while (start < text.size() || start == 0) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string out, error;
            if (!DivideLine(line, language, out, error)) {
                std::fprintf(stderr, "sonaro-cli: %s\n", error.c_str());
                status = 1;
                if (out.empty()) return status;  // no dictionary: nothing to print
            }
            std::printf("%s\n", out.c_str());
            start = end + 1;
        }
    }
    return status;
}

}  // namespace sonaro::cli
