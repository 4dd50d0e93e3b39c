/*
 * Implements the note and channel-message editors and the insert dialog on the song's event list.
 * In every record, element 0 is the delta ticks, element 1 the status or code, and the data
 * follow. FindNotePair adds up deltas to link a note on with its note off. ApplyNoteEdit adds them
 * up again before it writes, so it refuses a pair found in a list that has changed since.
 * ApplyNoteEdit and WriteChannelMessage check every index and value before they change any
 * element. InsertEventBefore builds its record with InsertKindRecord; for a note, it inserts and
 * moves the note off through TMidi before it adds the note on.
 */
#include "ChannelEdits.h"

#include <limits>

namespace sonaro {

namespace {

// Accepts kNoteOn plus a channel of 0..15. Note offs use the same codes here and differ only by a
// velocity of 0.
bool IsNoteCode(int32_t code) {
    return code >= kNoteOn && code <= kNoteOn + 15;
}

// Data bytes a channel message of `status` carries.
std::size_t DataBytes(int32_t status) {
    // Program change and channel pressure carry one data byte. Every other status passed here
    // carries two: note, poly pressure, control and pitch bend.
    return status == kProgram || status == kChannelPressure ? 1 : 2;
}

// A note on of the pair needs the same code (so the same channel) and key, and a velocity of at
// least 1. The size check comes before any indexing.
bool IsPairOn(const TEventTab& e, int32_t code, int32_t key) {
    return e.size() >= 4 && e[1] == code && e[2] == key && e[3] >= 1;
}

// The matching note off is the same code and key with velocity 0.
bool IsPairOff(const TEventTab& e, int32_t code, int32_t key) {
    return e.size() >= 4 && e[1] == code && e[2] == key && e[3] == 0;
}

}  // namespace

TNotePair FindNotePair(const TRdzen& song, int index) {
    TNotePair pair;
    const auto& ev = song.Events;
    // An index outside the list gives the default pair with both halves at -1, so Found() is
    // false.
    if (index < 0 || static_cast<std::size_t>(index) >= ev.size()) return pair;
    const TEventTab& e = ev[static_cast<std::size_t>(index)];
    // A record that is not a note, or that has a negative velocity, pairs with nothing.
    if (e.size() < 4 || !IsNoteCode(e[1]) || e[3] < 0) return pair;
    const int32_t code = e[1], key = e[2];
    if (e[3] >= 1) {
        pair.NoteOn = index;
        // The End of Track closes the list and is never a note off.
        for (std::size_t j = static_cast<std::size_t>(index) + 1; j + 1 < ev.size(); ++j) {
            // The gate counts the delta of every record after the note on, up to and including the
            // note off. Example: the note on, then a record with delta 10, then the off with delta
            // 20, gives a gate of 30.
            pair.GateTime += ev[j][0];
            if (IsPairOff(ev[j], code, key)) {
                pair.NoteOff = static_cast<int>(j);
                break;
            }
        }
    } else {
        pair.NoteOff = index;
        // Walks backwards from the off and adds its own delta and each earlier delta until the
        // record before is the matching on, whose own delta is not added. Example: on, x (delta
        // 5), off (delta 7): the walk adds 7, then 5, finds the on and gives 12, the same as the
        // forward search.
        for (std::size_t j = static_cast<std::size_t>(index);; --j) {
            pair.GateTime += ev[j][0];
            // At record 0 the search ends with no note on, and NoteOn stays -1.
            if (j == 0) break;
            if (IsPairOn(ev[j - 1], code, key)) {
                pair.NoteOn = static_cast<int>(j - 1);
                break;
            }
        }
    }
    return pair;
}

int64_t GateTimeMaximum(int64_t gateTime, int ppqn) {
    const int64_t four = int64_t{4} * ppqn;
    // With ppqn 480, four quarters is 1920. A gate of 1000 gives 1920; a gate of 3000 gives 6000.
    return gateTime < four ? four : 2 * gateTime;
}

TNoteLength NoteLengthOf(int64_t ticks, int ppqn) {
    // ticks <= 1.2 x value, kept in whole numbers: 5 x ticks <= 6 x value.
    const int64_t q = ppqn;
    // The loop's index becomes the enum value, so this order must match TNoteLength. With ppqn 480
    // the values are 60, 120, 240, 480 and 960. Ticks 130 give 650 <= 720, a Sixteenth; ticks 150
    // give 750 > 720 but <= 1440, an Eighth. Anything above 1.2 x 960 falls through to Whole.
    const int64_t values[] = {q / 8, q / 4, q / 2, q, 2 * q};
    for (int i = 0; i < 5; ++i)
        if (5 * ticks <= 6 * values[i]) return static_cast<TNoteLength>(i);
    return TNoteLength::Whole;
}

const char* NoteLengthPicture(TNoteLength length) {
    static constexpr std::array<const char*, kNoteLengthCount> names = {"TRZYDWA", "SZESNAS", "OOSEMKA",
                                                                        "CWIARTK", "POLNUTA", "CALANUT"};
    // The index follows the enum order, so the array and TNoteLength must stay in step.
    return names[static_cast<std::size_t>(length)];
}

int64_t NoteLengthButtonTicks(TNoteLength length, int ppqn) {
    const int64_t q = ppqn;
    switch (length) {
        case TNoteLength::ThirtySecond:
            // The shorter values divide first and then truncate twice. With ppqn 480 this gives
            // 54; with ppqn 100 it gives 12 * 9 / 10 = 10.
            return q / 8 * 9 / 10;
        case TNoteLength::Sixteenth:
            return q / 4 * 9 / 10;
        case TNoteLength::Eighth:
            return q / 2 * 9 / 10;
        case TNoteLength::Quarter:
            // With ppqn 480, Quarter is 432, Half is 864 and Whole is 1728.
            return q * 9 / 10;
        case TNoteLength::Half:
            return q * 18 / 10;
        case TNoteLength::Whole:
            return q * 36 / 10;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

bool ApplyNoteEdit(TMidi& song, const TNotePair& pair, const TNoteEdit& edit) {
    // The note on must come before its note off.
    if (!pair.Found() || pair.NoteOn >= pair.NoteOff || !song.ValidIndex(pair.NoteOff)) return false;
    if (edit.Channel < 0 || edit.Channel > 15 || edit.Key < 0 || edit.Key > 127 || edit.Velocity < 1 ||
        edit.Velocity > 127 || edit.GateTime < 1)
        return false;
    TEventTab& on = song.Events[static_cast<std::size_t>(pair.NoteOn)];
    TEventTab& off = song.Events[static_cast<std::size_t>(pair.NoteOff)];
    // Both records must still be a matching on (velocity >= 1) and off (velocity 0) of one code
    // and key; IsPairOff checks the off's size.
    if (on.size() < 4 || !IsNoteCode(on[1]) || !IsPairOn(on, on[1], on[2]) || !IsPairOff(off, on[1], on[2]))
        return false;
    // A song changed since the pair was found would move the wrong distance.
    int64_t gate = 0;
    // Adds deltas exactly as FindNotePair's forward walk does.
    for (int j = pair.NoteOn + 1; j <= pair.NoteOff; ++j) gate += song.Events[static_cast<std::size_t>(j)][0];
    if (gate != pair.GateTime) return false;
    // Example: a stored gate of 480 and an edited gate of 240 give a shift of -240.
    const int64_t shift = edit.GateTime - gate;
    // MoveNoteOff takes an int, so a shift outside int is refused before anything is written.
    if (shift < std::numeric_limits<int>::min() || shift > std::numeric_limits<int>::max()) return false;

    // Both halves get the same code and key so that they still pair after a change of channel.
    on[1] = off[1] = kNoteOn + edit.Channel;
    on[2] = off[2] = edit.Key;
    on[3] = edit.Velocity;
    // The move comes only after every check has passed and the bytes are written.
    song.MoveNoteOff(pair.NoteOff, static_cast<int>(shift), pair.NoteOn);
    return true;
}

bool IsChannelMessageAt(const TRdzen& song, int index, int32_t status) {
    if (index < 0 || static_cast<std::size_t>(index) >= song.Events.size()) return false;
    // Only a bare channel status is accepted: 0x80..kPitchBend with the low nibble 0, such as
    // 0xB0.
    if (status < 0x80 || status > kPitchBend || (status & 0x0F) != 0) return false;
    const TEventTab& e = song.Events[static_cast<std::size_t>(index)];
    // Compares the high nibble and ignores the record's channel. The record must hold delta,
    // status and every data byte.
    return e.size() >= 2 + DataBytes(status) && (e[1] & ~0x0F) == status;
}

bool WriteChannelMessage(TRdzen& song, int index, int32_t status, int channel, const std::vector<int>& data) {
    // The data count must match the status exactly.
    if (!IsChannelMessageAt(song, index, status) || data.size() != DataBytes(status)) return false;
    if (channel < -1 || channel > 15) return false;
    for (int v : data)
        if (v < 0 || v > 127) return false;
    TEventTab& e = song.Events[static_cast<std::size_t>(index)];
    // A channel of -1 keeps the record's channel nibble.
    if (channel >= 0) e[1] = status + channel;
    for (std::size_t i = 0; i < data.size(); ++i) e[2 + i] = data[i];
    return true;
}

std::string ProgramListEntry(int program) {
    static constexpr std::array<const char*, 128> names = {
        "GrandPiano",   "BrightPiano",  "ElecGrandPno", "Honkytonk",    "El.Piano1",    "El.Piano2",     "Harpsichord",
        "Clavi",        "Celesta",      "Glockenspiel", "MusicBox",     "Vibraphone",   "Marimba",       "Xylophone",
        "TubularBells", "Dulcimer",     "DrawbarOrgan", "Perc.Organ",   "RockOrgan",    "ChurchOrgan",   "ReedOrgan",
        "Accordion",    "Hamonica",     "TangoAccord",  "NylonGuitar",  "SteelGuitar",  "JazzGuitar",    "Clean Guitar",
        "MutedGuitar",  "Overdriven",   "Distortion",   "GtrHarmonics", "AcousticBass", "FingerBass",    "PickBass",
        "FretlessBass", "SlapBass1",    "SlapBass2",    "SynthBass1",   "SynthBass2",   "Violin",        "Viola",
        "Cello",        "Contrabass",   "Trem.Strings", "PizzicatoStr", "Orch.Harp",    "Timpani",       "Strings1",
        "Strings2",     "SynStrings1",  "SynStrings2",  "ChoirAahs",    "VoiceOohs",    "SynthVoice",    "OrchestraHit",
        "Trumpet",      "Trombone",     "Tuba",         "MutedTrumpet", "FrenchHorn",   "BrassSection",  "SynthBrass1",
        "SynthBrass2",  "SopranoSax",   "AltoSax",      "TenorSax",     "BaritoneSax",  "Oboe",          "EnglishHorn",
        "Bassoon",      "Clarinet",     "Piccolo",      "Flute",        "Recorder",     "PanFlute",      "BlownBottle",
        "Shakuhachi",   "Whistle",      "Ocarina",      "SquareLead",   "SawtoothLead", "CalliopeLead",  "ChiffLead",
        "CharangLead",  "VoiceLead",    "FifthsLead",   "Bass&Lead",    "NewAgePad",    "WarmPad",       "PolySynthPad",
        "ChoirPad",     "BowedPad",     "MetallicPad",  "HaloPad",      "SweepPad",     "Rain",          "SoundTrack",
        "Crystal",      "Atmosphere",   "Brightness",   "Goblins",      "Echoes",       "Sci-Fi",        "Sitar",
        "Banjo",        "Shamisen",     "Koto",         "Kalimba",      "Bagpipe",      "Fiddle",        "Shanai",
        "TinkleBell",   "Agogo",        "SteelDrums",   "Woodblock",    "TaikoDrum",    "MelodicTom",    "SynthDrum",
        "Rev.Cymbal",   "GtrFretNoise", "BreathNoise",  "Seashore",     "BirdTweet",    "TelephoneRing", "Helicopter",
        "Applause",     "Gunshot",
    };
    if (program < 0 || program > 127) return {};
    // Shown one-based: program 127 gives "128=Gunshot".
    return std::to_string(program + 1) + "=" + names[static_cast<std::size_t>(program)];
}

int PitchBendValue(int lsb, int msb) {
    // Example: lsb 0, msb 64 gives 8192 - 8192 = 0; lsb 127, msb 127 gives 8191; lsb 0, msb 0
    // gives -8192.
    return msb * 128 + lsb + kPitchBendMin;
}

std::pair<int, int> PitchBendBytes(int value) {
    // Because 8192 is a multiple of 128, value & 127 gives the same low bits as value + 8192, even
    // for a negative value. Example: -1 gives LSB 127 and MSB 8191 >> 7 = 63, and 63 * 128 + 127 -
    // 8192 = -1.
    return {value & 127, (value - kPitchBendMin) >> 7};
}

bool InsertKindTakesChannel(TInsertKind kind) {
    // Depends on the enum order: the kinds Note through PitchBend, the first six, are the channel
    // messages.
    return static_cast<int>(kind) <= static_cast<int>(TInsertKind::PitchBend);
}

TInsertRecord InsertKindRecord(TInsertKind kind, int channel) {
    // Masking keeps any channel passed with a kind that ignores it out of the upper bits of the
    // status.
    const int32_t ch = channel & 0x0F;
    switch (kind) {
        case TInsertKind::Note:
            // The data are key 64 and velocity 64; the note off is built from the same key.
            return {kNoteOn + ch, {64, 64}};
        case TInsertKind::ProgramChange:
            return {kProgram + ch, {0}};
        case TInsertKind::ChannelAfter:
            return {kChannelPressure + ch, {0}};
        case TInsertKind::PolyAfter:
            return {kPolyPressure + ch, {64, 0}};
        case TInsertKind::ControlChange:
            return {kControl + ch, {0, 8}};
        case TInsertKind::PitchBend:
            return {kPitchBend + ch, {0, 64}};
        case TInsertKind::Tempo:  // 500000 microseconds a quarter: 120 beats a minute
            return {kMetaTempo, {3, 0x07, 0xA1, 0x20}};
        case TInsertKind::TimeSignature:  // 4/4
            return {kMetaTimeSig, {4, 4, 2, 24, 8}};
        case TInsertKind::Text:
            // The first element is the byte count, 5, followed by the five bytes.
            return {kMetaText, {5, 'T', 'E', 'K', 'S', 'T'}};
        case TInsertKind::SystemExclusive:  // GM2 System On
            return {kSysEx, {5, 0x7E, 0x7F, 0x09, 0x03, 0xF7}};
        case TInsertKind::ChordName:  // C major over C
            return {kMetaSequencer, {7, 0x42, 0x60, 0x08, 0, 0, 0, 0}};
        case TInsertKind::KeySignature:  // C major
            return {kMetaBase + 0x59, {2, 0, 0}};
    }
    return {};
}

bool InsertEventBefore(TMidi& song, int index, TInsertKind kind, int channel) {
    if (!song.Loaded || !song.ValidIndex(index)) return false;
    // Rejects values cast into the enum from outside its twelve kinds.
    if (static_cast<int>(kind) < 0 || static_cast<int>(kind) >= kInsertKindCount) return false;
    if (InsertKindTakesChannel(kind) && (channel < 0 || channel > 15)) return false;
    // The channel is checked only for channel kinds; the other kinds pass it through, masked by
    // InsertKindRecord.
    const TInsertRecord r = InsertKindRecord(kind, channel);
    // Every kind except a note is a single insert.
    if (kind != TInsertKind::Note) return song.InsertBefore(index, r.Code, r.Data);
    // The note off goes in first and is moved two ticks on, the record in
    // front of it standing for its note on; the note on then takes its place.
    if (!song.InsertBefore(index, r.Code, {r.Data[0], 0})) return false;
    song.MoveNoteOff(index, 2, index - 1);
    return song.InsertBefore(index, r.Code, r.Data);
}

}  // namespace sonaro
