// What the small event dialogs show and write, without their windows: the
// text of a text event as a person edits it, tempo in beats per minute, key
// signatures, the bass that follows a chord's root, and the offset steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "EventTab.h"

namespace sonaro {

// --- text events (meta types 1 Text .. 7 Cue Point) ---

// A carriage return of a song text shows as this bullet ("•") while edited.
inline constexpr std::string_view kLineBreakMark = "\xE2\x80\xA2";

// A text meta event whose bytes are all in the record.
bool IsTextMeta(const TEventTab& e);
// The bytes of a text meta event (empty for any other record).
std::string TextMetaBytes(const TEventTab& e);
// Bytes of the song to the text of the edit box (UTF-8): "•" for each CR.
std::string TextForEdit(std::string_view bytes, TCodePage page);
// The edit box back to song bytes, "•" as CR. False when the code page cannot
// hold some character: `refused` then lists them and `bytes` is empty.
bool TextFromEdit(std::string_view utf8, TCodePage page, std::string& bytes, std::string* refused = nullptr);
// Makes `e` the text event of meta type `type` (1..7) holding `bytes`; the
// delta stays.
void SetTextMeta(TEventTab& e, int type, std::string_view bytes);

// --- tempo, time signature, key signature ---

inline constexpr int kTempoMinBpm = 20;
inline constexpr int kTempoMaxBpm = 300;
inline constexpr int kNumeratorMin = 1;
inline constexpr int kNumeratorMax = 255;
inline constexpr int kKeyMin = -7;
inline constexpr int kKeyMax = 7;
// The change of every tempo of a song at once, in beats per minute.
inline constexpr int kSongTempoMin = -30;
inline constexpr int kSongTempoMax = 30;

// A meta event of `code` with at least `bytes` data bytes in the record.
bool IsMetaOf(const TEventTab& e, int32_t code, int bytes);
// Microseconds per quarter note of a tempo event (three bytes, big-endian).
int32_t TempoMicroseconds(const TEventTab& e);
void SetTempoMicroseconds(TEventTab& e, int32_t microseconds);
// 60000000 div microseconds; 0 for a tempo of 0 microseconds.
int TempoBpm(int32_t microseconds);
// 60000000 div bpm; bpm must be positive.
int32_t BpmMicroseconds(int bpm);
// The key byte holds the count of sharps (positive) or flats (negative) as an
// unsigned byte.
int SignedKey(int keyByte);
int KeyByte(int key);

// --- chord events ---

// The bass moves with the root: stored bass + (new root - stored root), brought
// into 0..11.
int BassForRoot(int storedBass, int storedRoot, int root);

// --- numbers typed into the dialogs ---

// A whole number of decimal digits only, within low..high; false otherwise
// (empty, a sign, a letter, too large).
bool ParseWholeNumber(std::string_view text, int64_t low, int64_t high, int64_t& value);
// The offset's "+" and "-": "+" adds `step` while the delta stays storable,
// "-" subtracts it only when the result stays above 0; otherwise the delta
// stays as it was.
int32_t StepDelta(int32_t delta, int32_t step, bool up);
// The ticks of the offset's note-value buttons, 0 (1/32) .. 5 (whole note).
int32_t NoteValueTicks(int button, int ppqn);

}  // namespace sonaro
