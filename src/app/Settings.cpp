#include "Settings.h"

#include <QColor>
#include <QSettings>

namespace sonaro::ui {

namespace {

struct FlagEntry {
    const char* name;
    bool TGMidi2::TValidationOptions::*member;
};
constexpr FlagEntry kValidationFlags[] = {
    {"bUsZbeNut", &TGMidi2::TValidationOptions::bUsZbeNut},   {"bUsZbeCtrl", &TGMidi2::TValidationOptions::bUsZbeCtrl},
    {"bNRPNtoCC", &TGMidi2::TValidationOptions::bNRPNtoCC},   {"bVolToExp", &TGMidi2::TValidationOptions::bVolToExp},
    {"bUsZduCtrl", &TGMidi2::TValidationOptions::bUsZduCtrl}, {"bUklMelWst", &TGMidi2::TValidationOptions::bUklMelWst},
    {"bBankToGM2", &TGMidi2::TValidationOptions::bBankToGM2}, {"bUsunDuble", &TGMidi2::TValidationOptions::bUsunDuble},
    {"bKorektaGT", &TGMidi2::TValidationOptions::bKorektaGT},
};

struct SongFlagEntry {
    const char* name;
    bool TRemovalFilters::*member;
};
constexpr SongFlagEntry kSongFlags[] = {
    {"mSeqNo", &TRemovalFilters::mSeqNo},           {"mText", &TRemovalFilters::mText},
    {"mCopyr", &TRemovalFilters::mCopyr},           {"mSeqNa", &TRemovalFilters::mSeqNa},
    {"mInstr", &TRemovalFilters::mInstr},           {"mLyric", &TRemovalFilters::mLyric},
    {"mMarke", &TRemovalFilters::mMarke},           {"mCuePo", &TRemovalFilters::mCuePo},
    {"mMIDCh", &TRemovalFilters::mMIDCh},           {"mMIDPo", &TRemovalFilters::mMIDPo},
    {"mSMTPE", &TRemovalFilters::mSMTPE},           {"mKeySi", &TRemovalFilters::mKeySi},
    {"mSpeci", &TRemovalFilters::mSpeci},           {"mUniNonReal", &TRemovalFilters::mUniNonReal},
    {"mUniRealTim", &TRemovalFilters::mUniRealTim}, {"mOtherManuf", &TRemovalFilters::mOtherManuf},
    {"mSysExKoorg", &TRemovalFilters::mSysExKoorg}, {"mSysExRolnd", &TRemovalFilters::mSysExRolnd},
    {"mSysExYamah", &TRemovalFilters::mSysExYamah},
};

// A value that does not convert keeps the default.
template <class Int>  // int or std::optional<int>
void ReadInt(QSettings& store, const char* name, Int& to) {
    if (!store.contains(name)) return;
    bool ok = false;
    const int v = store.value(name).toInt(&ok);
    if (ok) to = v;
}
void ReadBool(QSettings& store, const char* name, bool& to) {
    if (!store.contains(name)) return;
    const QVariant v = store.value(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    if (ok)
        to = n != 0;
    else if (v.toString() == "true" || v.toString() == "false")
        to = v.toString() == "true";
}
void ReadString(QSettings& store, const char* name, QString& to) {
    if (store.contains(name)) to = store.value(name).toString();
}

}  // namespace

bool ReadSettings(QSettings& store, TMainSettings& s, TGMidi2& song) {
    if (store.allKeys().isEmpty()) return false;
    ReadInt(store, "Top", s.Top);
    ReadInt(store, "Left", s.Left);
    ReadInt(store, "Width", s.Width);
    ReadInt(store, "Height", s.Height);
    ReadInt(store, "Stan", s.Stan);
    ReadInt(store, "KolorTla", s.KolorTla);
    ReadInt(store, "KolorCzcionki", s.KolorCzcionki);
    ReadString(store, "InstrumentDef", s.InstrumentDef);
    for (const auto& f : kValidationFlags) ReadBool(store, f.name, s.Validation.*f.member);
    for (const auto& f : kSongFlags) ReadBool(store, f.name, song.RemovalFilters.*f.member);
    if (store.contains("bCC")) {
        const QByteArray cc = store.value("bCC").toByteArray();
        for (int i = 0; i < 127 && i < cc.size(); ++i) song.ImportantControllers[i] = cc[i] != 0;
    }
    ReadInt(store, "SkokWstecz", s.SkokWstecz);
    ReadString(store, "midiNameOut", s.midiNameOut);
    ReadBool(store, "bCichaPauza", s.bCichaPauza);
    ReadInt(store, "JezykID", s.JezykID);
    ReadInt(store, "oSRV", s.oSRV);
    ReadInt(store, "EventList", s.EventList);
    ReadInt(store, "CodePage", s.CodePage);
    // Any text list is taken; the menu shows at most the newest eight.
    s.RecentFiles = store.value("RecentFiles").toStringList().mid(0, kRecentFiles);
    return true;
}

void WriteSettings(QSettings& store, const TMainSettings& s, const TGMidi2& song, bool writeBounds) {
    store.setValue("Stan", s.Stan);
    store.setValue("KolorTla", s.KolorTla);
    store.setValue("KolorCzcionki", s.KolorCzcionki);
    store.setValue("InstrumentDef", s.InstrumentDef);
    for (const auto& f : kValidationFlags) store.setValue(f.name, (s.Validation.*f.member) ? 1 : 0);
    for (const auto& f : kSongFlags) store.setValue(f.name, (song.RemovalFilters.*f.member) ? 1 : 0);
    QByteArray cc(127, '\0');
    for (int i = 0; i < 127; ++i) cc[i] = song.ImportantControllers[i] ? 1 : 0;
    store.setValue("bCC", cc);
    store.setValue("SkokWstecz", s.SkokWstecz);
    store.setValue("midiNameOut", s.midiNameOut);
    store.setValue("bCichaPauza", s.bCichaPauza ? 1 : 0);
    if (s.JezykID) store.setValue("JezykID", *s.JezykID);
    store.setValue("oSRV", s.oSRV);
    if (writeBounds) {
        if (s.Top) store.setValue("Top", *s.Top);
        if (s.Left) store.setValue("Left", *s.Left);
        if (s.Width) store.setValue("Width", *s.Width);
        if (s.Height) store.setValue("Height", *s.Height);
    }
    store.setValue("EventList", s.EventList);
    store.setValue("CodePage", s.CodePage);
    store.setValue("RecentFiles", s.RecentFiles);
}

QColor ColourFromValue(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int ValueFromColour(const QColor& c) {
    return c.red() | c.green() << 8 | c.blue() << 16;
}

}  // namespace sonaro::ui
