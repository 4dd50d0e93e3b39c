#include "SongEditor.h"

#include "PlayerForm.h"

namespace sonaro {

TSongEditor::TSongEditor(TGMidi2& song, TPlayerHiden* player) : song_(song), player_(player) {}

bool TSongEditor::Playing() const {
    return player_ && player_->PlayState() != 0;
}

void TSongEditor::StopPlayback() {
    if (Playing()) player_->StopAndWait();
}

TEditResult TSongEditor::Run(const TEditRequest& request, const std::function<void(TGMidi2&)>& change) {
    if (Playing()) {
        // A paused player still holds its place in the list: it counts as playing.
        if (request.Guard == TEditGuard::RefuseWhilePlaying) return TEditResult::Refused;
        if (request.Guard == TEditGuard::StopFirst) StopPlayback();
    }
    std::shared_ptr<const TSongState> before;
    if (request.Undoable) before = history_.Capture(song_);
    if (request.Snapshot) song_.TakeSnapshot();
    change(song_);
    const bool recorded = request.Undoable && history_.Push(request.Label, std::move(before), song_);
    // Save records no step and changes no record, and a tool's own later
    // change without a snapshot of its own builds on its snapshot (the voice
    // editor's Execute after the first): its Undo stays offered.
    const bool keepsSnapshot =
        snapshotRevision_ == song_.Revision &&
        (!request.Undoable || (request.SnapshotOwner && request.SnapshotOwner == snapshotOwner_));
    if (request.Snapshot) {
        snapshotOwner_ = request.SnapshotOwner;
        snapshotRevision_ = song_.Revision + 1;  // the revision Announce gives the change
    } else if (keepsSnapshot) {
        ++snapshotRevision_;
    }
    Announce();
    return recorded || !request.Undoable ? TEditResult::Done : TEditResult::Unchanged;
}

bool TSongEditor::SnapshotUndoable(const void* owner) const {
    return owner && owner == snapshotOwner_ && song_.HasSnapshot() && song_.Revision == snapshotRevision_;
}

bool TSongEditor::Undo() {
    if (!history_.CanUndo()) return false;
    StopPlayback();
    const bool done = history_.Undo(song_);
    Announce();
    return done;
}

bool TSongEditor::Redo() {
    if (!history_.CanRedo()) return false;
    StopPlayback();
    const bool done = history_.Redo(song_);
    Announce();
    return done;
}

void TSongEditor::Replace(const std::function<void(TGMidi2&)>& read) {
    StopPlayback();
    read(song_);
    SongReplaced();
}

void TSongEditor::SongReplaced() {
    history_.Clear();
    Announce();
}

int TSongEditor::Subscribe(TListener listener) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void TSongEditor::Unsubscribe(int id) {
    listeners_.erase(id);
}

void TSongEditor::Announce() {
    ++song_.Revision;
    // A listener may unsubscribe itself (a window closing on the news).
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        if (listeners_.count(id)) listener(song_.Revision);
}

}  // namespace sonaro
