// What the commands of sonaro-cli and sonaro-play share.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GM2Class.h"

namespace sonaro::cli {

struct Context {
    int languageBase = 2000;
    std::string binFolder;          // the folder of the running program, with its separator
    std::string programFolder;      // the data folder (DataFolder), with its separator
    std::vector<std::string> args;  // everything after the command
};

// Reads the command line of either program into `ctx` and `command`. Returns
// -1 when there is a command to run, else the exit status of what was done
// instead (help, version, a usage error).
int ParseCommandLine(int argc, char** argv, Context& ctx, std::string& command);

// String-table ids (relative to the language base) of the batch outcomes.
inline constexpr int kTextDone = 812;
inline constexpr int kTextFailed = 814;

// A text of several lines (CR LF or LF between them) as one line, "; " between.
std::string OneLine(const std::string& text);

// Why a song just read must not be used (not read at all, or read with
// tracks or events left out); empty when it may.
std::string ReadingFailure(const TRdzen& song);

// Prints the problem and the usage text to standard error; returns 2.
int Usage(const std::string& problem = {});

// Prints the song's log, one line each (CR LF inside a line becomes a line feed).
void PrintLog(const TRdzen& song, std::FILE* to);

// A song object of the level the command needs, with its messages in the
// chosen language. Only the GM2 level reads a data file (its dictionary), and
// the levels below it load and save alike, so a command that neither edits nor
// validates takes the file level.
template <class Song = TGMidi2>
std::unique_ptr<Song> NewSong(const Context& ctx) {
    auto song = std::make_unique<Song>(ctx.programFolder);
    song->ApplyLanguage(ctx.languageBase);
    return song;
}

// --- batch commands ---
// Common options: files and folders (walked recursively for .mid and .kar),
// -o FILE (one input), --out-dir DIR (many), --in-place (keeps FILE.bak unless
// --no-backup), --verbose (the song's log lines of each file).
struct BatchOptions {
    std::vector<std::string> inputs;
    std::string output;
    std::string outDir;
    bool inPlace = false;
    bool backup = true;
    bool verbose = false;
    // The command's own options: name (with dashes) -> value ("" for a flag).
    std::map<std::string, std::string> extra;
};

// Parses args into `options`. `valued` and `flags` name the command's own
// options. Returns an empty text, or the usage problem.
std::string ParseBatchOptions(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                              const std::vector<std::string>& flags, BatchOptions& options);

// The tool run on each loaded song; returns false (with a reason) when the
// song must not be written.
using SongTool = std::function<bool(TGMidi2& song, std::string& reason)>;
// A tool of the editing level, which needs no dictionary.
using EditTool = std::function<bool(TMidi& song, std::string& reason)>;

// Loads every input, runs the tool, writes the result; a file that fails is
// reported and the others go on. Returns the exit status: 0 when every file
// succeeded, 1 otherwise.
int RunBatch(const Context& ctx, const BatchOptions& options, const SongTool& tool);
int RunEditBatch(const Context& ctx, const BatchOptions& options, const EditTool& tool);

// The command of each batch tool, in its own file.
int CmdFixGateTimes(const Context& ctx);
int CmdRemoveDuplicates(const Context& ctx);

}  // namespace sonaro::cli
