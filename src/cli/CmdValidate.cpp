// sonaro-cli validate: "Validation SMF" over files and folders.
#include <array>
#include <optional>

#include "Cli.h"
#include "VoiceMap.h"

namespace sonaro::cli {

namespace {

// "2,5,9": the action numbers 1..9 given; an empty text on success, else the problem.
std::string ParseSteps(const std::string& option, const std::string& text, std::array<bool, 9>& steps) {
    steps.fill(false);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.size() != 1 || item[0] < '1' || item[0] > '9')
            return option + " takes action numbers 1..9 separated by commas";
        steps[static_cast<std::size_t>(item[0] - '1')] = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return {};
}

}  // namespace

int CmdValidate(const Context& ctx) {
    BatchOptions options;
    std::string problem = ParseBatchOptions(ctx.args, {"--skip", "--only", "--instrument"}, {}, options);
    if (!problem.empty()) return Usage(problem);
    const auto skip = options.extra.find("--skip"), only = options.extra.find("--only");
    if (skip != options.extra.end() && only != options.extra.end()) return Usage("choose one of --skip or --only");

    std::array<bool, 9> run;
    run.fill(true);
    if (only != options.extra.end()) {
        problem = ParseSteps("--only", only->second, run);
    } else if (skip != options.extra.end()) {
        std::array<bool, 9> skipped;
        problem = ParseSteps("--skip", skip->second, skipped);
        for (std::size_t k = 0; k < 9; ++k) run[k] = !skipped[k];
    }
    if (!problem.empty()) return Usage(problem);
    const TGMidi2::TValidationOptions steps{run[0], run[1], run[2], run[3], run[4], run[5], run[6], run[7], run[8]};

    // The instrument gives the maker's identifier and its reset message; the
    // shipped GM2 definition stands in when none is named.
    const auto named = options.extra.find("--instrument");
    const std::string definition =
        named != options.extra.end() ? named->second : ctx.programFolder + "instrdef/GM2.idl";
    uint8_t makerId = 255;
    std::optional<std::vector<int32_t>> resetMessage;
    if (VoiceMap::isValid(definition)) {
        VoiceMap instrument;
        instrument.Open(ctx.programFolder, definition);
        makerId = instrument.makerId();
        resetMessage = instrument.resetMessage();
    } else if (named != options.extra.end()) {
        return Usage("not a valid instrument definition: " + definition);
    }

    return RunBatch(ctx, options, [&](TGMidi2& song, std::string& reason) {
        if (!song.HasDictionary) {
            reason = song.Message(kMsgNoDictionary);
            return false;
        }
        song.MakerId = makerId;
        song.ResetMessage = resetMessage;
        if (!song.RunValidation(steps)) {
            reason = song.Log.back();
            return false;
        }
        return true;
    });
}

}  // namespace sonaro::cli
