// sonaro-cli: the song core from the command line.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GM2Class.h"
#include "PlayerForm.h"
#include "StringTable.h"
#include "SystemOutputs.h"

using namespace sonaro;

namespace {

const char* const kUsage =
    "usage: sonaro-cli [--lang pl|en|sk|de|nl] COMMAND ARGS...\n"
    "\n"
    "commands:\n"
    "  dump FILE        print the song's events, one record a line\n"
    "  info FILE        print the header values, length and the log of a song\n"
    "  save IN OUT      load IN and save it as a Standard MIDI File OUT\n"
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
    "options:\n"
    "  --lang CODE      language of the messages (default: from LANG, else English)\n"
    "  --help           show this text\n"
    "  --version        show the version\n";

int Usage(const char* problem = nullptr) {
    if (problem) std::fprintf(stderr, "sonaro-cli: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// Log lines may hold CR LF inside; a terminal wants plain line feeds.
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

struct Context {
    int languageBase = kEnglish;
    std::vector<std::string> args;
};

// True when `args` holds an option, which these commands do not take.
bool HasOption(const Context& ctx) {
    for (const std::string& a : ctx.args)
        if (a.size() > 1 && a[0] == '-') return true;
    return false;
}

std::unique_ptr<TGMidi2> NewSong(const Context& ctx, const char* argv0) {
    std::string folder = argv0;
    std::size_t cut = folder.find_last_of("/\\");
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    auto song = std::make_unique<TGMidi2>(folder);
    song->ApplyLanguage(ctx.languageBase);
    return song;
}

int CmdDump(const Context& ctx, const char* argv0) {
    if (HasOption(ctx)) return Usage("dump takes no options");
    if (ctx.args.size() != 1) return Usage("dump takes one file");
    auto song = NewSong(ctx, argv0);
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

int CmdInfo(const Context& ctx, const char* argv0) {
    if (HasOption(ctx)) return Usage("info takes no options");
    if (ctx.args.size() != 1) return Usage("info takes one file");
    auto song = NewSong(ctx, argv0);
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

int CmdSave(const Context& ctx, const char* argv0) {
    if (HasOption(ctx)) return Usage("save takes no options");
    if (ctx.args.size() != 2) return Usage("save takes an input and an output file");
    auto song = NewSong(ctx, argv0);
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


// ---------------------------------------------------------------- playing

volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int) { gInterrupted = 1; }

// What play and render take after the file names.
struct PlayOptions {
    std::vector<std::string> files;
    std::string port;
    bool portGiven = false;
    int bar = 1;
    int channel = 0;  // 1..16; 0 for all
    int speedCommand = 0;
    std::string wav;

    int32_t StartParam() const { return bar << 16 | (channel ? channel - 1 : 16); }
};

bool ParseNumber(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::atoi(s.c_str());
    return out >= lo && out <= hi;
}

// Returns an empty text when the options are good, else what is wrong.
std::string ParsePlayOptions(const Context& ctx, bool withPortAndWav, PlayOptions& o) {
    const std::vector<std::string>& a = ctx.args;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& k = a[i];
        if (k.size() < 2 || k[0] != '-') {
            o.files.push_back(k);
            continue;
        }
        if (i + 1 >= a.size()) return k + " needs a value";
        const std::string& v = a[++i];
        if (k == "--bar") {
            if (!ParseNumber(v, 1, 0xFFFF, o.bar)) return "--bar takes a bar number from 1 to 65535";
        } else if (k == "--channel") {
            if (!ParseNumber(v, 1, 16, o.channel)) return "--channel takes 1 to 16";
        } else if (k == "--speed") {
            if (v == "0.5")
                o.speedCommand = kCmdSpeedHalf;
            else if (v == "1" || v == "1.0")
                o.speedCommand = kCmdSpeedNormal;
            else if (v == "2" || v == "2.0")
                o.speedCommand = kCmdSpeedDouble;
            else
                return "--speed takes 0.5, 1 or 2";
        } else if (withPortAndWav && k == "--port") {
            o.port = v;
            o.portGiven = true;
        } else if (withPortAndWav && k == "--wav") {
            o.wav = v;
        } else {
            return "unknown option " + k;
        }
    }
    return {};
}

// The bar and beat shown while playing: restarted by the position the player
// reports, moved on by each beat with the numerator of the meter in force.
struct BeatCounter {
    int bar = 1, beat = 1, beatsPerBar = 4;
    void Restart(int32_t position) {
        beatsPerBar = 4;
        bar = static_cast<int>(static_cast<uint32_t>(position) >> 16);
        beat = position & 0xFFFF;
    }
    void Beat(int numerator) {
        if (numerator < beatsPerBar) beatsPerBar = numerator;
        if (++beat > beatsPerBar) {
            beat = 1;
            ++bar;
        }
        if (numerator > beatsPerBar) beatsPerBar = numerator;
    }
    std::string Text() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%03d-%02d", bar, beat);
        return buf;
    }
};

// A syllable as text: control characters (line breaks of karaoke lyrics) as escapes.
std::string Printable(const std::string& s) {
    std::string r;
    for (unsigned char c : s) {
        if (c == '\r') r += "\\r";
        else if (c == '\n') r += "\\n";
        else if (c == '\t') r += "\\t";
        else if (c < 0x20) r += '?';
        else r += static_cast<char>(c);
    }
    return r;
}

std::unique_ptr<TGMidi2> LoadSong(const Context& ctx, const char* argv0, const std::string& file) {
    auto song = NewSong(ctx, argv0);
    song->LoadFromFile(file);
    if (!song->Loaded) PrintLog(*song, stderr);
    return song;
}

int CmdPorts(const Context& ctx, const char*) {
    if (!ctx.args.empty()) return Usage("ports takes no arguments");
    TSystemOutputs outputs;
    std::vector<TOutputEntry> list = outputs.List();
    for (const TOutputEntry& e : list) {
        if (e.Error.empty())
            std::printf("%s\n", e.Name.c_str());
        else
            std::fprintf(stderr, "%s\n", e.Error.c_str());
    }
    if (list.empty()) {
        std::fprintf(stderr, "%s\n", LoadText(ctx.languageBase + kTextNoInstrument).c_str());
        return 1;
    }
    return 0;
}

int CmdPlay(const Context& ctx, const char* argv0) {
    PlayOptions o;
    std::string bad = ParsePlayOptions(ctx, true, o);
    if (!bad.empty()) return Usage(bad.c_str());
    if (o.files.size() != 1) return Usage("play takes one file");
    auto song = LoadSong(ctx, argv0, o.files[0]);
    if (!song->Loaded) return 1;
    std::vector<int> lyrics;
    for (std::size_t i = 0; i < song->Events.size(); ++i)
        if (song->Events[i].Code() == kMetaLyric) lyrics.push_back(static_cast<int>(i));

    TSynthOptions synth;
    if (!o.wav.empty()) {
        synth.Audio = "file";
        synth.WavFile = o.wav;
    }
    TSystemOutputs outputs(synth);
    TSteadyClock clock;
    TMessageQueue queue;
    TPlayerHiden player(*song, clock, queue);
    player.LanguageBase = ctx.languageBase;
    bool failed = false;
    player.ShowMessage = [&failed](const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        failed = true;
    };
    // Without --port no name matches and the mapper's stand-in plays.
    player.OpenOutput(o.portGiven ? o.port : std::string(), outputs);
    if (!player.HasOutput()) {
        std::fprintf(stderr, "sonaro-cli: `sonaro-cli ports` lists the outputs; without a sound card, "
                             "--wav OUT.wav plays the built-in synth into a file\n");
        return 1;
    }
    std::printf("output: %s\n", player.OutputName().c_str());
    std::fflush(stdout);

    gInterrupted = 0;
    struct sigaction sa = {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    struct sigaction old = {};
    sigaction(SIGINT, &sa, &old);

    player.HandleCommand(kCmdStart, o.StartParam());
    if (player.PlayState() == 0) {
        sigaction(SIGINT, &old, nullptr);
        std::fprintf(stderr, "sonaro-cli: the player could not start its timer\n");
        return 1;
    }
    if (o.speedCommand) player.HandleCommand(o.speedCommand, 0);

    BeatCounter pos;
    int lyric = 0;
    bool interrupted = false;
    TPlayerMessage m;
    for (bool stopped = false; !stopped;) {
        while (queue.Pop(m)) {
            if (m.Msg == PlayerCommand) {
                player.HandleCommand(m.Code, m.Param);
                continue;
            }
            switch (m.Code) {
            case kNotifyPosition:
                pos.Restart(m.Param);
                std::printf("%s\n", pos.Text().c_str());
                break;
            case kNotifyBeat:
                pos.Beat(m.Param);
                std::printf("%s\n", pos.Text().c_str());
                break;
            case kNotifyLyricCount: lyric = m.Param; break;
            case kNotifyLyric:
                if (lyric >= 0 && static_cast<std::size_t>(lyric) < lyrics.size())
                    std::printf("lyric: %s\n", Printable(song->MetaText(lyrics[lyric])).c_str());
                ++lyric;
                break;
            case kNotifyState:
                if (m.Param == kStateStopped) stopped = true;
                break;
            default: break;
            }
        }
        std::fflush(stdout);
        if (stopped || player.PlayState() == 0) break;
        if (gInterrupted) {
            player.StopAndWait();
            interrupted = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    player.CloseOutput();
    sigaction(SIGINT, &old, nullptr);
    if (interrupted) return 130;
    return failed ? 1 : 0;
}

int CmdRender(const Context& ctx, const char* argv0) {
    PlayOptions o;
    std::string bad = ParsePlayOptions(ctx, false, o);
    if (!bad.empty()) return Usage(bad.c_str());
    if (o.files.size() != 2) return Usage("render takes a song and a WAV file");
    auto song = LoadSong(ctx, argv0, o.files[0]);
    if (!song->Loaded) return 1;
    TRenderOptions r;
    r.Start = o.StartParam();
    r.SpeedCommand = o.speedCommand;
    std::string error;
    double seconds = 0;
    if (!RenderSong(*song, o.files[1], r, error, &seconds)) {
        std::fprintf(stderr, "sonaro-cli: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %.3f s\n", o.files[1].c_str(), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Context ctx;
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
        if (a == "--lang") {
            if (++i >= argc) return Usage("--lang needs a language code");
            ctx.languageBase = LanguageBaseFromCode(argv[i]);
            if (!ctx.languageBase) return Usage("unknown language");
            continue;
        }
        // Options after the command belong to it.
        if (command.empty() && a.size() > 1 && a[0] == '-') return Usage(("unknown option " + a).c_str());
        if (command.empty())
            command = a;
        else
            ctx.args.push_back(a);
    }
    if (command.empty()) return Usage("no command given");
    if (command == "dump") return CmdDump(ctx, argv[0]);
    if (command == "info") return CmdInfo(ctx, argv[0]);
    if (command == "save") return CmdSave(ctx, argv[0]);
    if (command == "ports") return CmdPorts(ctx, argv[0]);
    if (command == "play") return CmdPlay(ctx, argv[0]);
    if (command == "render") return CmdRender(ctx, argv[0]);
    return Usage(("unknown command " + command).c_str());
}
