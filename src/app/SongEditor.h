// TSongEditor: the one path every change of the song takes. It guards the
// change against playback, takes the one-level snapshot when the tool has an
// undo button of its own, runs the change, records the step in the history and
// announces the song's new revision to every page, view and cache.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "GM2Class.h"
#include "SongHistory.h"

namespace sonaro {

class TPlayerHiden;

// What a change does about playback.
enum class TEditGuard {
    StopFirst,           // stop (or leave the pause) and wait, then change
    RefuseWhilePlaying,  // playing or paused: refuse, change nothing
    InPlace,             // only values inside existing records: runs during playback
};

struct TEditRequest {
    std::string Label;  // what Undo names ("Validation SMF")
    TEditGuard Guard = TEditGuard::StopFirst;
    bool Snapshot = false;  // the tool's own one-level undo (TakeSnapshot)
    bool Undoable = true;   // false: announced, but no history step (Save)
    // The tool making the change: with Snapshot it takes the snapshot, and only
    // it offers its Undo (SnapshotUndoable); without, its change keeps its own
    // snapshot undoable.
    const void* SnapshotOwner = nullptr;
};

enum class TEditResult {
    Done,       // changed, recorded and announced
    Unchanged,  // ran, but the song is as it was: announced, nothing recorded
    Refused,    // playing or paused under RefuseWhilePlaying: nothing ran
};

class TSongEditor {
public:
    // `player` may be null (no playback: the command-line tool, some tests).
    explicit TSongEditor(TGMidi2& song, TPlayerHiden* player = nullptr);

    TEditResult Run(const TEditRequest& request, const std::function<void(TGMidi2&)>& change);
    // Edit -> Undo / Redo: playback stops first; the song's revision moves on.
    bool Undo();
    bool Redo();
    // Reads another song into the object (`read` loads it): playback stops
    // first, the history starts empty, the new song is announced.
    void Replace(const std::function<void(TGMidi2&)>& read);
    // A new song was read: the history starts empty.
    void SongReplaced();

    bool Playing() const;
    // A tool's own one-level Undo may run only while the song is still at the
    // revision that tool's snapshot-taking change produced: after any other
    // change (Edit -> Undo included) restoring the snapshot would silently
    // take back someone else's work, and the history is the way back.
    bool SnapshotUndoable(const void* owner) const;
    uint64_t Revision() const { return song_.Revision; }
    TSongHistory& History() { return history_; }
    const TSongHistory& History() const { return history_; }
    TGMidi2& Song() { return song_; }

    // Called after every announced change with the new revision.
    using TListener = std::function<void(uint64_t revision)>;
    int Subscribe(TListener listener);
    void Unsubscribe(int id);

private:
    void StopPlayback();
    void Announce();
    TGMidi2& song_;
    TPlayerHiden* player_;
    TSongHistory history_;
    const void* snapshotOwner_ = nullptr;
    uint64_t snapshotRevision_ = 0;
    std::map<int, TListener> listeners_;
    int nextListener_ = 1;
};

}  // namespace sonaro
