// The system exclusive editor without its window: the hexadecimal text of a
// record, the forgiving parse that follows the typing, the strict check a
// message passes before it is written or sent, the page of sliders a message
// gets, and the bytes each page edits. Data byte k is the k-th byte after F0
// (record element k + 3).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EventTab.h"

namespace sonaro {

// Code F0 with its byte count equal to the bytes the record carries.
bool IsSysexRecord(const TEventTab& e);
// The data bytes after F0 (empty for any other record).
std::vector<int> SysexData(const TEventTab& e);
// Makes `e` a system exclusive record of `bytes`; the delta stays.
void SetSysexData(TEventTab& e, const std::vector<int>& bytes);

// Every data byte as two upper-case hexadecimal digits, separated by blanks:
// "7E 7F 09 01 F7".
std::string SysexHexText(const TEventTab& e);

// The bytes of a typed text as the typing reads it: digits pair up, any other
// character is skipped, a lone digit before a blank or the end of the text
// gets a leading 0. Nothing is added at the end.
std::vector<int> SysexHexBytes(std::string_view text);
// The working copy from a typed text: the bytes above, F7 appended when they
// do not end with it (an empty text gives F7 alone). Delta and code stay.
void ParseSysexHex(std::string_view text, TEventTab& copy);

// The pages of the editor, numbered as its tabs.
enum class TSysexPage { Hex = 0, ScaleOctave = 1, Reverb = 2, Chorus = 3, Master = 4 };
// Chosen by the first data byte and the length only: 7E with 20 bytes the
// tuning page; 7F with 14, 20 or 7 bytes reverb, chorus or master; else Hex.
TSysexPage ChooseSysexPage(const TEventTab& e);

// What keeps a message from being written or sent.
enum class TSysexFault {
    None,
    OddDigits,  // a run of digits that is not whole bytes
    HighByte,   // a byte other than the last above 7F
    NoF7,       // the last byte is not F7, or there is none
};
struct TSysexCheck {
    TSysexFault Fault = TSysexFault::None;
    std::string Digits;  // OddDigits: the run, as typed
    int Position = 0;    // HighByte: the data byte, counted from 1
    int Value = 0;       // HighByte: its value
    bool Ok() const { return Fault == TSysexFault::None; }
};
// Every byte but the last 00..7F, the last F7.
TSysexCheck CheckSysexBytes(const std::vector<int>& bytes);
TSysexCheck CheckSysexRecord(const TEventTab& e);
// The text as it stands, nothing padded or added: every run of digits (runs
// end at any other character) has an even length, then the bytes pass
// CheckSysexBytes. A text that passes parses to exactly its own bytes.
TSysexCheck CheckSysexHex(std::string_view text);

// What an output is sent: F0 and the data bytes (each its low eight bits).
std::vector<uint8_t> SysexWireBytes(const TEventTab& e);

// --- the slider pages ---
// Readers give 0 for a byte the record lacks. Writers change nothing and
// return false unless the record has the page's layout; a value outside
// 0..127 (a list with nothing chosen: -1) leaves its byte as it was.

// Scale/octave tuning, one byte per note: 7E dev 08 08, three channel-mask
// bytes (data byte 4: channels 15-16, 5: 8-14, 6: 1-7), twelve tunings from
// C (64 = no change), F7.
struct TScaleOctave {
    std::array<bool, 16> Channels{};
    std::array<int, 12> Tuning{};
};
TScaleOctave ReadScaleOctave(const TEventTab& e);
bool WriteScaleOctave(TEventTab& e, const TScaleOctave& v);

// Global reverb: the type at data byte 10, the time at 12.
struct TGlobalReverb {
    int Type = 0;
    int Time = 0;
};
TGlobalReverb ReadGlobalReverb(const TEventTab& e);
bool WriteGlobalReverb(TEventTab& e, const TGlobalReverb& v);

// Global chorus: type, rate, depth, feedback and send to reverb at data bytes
// 10, 12, 14, 16 and 18.
struct TGlobalChorus {
    int Type = 0;
    int Rate = 0;
    int Depth = 0;
    int Feedback = 0;
    int Send = 0;
};
TGlobalChorus ReadGlobalChorus(const TEventTab& e);
bool WriteGlobalChorus(TEventTab& e, const TGlobalChorus& v);

// Master controls: 7F dev 04 sub LSB MSB F7; the page edits the MSB of
// volume (1), fine tuning (3) and coarse tuning (4).
constexpr int kMasterVolume = 1;
constexpr int kMasterFine = 3;
constexpr int kMasterCoarse = 4;
// The sub-identifier (data byte 3).
int MasterKind(const TEventTab& e);
int ReadMasterValue(const TEventTab& e);
// Writes the MSB only for the three kinds above.
bool WriteMasterValue(TEventTab& e, int value);

}  // namespace sonaro
