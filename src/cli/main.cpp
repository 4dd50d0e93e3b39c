// sonaro-cli: the song core from the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Cli.h"
#include "DataFolder.h"
#include "StringTable.h"

namespace sonaro::cli {

namespace {
const char* const kUsage =
    "usage: sonaro-cli [--lang pl|en|sk|de|nl] COMMAND ARGS...\n"
    "\n"
    "commands:\n"
    "  dump FILE        print the song's events, one record a line\n"
    "  list [--codepage N] FILE  print the event list as the editor shows it: offset,\n"
    "                   bar:beat:tick, channel, event, data, separated by tabs, a row a\n"
    "                   line; N: the code page of the song's texts (default 1250; 1251,\n"
    "                   1252, 1257, 28591, 28592, 65001)\n"
    "  info FILE        print the header values, length and the log of a song\n"
    "  save IN OUT      load IN and save it as a Standard MIDI File OUT\n"
    "\n"
    "  ports            list the MIDI outputs, one a line (the built-in synth last)\n"
    "  play FILE        play the song, showing the bar-beat and the lyrics as they pass;\n"
    "                   Ctrl+C stops it\n"
    "      --port NAME    the output called NAME exactly (default: the built-in synth)\n"
    "      --bar N        start at bar N (default 1)\n"
    "      --channel N    play only the notes of channel N (1-16)\n"
    "      --speed S      0.5, 1 or 2 (from the first beat on)\n"
    "      --wav OUT      the built-in synth plays into the WAV file OUT instead of\n"
    "                     the sound card, in real time\n"
    "  render FILE OUT  render the song with the built-in synth into the WAV file OUT,\n"
    "                   faster than real time (takes --bar, --channel, --speed too)\n"
    "\n"
    "batch commands (FILE... are files or folders, walked for .mid and .kar):\n"
    "  fix-gate-times FILE...     give every note a length and end overlapping notes\n"
    "  remove-duplicates FILE...  remove notes struck twice on one channel, key and tick\n"
    "  validate FILE...           prepare songs for the instrument (Validation SMF, actions 1..9:\n"
    "                             1 soft notes, 2 unneeded events, 3 NRPN to CC, 4 CC7 to CC11,\n"
    "                             5 repeated states, 6 set-up block, 7 GM2 banks, 8 duplicate notes,\n"
    "                             9 gate times); --skip N,... | --only N,...; --instrument FILE.idl\n"
    "  revoice FILE...            Super Revoice: voices, volume and effect sends for the instrument\n"
    "      --prepare full|banks|none  what runs first (default full); --settings FILE  revoice.ini or .srv\n"
    "  text-to-lyric FILE...      turn text events into lyrics, \"/\" and \"\\\" into line breaks\n"
    "  remove-diacritics FILE...  accented letters of text events to plain ones (code page 1250)\n"
    "  format-lyrics --mode 0|1|2 FILE...  line breaks at the end of a line's last syllable,\n"
    "                             empty lyrics removed; 1 also lower case, 2 also upper case\n"
    "  lyrics FILE [--encoding CP]  one song's lyric text in UTF-8, a karaoke line a line;\n"
    "                             CP: the song's single-byte code page (default CP1250)\n"
    "  batch options: -o FILE (one input) | --out-dir DIR | --in-place [--no-backup]; --verbose\n"
    "\n"
    "  syllables [--lang LANG] TEXT...  each line of TEXT (UTF-8) with \"-\" between its syllables;\n"
    "                   LANG: polski (default), english, deutsch, slovensky, nederlands\n"
    "\n"
    "options:\n"
    "  --lang CODE      language of the messages (default: from LANG, else English)\n"
    "  --help           show this text\n"
    "  --version        show the version\n";

}  // namespace

int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "sonaro-cli: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

void PrintLog(const TRdzen& song, std::FILE* to) {
    for (const std::string& line : song.Log) {
        std::string s;
        s.reserve(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
            s += line[i];
        }
        std::fprintf(to, "%s\n", s.c_str());
    }
}

std::unique_ptr<TGMidi2> NewSong(const Context& ctx) {
    auto song = std::make_unique<TGMidi2>(ctx.programFolder);
    song->ApplyLanguage(ctx.languageBase);
    return song;
}

namespace {

int CmdDump(const Context& ctx) {
    if (ctx.args.size() != 1) return Usage("dump takes one file");
    auto song = NewSong(ctx);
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
    auto song = NewSong(ctx);
    song->LoadFromFile(ctx.args[0]);
    const TGMidi2& s = *song;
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
    std::printf("log:\n");
    PrintLog(s, stdout);
    return s.Loaded ? 0 : 1;
}

int CmdSave(const Context& ctx) {
    if (ctx.args.size() != 2) return Usage("save takes an input and an output file");
    auto song = NewSong(ctx);
    song->LoadFromFile(ctx.args[0]);
    if (!song->Loaded) {
        std::fprintf(stderr, "%s\n", song->Log.back().c_str());
        return 1;
    }
    bool ok = song->SaveToFile(ctx.args[1]);
    if (!ok) {
        std::fprintf(stderr, "%s\n", song->Log.back().c_str());
        return 1;
    }
    return 0;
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
int CmdPorts(const Context& ctx);
int CmdPlay(const Context& ctx);
int CmdRender(const Context& ctx);
int CmdList(const Context& ctx);
int CmdSyllables(const Context& ctx);
}  // namespace sonaro::cli

int main(int argc, char** argv) {
    Context ctx;
    ctx.programFolder = DataFolder(ProgramFolder(argc > 0 ? argv[0] : nullptr));
    if (const char* lang = std::getenv("LANG")) {
        int base = LanguageBaseFromCode(lang);
        if (base) ctx.languageBase = base;
    }
    std::string command;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (command.empty() && (a == "--help" || a == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (command.empty() && a == "--version") {
            std::printf("sonaro-cli %s\n", SONARO_VERSION);
            return 0;
        }
        // After `syllables`, --lang names the language of the text.
        if (command == "syllables") {
            ctx.args.push_back(a);
            continue;
        }
        if (a == "--lang") {
            if (++i >= argc) return Usage("--lang needs a language code");
            ctx.languageBase = LanguageBaseFromCode(argv[i]);
            if (!ctx.languageBase) return Usage("unknown language");
            continue;
        }
        if (command.empty() && a.size() > 1 && a[0] == '-') return Usage("unknown option " + a);
        if (command.empty())
            command = a;
        else
            ctx.args.push_back(a);
    }
    if (command.empty()) return Usage("no command given");
    if (command == "save") return CmdSave(ctx);
    if (command == "fix-gate-times") return CmdFixGateTimes(ctx);
    // validation commands
    if (command == "validate") return CmdValidate(ctx);

    if (command == "remove-duplicates") return CmdRemoveDuplicates(ctx);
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
    if (command == "ports") return CmdPorts(ctx);
    if (command == "play") return CmdPlay(ctx);
    if (command == "render") return CmdRender(ctx);
    if (command == "syllables") return CmdSyllables(ctx);
    return Usage("unknown command " + command);
}
