// sonaro-play: ports, play and render, the song through the player engine.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Cli.h"
#include "PlayerForm.h"
#include "StringTable.h"
#include "SystemOutputs.h"

namespace sonaro::cli {

namespace {

// ---------------------------------------------------------------- playing

volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int) {
    gInterrupted = 1;
}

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
        if (c == '\r')
            r += "\\r";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\t')
            r += "\\t";
        else if (c < 0x20)
            r += '?';
        else
            r += static_cast<char>(c);
    }
    return r;
}

std::unique_ptr<TGMidi2> LoadSong(const Context& ctx, const std::string& file) {
    auto song = NewSong(ctx);
    song->LoadFromFile(file);
    if (!song->Loaded) PrintLog(*song, stderr);
    return song;
}

}  // namespace

int CmdPorts(const Context& ctx) {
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

int CmdPlay(const Context& ctx) {
    PlayOptions o;
    std::string bad = ParsePlayOptions(ctx, true, o);
    if (!bad.empty()) return Usage(bad.c_str());
    if (o.files.size() != 1) return Usage("play takes one file");
    auto song = LoadSong(ctx, o.files[0]);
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
        std::fprintf(stderr,
                     "sonaro-cli: `sonaro-cli ports` lists the outputs; without a sound card, "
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
                case kNotifyLyricCount:
                    lyric = m.Param;
                    break;
                case kNotifyLyric:
                    if (lyric >= 0 && static_cast<std::size_t>(lyric) < lyrics.size())
                        std::printf("lyric: %s\n", Printable(song->MetaText(lyrics[lyric])).c_str());
                    ++lyric;
                    break;
                case kNotifyState:
                    if (m.Param == kStateStopped) stopped = true;
                    break;
                default:
                    break;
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

int CmdRender(const Context& ctx) {
    PlayOptions o;
    std::string bad = ParsePlayOptions(ctx, false, o);
    if (!bad.empty()) return Usage(bad.c_str());
    if (o.files.size() != 2) return Usage("render takes a song and a WAV file");
    auto song = LoadSong(ctx, o.files[0]);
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

}  // namespace sonaro::cli
