// sonaro-cli: the song core from the command line. The playing commands run
// in sonaro-play beside it, so that the others load no sound library.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Cli.h"

namespace sonaro::cli {

namespace {

int CmdDump(const Context& ctx) {
    if (ctx.args.size() != 1) return Usage("dump takes one file");
    auto song = NewSong<TRdzen>(ctx);
    song->LoadFromFile(ctx.args[0]);
    std::string out;
    out.reserve(song->Events.size() * 16);
    char num[16];
    for (const TEventTab& e : song->Events) {
        for (std::size_t k = 0; k < e.size(); ++k) {
            if (k) out += ' ';
            int n = std::snprintf(num, sizeof num, "%d", e[k]);
            out.append(num, static_cast<std::size_t>(n));
        }
        out += '\n';
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    PrintLog(*song, stderr);
    return song->Loaded ? 0 : 1;
}

int CmdInfo(const Context& ctx) {
    if (ctx.args.size() != 1) return Usage("info takes one file");
    auto song = NewSong<TRdzen>(ctx);
    song->LoadFromFile(ctx.args[0]);
    const TRdzen& s = *song;
    std::printf("file:        %s\n", s.FileName.c_str());
    if (s.Format != 0xFFFF) {
        std::printf("kind:        %s\n", s.StyleData ? "style file (SFF)" : ("SMF" + std::to_string(s.Format)).c_str());
        std::printf("format:      %u\n", s.Format);
        std::printf("tracks:      %u\n", s.TrackCount);
        std::printf("resolution:  %u ticks per quarter note\n", s.Ppqn);
    }
    if (s.Loaded) {
        int64_t length = s.SongLength();
        std::printf("events:      %zu\n", s.Events.size());
        std::printf("length:      %lld ticks, ends at %s\n", static_cast<long long>(length),
                    s.TickToBarBeat(static_cast<int>(std::min<int64_t>(length, INT32_MAX))).c_str());
        if (s.StyleData)
            std::printf("style data:  CASM %zu, OTSc %zu, FNRc %zu bytes\n", s.CasmChunk.size(), s.OtscChunk.size(),
                        s.FnrcChunk.size());
    }
    if (s.ReadingLostData()) std::printf("damaged:     %s\n", OneLine(s.ReadLoss).c_str());
    std::printf("log:\n");
    PrintLog(s, stdout);
    return s.Loaded && !s.ReadingLostData() ? 0 : 1;
}

int CmdSave(const Context& ctx) {
    if (ctx.args.size() != 2) return Usage("save takes an input and an output file");
    auto song = NewSong<TRdzen>(ctx);
    song->LoadFromFile(ctx.args[0]);
    if (const std::string why = ReadingFailure(*song); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    bool ok = song->SaveToFile(ctx.args[1]);
    if (!ok) {
        std::fprintf(stderr, "%s\n", song->Log.back().c_str());
        return 1;
    }
    return 0;
}

// Runs sonaro-play from this program's folder in place of this process, with
// the same arguments: its exit status is the command's.
int RunPlayProgram(const Context& ctx, int argc, char** argv) {
    const std::string path = ctx.binFolder + "sonaro-play";
    std::vector<char*> args(argv, argv + argc);
    args[0] = const_cast<char*>(path.c_str());
    args.push_back(nullptr);
    std::fflush(stdout);
    execv(path.c_str(), args.data());
    const int error = errno;
    std::fprintf(stderr, "sonaro-cli: the playing commands need sonaro-play beside sonaro-cli: %s: %s\n", path.c_str(),
                 std::strerror(error));
    return 2;
}

}  // namespace

}  // namespace sonaro::cli

using namespace sonaro;
using namespace sonaro::cli;

namespace sonaro::cli {
int CmdValidate(const Context& ctx);
int CmdRevoice(const Context& ctx);
int CmdTextToLyric(const Context& ctx);
int CmdRemoveDiacritics(const Context& ctx);
int CmdFormatLyrics(const Context& ctx);
int CmdLyrics(const Context& ctx);
int CmdList(const Context& ctx);
int CmdSyllables(const Context& ctx);
int CmdTempo(const Context& ctx);
int CmdMixer(const Context& ctx);
int CmdSplit(const Context& ctx);
int CmdChannel(const Context& ctx);
int CmdChordNames(const Context& ctx);
int CmdChordNotes(const Context& ctx);
int CmdRemoveModulators(const Context& ctx);
int CmdLegato(const Context& ctx);
int CmdGlue(const Context& ctx);
}  // namespace sonaro::cli

int main(int argc, char** argv) {
    Context ctx;
    std::string command;
    const int done = ParseCommandLine(argc, argv, ctx, command);
    if (done >= 0) return done;
    if (command == "save") return CmdSave(ctx);
    if (command == "fix-gate-times") return CmdFixGateTimes(ctx);
    // validation commands
    if (command == "validate") return CmdValidate(ctx);

    if (command == "remove-duplicates") return CmdRemoveDuplicates(ctx);
    if (command == "tempo") return CmdTempo(ctx);
    if (command == "mixer") return CmdMixer(ctx);
    if (command == "split") return CmdSplit(ctx);
    if (command == "channel") return CmdChannel(ctx);
    if (command == "chord-names") return CmdChordNames(ctx);
    if (command == "chord-notes") return CmdChordNotes(ctx);
    if (command == "remove-modulators") return CmdRemoveModulators(ctx);
    if (command == "legato") return CmdLegato(ctx);
    if (command == "glue") return CmdGlue(ctx);
    // revoice commands
    if (command == "revoice") return CmdRevoice(ctx);

    if (command == "dump") return CmdDump(ctx);
    if (command == "list") return CmdList(ctx);
    // text commands
    if (command == "text-to-lyric") return CmdTextToLyric(ctx);
    if (command == "remove-diacritics") return CmdRemoveDiacritics(ctx);
    if (command == "format-lyrics") return CmdFormatLyrics(ctx);
    if (command == "lyrics") return CmdLyrics(ctx);

    if (command == "info") return CmdInfo(ctx);
    if (command == "ports" || command == "play" || command == "render") return RunPlayProgram(ctx, argc, argv);
    if (command == "syllables") return CmdSyllables(ctx);
    return Usage("unknown command " + command);
}
