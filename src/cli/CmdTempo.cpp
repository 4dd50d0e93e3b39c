// sonaro-cli tempo: every tempo of the songs faster or slower by a number of
// beats per minute, as the editor's "Modify song tempo" does.
#include <charconv>

#include "Cli.h"
#include "MetaEdits.h"

namespace sonaro::cli {

namespace {

// "-12", "+5", "30": a whole number within the dialog's range.
bool ParseTempoChange(const std::string& text, int& delta) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    int v = 0;
    const auto [end, error] = std::from_chars(first, last, v);
    if (first == last || error != std::errc() || end != last) return false;
    if (v < kSongTempoMin || v > kSongTempoMax) return false;
    delta = v;
    return true;
}

}  // namespace

int CmdTempo(const Context& ctx) {
    // The change was never a percentage: the old name must not run silently.
    for (const std::string& a : ctx.args)
        if (a == "--percent") return Usage("tempo takes --bpm N (beats per minute) instead of --percent");
    BatchOptions options;
    std::string problem = ParseBatchOptions(ctx.args, {"--bpm"}, {}, options);
    if (!problem.empty()) return Usage(problem);
    const auto given = options.extra.find("--bpm");
    if (given == options.extra.end()) return Usage("tempo needs --bpm N");
    int delta = 0;
    if (!ParseTempoChange(given->second, delta))
        return Usage("--bpm takes a whole number of beats per minute from " + std::to_string(kSongTempoMin) + " to " +
                     std::to_string(kSongTempoMax));
    return RunEditBatch(ctx, options, [delta](TMidi& song, std::string&) {
        song.ChangeTempo(static_cast<int16_t>(delta));
        return true;
    });
}

}  // namespace sonaro::cli
