// The command line and the texts that sonaro-cli and sonaro-play share: the
// playing commands run in sonaro-play, but the user types them to sonaro-cli.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Cli.h"
#include "DataFolder.h"
#include "StringTable.h"

namespace sonaro::cli {

namespace {
// The full text goes to stdout for --help and to stderr when Usage is called without a problem.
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
    "  tempo --bpm N FILE...      every tempo faster (N > 0) or slower by N beats per minute, -30..30\n"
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
    "  split FILE... --channel N (--keys K,K,... | --template NAME) --to M\n"
    "                             move keys of channel N (1-16) to channel M over the whole song, as\n"
    "                             the drum and note splitter does; NAME: a [DRUM] template of\n"
    "                             defsysex.ini for a drum channel, \"------------\" or \"MegaVoice FX\"\n"
    "                             for a melodic one; of its keys only those the channel plays\n"
    "  channel copy|move|merge|remove FILE... --channel N [--to M] [--with LIST]\n"
    "                             whole-channel operations of the channels manager over the whole\n"
    "                             song; copy, move and merge need --to M; merge carries LIST (default\n"
    "                             notes): notes,pitchbend,modulation,breath,controllers,\n"
    "                             channelpressure,polypressure\n"
    "  chord-names FILE... (--channels N[,N...] | --auto) [--replace]\n"
    "                             chord name events from the notes of channels N (1-16); --auto: the\n"
    "                             melodic channels that give the most chord changes; --replace first\n"
    "                             deletes the song's chord name events\n"
    "  chord-notes FILE... --to M  the chord name events as notes of channel M (1-16)\n"
    "  remove-modulators FILE... --channel N  delete the after touch and the controllers 1, 2, 76,\n"
    "                             77 and 78 of channel N\n"
    "  legato FILE... --channel N [--pause TICKS] [--extend]\n"
    "                             notes of channel N held to the next note unless the pause is longer\n"
    "                             than TICKS (default two quarter notes); --extend lengthens the others\n"
    "                             to the nearest note value\n"
    "  glue FILE... --channel N   join each note of channel N to the same key struck where it ends\n"
    "  batch options: -o FILE (one input) | --out-dir DIR | --in-place [--no-backup]; --verbose\n"
    "\n"
    "  mixer FILE [--json]  the mixing console of the song: each channel's voice, levels, pan and\n"
    "                   sound controllers before its first note, note range and velocities,\n"
    "                   and the drum key settings of channel 10 (--json: with the events' indices)\n"
    "  mixer FILE --set CH:FIELD=VALUE... (-o OUT | --in-place [--no-backup]) [--verbose]\n"
    "                   change settings as the console's Apply does; FIELD: bankMsb bankLsb program\n"
    "                   pan volume reverb chorus effect4 (the four levels also take 64.5) cc71..cc78,\n"
    "                   or on channel 10 keyK.PARAM (PARAM: cutoff resonance attack decay pitch pan\n"
    "                   level reverb); VALUE 0..127\n"
    "\n"
    "  syllables [--lang LANG] TEXT...  each line of TEXT (UTF-8) with \"-\" between its syllables;\n"
    "                   LANG: polski (default), english, deutsch, slovensky, nederlands\n"
    "\n"
    "options:\n"
    "  --lang CODE      language of the messages (default: from LANG, else English)\n"
    "  --help           show this text\n"
    "  --version        show the version\n";

}  // namespace

// With a problem, a single line goes to stderr instead of the whole text; 2 is the usage-error
// status the callers return.
int Usage(const std::string& problem) {
    // The whole text would bury the one line that says what is wrong.
    if (problem.empty())
        std::fputs(kUsage, stderr);
    else
        std::fprintf(stderr, "sonaro-cli: %s; see sonaro-cli --help\n", problem.c_str());
    return 2;
}

std::string ReadingFailure(const TRdzen& song) {
    // A song that did not load gives its last log line, or "not read" when the log is empty.
    if (!song.Loaded) return song.Log.empty() ? std::string("not read") : song.Log.back();
    // A loaded song that lost tracks or events gives its loss text folded onto one line; otherwise
    // it returns empty and the song may be used.
    return song.ReadingLostData() ? OneLine(song.ReadLoss) : std::string();
}

std::string OneLine(const std::string& text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            s += text[i];
            continue;
        }
        // A CR LF pair counts as one break.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        // A break at the very end adds nothing, and consecutive breaks each add one: "a\r\nb\n"
        // gives "a; b", and "a\n\nb" gives "a; ; b".
        if (i + 1 < text.size()) s += "; ";
    }
    return s;
}

void PrintLog(const TRdzen& song, std::FILE* to) {
    for (const std::string& line : song.Log) {
        std::string s;
        s.reserve(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Only the CR of a CR LF pair is dropped, so the LF remains as the line break; a lone
            // CR is printed as it is.
            if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') continue;
            s += line[i];
        }
        std::fprintf(to, "%s\n", s.c_str());
    }
}

int ParseCommandLine(int argc, char** argv, Context& ctx, std::string& command) {
    // The data folder is derived from the program's own folder, which comes from argv[0] when
    // there is one.
    ctx.binFolder = ProgramFolder(argc > 0 ? argv[0] : nullptr);
    ctx.programFolder = DataFolder(ctx.binFolder);
    if (const char* lang = std::getenv("LANG")) {
        // An unrecognised LANG gives 0 and keeps the default language base, whereas an unknown
        // --lang is a usage error.
        int base = LanguageBaseFromCode(lang);
        if (base) ctx.languageBase = base;
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // --help and --version count only before the command; after it they are passed to the
        // command as arguments.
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
            // Every argument after `syllables`, --lang included, goes to the command as it is.
            ctx.args.push_back(a);
            continue;
        }
        if (a == "--lang") {
            // --lang is taken before or after any command other than syllables, and it needs a
            // following code.
            if (++i >= argc) return Usage("--lang needs a language code");
            ctx.languageBase = LanguageBaseFromCode(argv[i]);
            if (!ctx.languageBase) return Usage("unknown language");
            continue;
        }
        // A dash argument before the command is unknown here; after the command, such arguments go
        // to the command, whose own parser judges them.
        if (command.empty() && a.size() > 1 && a[0] == '-') return Usage("unknown option " + a);
        if (command.empty())
            command = a;
        else
            ctx.args.push_back(a);
    }
    if (command.empty()) return Usage("no command given");
    // -1 tells the caller that `command` and ctx.args are ready to run.
    return -1;
}

}  // namespace sonaro::cli
