// sonaro-cli revoice: Super Revoice of songs with the settings of "revoice.ini"
// (or an exported .srv file), after the preparation the user chooses.
#include <filesystem>
#include <system_error>

#include "Cli.h"
#include "FileIO.h"
#include "RevoicePath.h"

namespace sonaro::cli {

namespace {

enum PrepareMode : int { kPrepareFull = 0, kPrepareBanks = 1, kPrepareNone = 2 };

// What runs before Super Revoice: the whole validation, only the bank change,
// or nothing. False when the validation stopped (its line is in the log).
bool PrepareForRevoice(TGMidi2& song, int mode) {
    switch (mode) {
        case kPrepareFull:
            return song.RunValidation(TGMidi2::TValidationOptions{});
        case kPrepareBanks:
            song.BanksToGm2();
            return true;
        default:
            return true;
    }
}

}  // namespace

int CmdRevoice(const Context& ctx) {
    BatchOptions options;
    std::string problem = ParseBatchOptions(ctx.args, {"--prepare", "--settings"}, {}, options);
    if (!problem.empty()) return Usage(problem);

    int mode = kPrepareFull;
    if (auto it = options.extra.find("--prepare"); it != options.extra.end()) {
        const std::string& v = it->second;
        if (v == "full" || v == "0")
            mode = kPrepareFull;
        else if (v == "banks" || v == "1")
            mode = kPrepareBanks;
        else if (v == "none" || v == "2")
            mode = kPrepareNone;
        else
            return Usage("--prepare takes full, banks or none");
    }

    std::string path;
    if (auto it = options.extra.find("--settings"); it != options.extra.end()) {
        // A settings file named by the user must be there: silently running on
        // the defaults would hide a mistyped name.
        path = it->second;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(PathFromUtf8(path), ec)) return Usage("no settings file " + path);
    } else {
        path = RevoiceIniPath(ctx.programFolder);
    }
    const IniFile settings(path);

    return RunBatch(ctx, options, [&](TGMidi2& song, std::string& reason) {
        if (!PrepareForRevoice(song, mode)) {
            reason = song.Log.back();
            return false;
        }
        song.SuperRevoice(settings);
        // A preparation step clears Loaded when its bookkeeping fails: the song is then not written.
        if (!song.Loaded) reason = song.Log.back();
        return song.Loaded;
    });
}

}  // namespace sonaro::cli
