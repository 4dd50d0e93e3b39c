// The settings store: QSettings "Corvane"/"Sonaro" in the native format (the
// registry key Software\Corvane\Sonaro on Windows). Read once at start-up and
// written once at exit; a value that is absent keeps its default.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "GM2Class.h"

class QSettings;

namespace sonaro::ui {

// Colours are stored as Windows colour values: red + 256 green + 65536 blue.
constexpr int kDefaultBackground = 0;        // black
constexpr int kDefaultTextColour = 4227327;  // orange
constexpr int kLogoTextColour = 4227200;     // olive
constexpr int kRecentFiles = 8;              // songs in File -> Recent files

struct TMainSettings {
    // Window bounds; each absent value keeps the window's current one.
    std::optional<int> Top, Left, Width, Height;
    int Stan = 0;  // 0 normal, 1 minimised, 2 maximised
    int KolorTla = kDefaultBackground;
    int KolorCzcionki = kDefaultTextColour;
    QString InstrumentDef;
    TGMidi2::TValidationOptions Validation;
    int SkokWstecz = 8;
    QString midiNameOut = QStringLiteral("XG");
    bool bCichaPauza = false;
    std::optional<int> JezykID;
    int oSRV = 0;
    int EventList = 0;
    // Code page of the song texts (lyrics, chord names, meta texts).
    int CodePage = 1250;
    // The songs opened or saved last, newest first.
    QStringList RecentFiles;
};

// Reads every value that exists into `s` and the song's flags and controller
// table. Returns false when the store holds no settings at all.
bool ReadSettings(QSettings& store, TMainSettings& s, TGMidi2& song);
// Writes every value; the bounds only when `writeBounds`.
void WriteSettings(QSettings& store, const TMainSettings& s, const TGMidi2& song, bool writeBounds);

// Windows colour value <-> colour.
QColor ColourFromValue(int value);
int ValueFromColour(const QColor& c);

}  // namespace sonaro::ui
