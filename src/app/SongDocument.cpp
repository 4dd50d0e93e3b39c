/*
 * Builds the document every window shares and passes its edit, undo and song-replacing calls on to
 * the editor. The constructor creates the parts in the order they depend on each other: outputs,
 * song, clock, bridge, player, editor. The editor's listener turns each announced change into the
 * SongChanged signal. The destructor stops playback before taking the parts apart.
 */
#include "SongDocument.h"

#include "PlayerBridge.h"
#include "StringTable.h"
#include "SystemOutputs.h"

namespace sonaro::ui {

// The three ini references bind to members of Voices, which is declared ahead of them and so is
// already constructed.
TSongDocument::TSongDocument(std::string programFolder, std::unique_ptr<TMidiDevices> devices, QObject* parent)
    : QObject(parent), InstrumentIni(Voices.InstrumentIni), PanelIni(Voices.PanelIni), DrumKeyIni(Voices.DrumKeyIni) {
    ProgramFolder = std::move(programFolder);
    // A null `devices` falls back to the system's outputs, so devices_ is never null after this
    // line.
    devices_ = devices ? std::move(devices) : std::make_unique<TSystemOutputs>();
    // The song reads the GM2 dictionary here.
    Song = std::make_unique<TGMidi2>(ProgramFolder);
    InstrumentDefPath = ProgramFolder + "instrdef/GM2.idl";
    Settings.InstrumentDef = QString::fromStdString(InstrumentDefPath);

    clock_ = std::make_unique<TSteadyClock>();
    bridge_ = new TPlayerBridge(this);
    player_ = std::make_unique<TPlayerHiden>(*Song, *clock_, bridge_->Inbox());
    bridge_->Attach(player_.get(), devices_.get());

    // The editor needs the player to stop or refuse edits during playback, so it is built after
    // player_.
    editor_ = std::make_unique<TSongEditor>(*Song, player_.get());
    listener_ = editor_->Subscribe([this](uint64_t revision) { emit SongChanged(revision); });
}

TSongDocument::~TSongDocument() {
    // Playback must end before the listener and bridge go, and the bridge drops its player pointer
    // before the player is destroyed.
    if (player_) player_->StopAndWait();
    editor_->Unsubscribe(listener_);
    bridge_->Attach(nullptr, nullptr);
    player_.reset();
}

bool TSongDocument::Playing() const {
    return player_ && player_->PlayState() != 0;
}

void TSongDocument::StopPlayback() {
    if (Playing()) player_->StopAndWait();
}

TEditResult TSongDocument::Edit(const TEditRequest& request, const std::function<void(TGMidi2&)>& change) {
    return editor_->Run(request, change);
}

TEditResult TSongDocument::Edit(const QString& label, TEditGuard guard, const std::function<void(TGMidi2&)>& change,
                                bool snapshot, const void* owner) {
    TEditRequest request;
    request.Label = label.toStdString();
    request.Guard = guard;
    request.Snapshot = snapshot;
    request.SnapshotOwner = owner;
    return editor_->Run(request, change);
}

bool TSongDocument::Undo() {
    return editor_->Undo();
}

bool TSongDocument::Redo() {
    return editor_->Redo();
}

void TSongDocument::DropSnapshot() {
    if (!SongLoaded() || !Song->HasSnapshot()) return;
    TEditRequest request;
    request.Guard = TEditGuard::InPlace;  // no record moves
    request.Undoable = false;
    // The edit is not undoable and runs in place, so it is allowed during playback; it still
    // announces a change, and SnapshotUndoable then answers false because the song has no
    // snapshot.
    editor_->Run(request, [](TGMidi2& s) { s.ClearSnapshot(); });
}

void TSongDocument::ReplaceSong(const std::function<void(TGMidi2&)>& read) {
    // SongsRead is raised before the replace, so listeners woken by its announcement already see
    // the new count.
    ++SongsRead;
    editor_->Replace(read);
}

void TSongDocument::ApplyLanguage(int languageBase) {
    LanguageBase = languageBase;
    Song->ApplyLanguage(languageBase);
    player_->LanguageBase = languageBase;
}

QString TSongDocument::Text(int id) const {
    // Ids are offsets into the language's block: with LanguageBase 2000, Text(951) loads string
    // 2951.
    return QString::fromStdString(LoadText(LanguageBase + id));
}

void TSongDocument::OpenDataFiles() {
    const bool valid = Voices.Open(ProgramFolder, InstrumentDefPath);
    if (valid) {
        Song->MakerId = Voices.makerId();
        Song->setResetMessage(InstrumentIni.ReadString("MAIN", "RESYSEX", "X"));
    } else {
        // Clearing the path marks the instrument definition as unusable for later code.
        InstrumentDefPath.clear();
        Song->AddLog(Text(951).toStdString());
    }
    SysexIni.Open(ProgramFolder + "defsysex.ini");
    if (!SysexIni.ReadBool("MAIN", "TEST", false)) Song->AddLog(Text(950).toStdString());
}

}  // namespace sonaro::ui
