// TSongDocument: what every window of a run shares. It owns the song and its
// edit path, the player with its clock and outputs (reached only through the
// adapter Player() hands out), the voice map and the other data files, the settings, the language and the code
// page of song texts. Windows are given the document, never another window.
// Every change of the song goes through Edit (or Undo/Redo) and ends in one
// SongChanged signal; views compare the song's revision with their own.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "CodePage.h"
#include "GM2Class.h"
#include "IniFile.h"
#include "PlayerBridge.h"
#include "PlayerClock.h"
#include "PlayerForm.h"
#include "Settings.h"
#include "SongEditor.h"
#include "VoiceMap.h"

namespace sonaro::ui {

class TSongDocument : public QObject {
    Q_OBJECT
public:
    // `devices`: null for the system's outputs.
    TSongDocument(std::string programFolder, std::unique_ptr<TMidiDevices> devices, QObject* parent = nullptr);
    ~TSongDocument() override;

    // --- the song and its edit path ---
    std::unique_ptr<TGMidi2> Song;
    TSongEditor& Editor() { return *editor_; }
    bool SongLoaded() const { return Song && Song->Loaded; }
    // Runs `change` through the edit path. Refused only under RefuseWhilePlaying
    // while the song plays or is paused; the caller tells the user.
    TEditResult Edit(const TEditRequest& request, const std::function<void(TGMidi2&)>& change);
    // `owner`: the tool's window making the change; with `snapshot` it takes
    // the one-level snapshot, without it keeps its own snapshot undoable.
    TEditResult Edit(const QString& label, TEditGuard guard, const std::function<void(TGMidi2&)>& change,
                     bool snapshot = false, const void* owner = nullptr);
    // Whether `owner`'s own Undo button may restore its snapshot now.
    bool SnapshotUndoable(const void* owner) const { return editor_->SnapshotUndoable(owner); }
    bool Undo();
    bool Redo();
    // Forgets the tools' one-level snapshot, announced like a change so that
    // every Undo button hears that it has nothing left to restore.
    void DropSnapshot();
    // Reads another song (`read` loads it into Song): the history starts again.
    void ReplaceSong(const std::function<void(TGMidi2&)>& read);
    // How many songs were read so far: a window that keeps settings per song
    // (the multi-editor's zoom) tells another song from an edited one.
    uint64_t SongsRead = 0;
    uint64_t Revision() const { return Song->Revision; }

    // --- the player: typed, queued commands and signals, the output ---
    TPlayerBridge& Player() { return *bridge_; }
    const TPlayerBridge& Player() const { return *bridge_; }
    bool Playing() const;  // running or paused: the list must not change
    void StopPlayback();

    // --- data files, settings, language ---
    std::string ProgramFolder;
    std::string InstrumentDefPath;
    VoiceMap Voices;  // InstrumentIni, PanelIni, DrumKeyIni and the icon ranges
    IniFile& InstrumentIni;
    IniFile& PanelIni;
    IniFile& DrumKeyIni;
    IniFile SysexIni;
    TMainSettings Settings;
    int LanguageBase = 2000;
    TCodePage CodePage = TCodePage::Windows1250;
    QString SongPath;  // the full path of the song's file, empty before one is read

    // The language of this run: the song's messages and the player's texts.
    void ApplyLanguage(int languageBase);
    // Opens the instrument definition, prompter, drum key and system exclusive
    // files; failures go to the song's log.
    void OpenDataFiles();
    QString Text(int id) const;

signals:
    // After every change announced by the edit path, Undo, Redo and a new song.
    void SongChanged(quint64 revision);

private:
    std::unique_ptr<TMidiDevices> devices_;
    std::unique_ptr<TPlayerClock> clock_;
    TPlayerBridge* bridge_ = nullptr;
    std::unique_ptr<TPlayerHiden> player_;
    std::unique_ptr<TSongEditor> editor_;
    int listener_ = 0;
};

}  // namespace sonaro::ui
