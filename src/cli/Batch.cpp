/*
 * Parses the options shared by the batch commands and runs one song tool over every input file.
 * ParseBatchOptions fills BatchOptions and requires exactly one output target; RunJobs expands
 * folders recursively into .mid and .kar files and pairs each input with its output path. For each
 * pair it loads a fresh song, refuses a song read with loss, runs the tool, makes the optional
 * backup and saves, printing one progress line per file. RunBatch passes the tool on as it is, and
 * RunEditBatch wraps an EditTool so that it receives the TGMidi2 song as a TMidi.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "Cli.h"
#include "FileIO.h"
#include "OpenSong.h"
#include "StringTable.h"

namespace sonaro::cli {

namespace fs = std::filesystem;

namespace {

bool IsSongFile(const fs::path& p) {
    std::string ext = p.extension().string();
    // Lowercasing makes ".MID" and ".Kar" match; ".midi" does not.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".mid" || ext == ".kar";
}

struct Job {
    std::string input;
    std::string output;
};

}  // namespace

std::string ParseBatchOptions(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                              const std::vector<std::string>& flags, BatchOptions& o) {
    auto in = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // value consumes the following argument by advancing i, so "--out-dir --verbose" takes
        // "--verbose" as the folder.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // The common options are tested before the command's own lists, so a command cannot take
        // over -o or --in-place.
        if (a == "-o" || a == "--output") {
            if (!value(o.output)) return a + " needs a file";
        } else if (a == "--out-dir") {
            if (!value(o.outDir)) return a + " needs a folder";
        } else if (a == "--in-place") {
            o.inPlace = true;
        } else if (a == "--no-backup") {
            o.backup = false;
        } else if (a == "--verbose" || a == "-v") {
            o.verbose = true;
        } else if (in(valued, a)) {
            std::string v;
            if (!value(v)) return a + " needs a value";
            o.extra[a] = v;
        } else if (in(flags, a)) {
            o.extra[a] = "";
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            o.inputs.push_back(a);
        }
    }
    if (o.inputs.empty()) return "no input file";
    // Each target adds 0 or 1, so "-o x --in-place" gives 2 and is refused.
    int targets = !o.output.empty() + !o.outDir.empty() + o.inPlace;
    if (targets != 1) return "choose one of -o FILE, --out-dir DIR or --in-place";
    if (!o.output.empty() && (o.inputs.size() != 1 || fs::is_directory(PathFromUtf8(o.inputs[0]))))
        return "-o takes exactly one input file";
    return {};
}

namespace {

// Every batch command opens its songs as the editor does.
int RunJobs(const Context& ctx, const BatchOptions& options, const std::function<bool(TGMidi2&, std::string&)>& tool) {
    std::vector<Job> jobs;
    bool ok = true;
    for (const std::string& input : options.inputs) {
        fs::path p = PathFromUtf8(input);
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> found;
            // Folders that deny access are skipped; any other iterator error ends the walk
            // quietly, keeping what was found.
            for (auto it = fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec) && IsSongFile(it->path())) found.push_back(it->path());
            // Sorting fixes the processing order, which the directory walk leaves unspecified.
            std::sort(found.begin(), found.end());
            for (const fs::path& f : found) {
                std::string out;
                if (!options.outDir.empty())
                    out = (PathFromUtf8(options.outDir) / fs::relative(f, p, ec)).string();
                else if (options.inPlace)
                    out = f.string();
                jobs.push_back({f.string(), out});
            }
        } else {
            std::string out = options.output;
            // A single file given with --out-dir keeps only its file name.
            if (!options.outDir.empty()) out = (PathFromUtf8(options.outDir) / p.filename()).string();
            if (options.inPlace) out = input;
            jobs.push_back({input, out});
        }
    }
    // No job is left only when every input was a folder with no song in it.
    if (jobs.empty()) {
        std::fprintf(stderr, "sonaro-cli: no .mid or .kar file found\n");
        return 1;
    }
    const std::size_t n = jobs.size();
    const std::string done = LoadText(ctx.languageBase + kTextDone);
    const std::string failed = LoadText(ctx.languageBase + kTextFailed);
    for (std::size_t k = 0; k < n; ++k) {
        const Job& job = jobs[k];
        // A new song object for each job keeps nothing from the previous file.
        auto song = NewSong(ctx);
        OpenSong(*song, job.input);
        // What the reader left out would be lost from the file for good.
        std::string reason = ReadingFailure(*song);
        bool good = reason.empty();
        if (good && !tool(*song, reason)) good = false;
        if (good) {
            std::error_code ec;
            fs::path out = PathFromUtf8(job.output);
            // A folder that cannot be created is not reported here; the save that follows fails
            // and gives the reason.
            if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
            if (options.inPlace && options.backup) {
                // The backup goes beside the input as FILE.bak, replacing an older one, and a
                // failed copy keeps the file from being overwritten.
                fs::copy_file(PathFromUtf8(job.input), PathFromUtf8(job.input + ".bak"),
                              fs::copy_options::overwrite_existing, ec);
                if (ec) {
                    good = false;
                    reason = "the backup copy could not be written: " + ec.message();
                }
            }
            if (good && !song->SaveToFile(job.output)) {
                good = false;
                // The song's last log line becomes the reason for a failed save.
                reason = song->Log.back();
            }
        }
        if (good)
            std::printf("[%zu/%zu] %s -> %s: %s\n", k + 1, n, job.input.c_str(), job.output.c_str(), done.c_str());
        else
            std::printf("[%zu/%zu] %s: %s: %s\n", k + 1, n, job.input.c_str(), failed.c_str(), reason.c_str());
        if (options.verbose) PrintLog(*song, stdout);
        // Flushing after each file shows progress at once even when the output goes to a pipe.
        std::fflush(stdout);
        // One failed file makes the exit status 1, but the remaining files are still processed.
        ok = ok && good;
    }
    return ok ? 0 : 1;
}

}  // namespace

int RunBatch(const Context& ctx, const BatchOptions& options, const SongTool& tool) {
    return RunJobs(ctx, options, tool);
}

int RunEditBatch(const Context& ctx, const BatchOptions& options, const EditTool& tool) {
    return RunJobs(ctx, options, [&tool](TGMidi2& song, std::string& reason) { return tool(song, reason); });
}

}  // namespace sonaro::cli
