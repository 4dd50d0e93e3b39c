// Batch commands for the clean-up tools of the editing level.
#include "Cli.h"

namespace sonaro::cli {

namespace {
int RunSimple(const Context& ctx, void (TMidi::*tool)()) {
    BatchOptions options;
    std::string problem = ParseBatchOptions(ctx.args, {}, {}, options);
    if (!problem.empty()) return Usage(problem);
    return RunEditBatch(ctx, options, [tool](TMidi& song, std::string& reason) {
        (song.*tool)();
        // The tools clear Loaded when their bookkeeping fails: the song is then not written.
        if (!song.Loaded) reason = song.Log.back();
        return song.Loaded;
    });
}
}  // namespace

int CmdFixGateTimes(const Context& ctx) {
    return RunSimple(ctx, &TMidi::CorrectGateTimes);
}
int CmdRemoveDuplicates(const Context& ctx) {
    return RunSimple(ctx, &TMidi::RemoveDuplicateNotes);
}

}  // namespace sonaro::cli
