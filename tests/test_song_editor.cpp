// The edit path: the guard against playback, the tool's own snapshot, the
// history step and the one announcement of every change.
#include <gtest/gtest.h>

#include <functional>

#include "PlayerRig.h"
#include "SongEditor.h"

namespace sonaro::test {
namespace {

constexpr int kAll = 0xFFFF;  // the channel field of a start: every channel

std::unique_ptr<TGMidi2> ThreeNotes() {
    return SongAt({{0, 0x90, 60, 100},
                   {480, 0x90, 60, 0},
                   {480, 0x90, 62, 100},
                   {960, 0x90, 62, 0},
                   {960, 0x90, 64, 100},
                   {1440, 0x90, 64, 0}});
}

enum class TState { Stopped, Playing, Paused };

struct TGuardCase {
    TEditGuard guard;
    TState state;
    TEditResult result;
    bool ran;
    bool stillPlaying;
};

class EditorGuard : public ::testing::TestWithParam<TGuardCase> {};

TEST_P(EditorGuard, StopsRefusesOrWritesInPlace) {
    const TGuardCase c = GetParam();
    PlayerRig rig(ThreeNotes());
    TSongEditor editor(*rig.song, &rig.player);
    if (c.state != TState::Stopped) {
        rig.Command(kCmdStart, 1 << 16 | kAll);
        rig.RunUntil(10);
        if (c.state == TState::Paused) rig.Command(kCmdPause);
        ASSERT_NE(rig.player.PlayState(), 0);
    }
    const std::vector<TEventTab> before = rig.song->Events;
    bool ran = false;
    const TEditResult r = editor.Run({"Transpose", c.guard, false, true}, [&](TGMidi2& s) {
        ran = true;
        s.Events[0][2] = 61;  // a value inside a record: the only kind of write allowed in place
    });
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(rig.player.PlayState() != 0, c.stillPlaying);
    if (!ran) {
        EXPECT_EQ(rig.song->Events, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorGuard,
    ::testing::Values(TGuardCase{TEditGuard::StopFirst, TState::Stopped, TEditResult::Done, true, false},
                      TGuardCase{TEditGuard::StopFirst, TState::Playing, TEditResult::Done, true, false},
                      TGuardCase{TEditGuard::StopFirst, TState::Paused, TEditResult::Done, true, false},
                      TGuardCase{TEditGuard::RefuseWhilePlaying, TState::Stopped, TEditResult::Done, true, false},
                      TGuardCase{TEditGuard::RefuseWhilePlaying, TState::Playing, TEditResult::Refused, false, true},
                      TGuardCase{TEditGuard::RefuseWhilePlaying, TState::Paused, TEditResult::Refused, false, true},
                      TGuardCase{TEditGuard::InPlace, TState::Playing, TEditResult::Done, true, true}));

TEST(SongEditor, AnnouncesOneRevisionPerChangeAndUndoGivesTheSongBack) {
    auto song = ThreeNotes();
    TSongEditor editor(*song);
    std::vector<uint64_t> heard;
    const int id = editor.Subscribe([&](uint64_t r) { heard.push_back(r); });
    const std::vector<TEventTab> original = song->Events;
    const uint64_t start = editor.Revision();

    EXPECT_EQ(editor.Run({"Delete", TEditGuard::StopFirst, false, true}, [](TGMidi2& s) { s.DeleteNote(0); }),
              TEditResult::Done);
    const std::vector<TEventTab> deleted = song->Events;
    EXPECT_EQ(editor.Run({"Transpose", TEditGuard::StopFirst, false, true},
                         [](TGMidi2& s) { s.TransposeSection(-1, 0, 127, 0, 12); }),
              TEditResult::Done);
    EXPECT_EQ(heard, (std::vector<uint64_t>{start + 1, start + 2}));
    EXPECT_EQ(editor.History().UndoLabel(), "Transpose");

    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(song->Events, deleted);
    EXPECT_EQ(editor.History().UndoLabel(), "Delete");
    EXPECT_EQ(editor.History().RedoLabel(), "Transpose");
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(song->Events, original);
    EXPECT_FALSE(editor.Undo());
    ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(song->Events, deleted);
    // Undo and Redo are changes like any other: each moved the revision on.
    EXPECT_EQ(heard.size(), 5u);
    EXPECT_EQ(editor.Revision(), start + 5);

    // Another song: nothing of the last one can be undone.
    editor.SongReplaced();
    EXPECT_FALSE(editor.History().CanUndo());
    EXPECT_FALSE(editor.History().CanRedo());
    editor.Unsubscribe(id);
    editor.Run({"Delete", TEditGuard::StopFirst, false, true}, [](TGMidi2& s) { s.DeleteNote(0); });
    EXPECT_EQ(heard.size(), 6u);
}

TEST(SongEditor, AChangeThatChangesNothingIsAnnouncedButNotRecorded) {
    auto song = ThreeNotes();
    TSongEditor editor(*song);
    const uint64_t start = editor.Revision();
    // Out of range: the tool does nothing.
    EXPECT_EQ(editor.Run({"Delete", TEditGuard::StopFirst, false, true}, [](TGMidi2& s) { s.DeleteEvent(99); }),
              TEditResult::Unchanged);
    EXPECT_FALSE(editor.History().CanUndo());
    EXPECT_EQ(editor.Revision(), start + 1);
    // Not undoable (a save): done, announced, nothing to undo.
    TEditRequest save{"", TEditGuard::InPlace, false, false};
    EXPECT_EQ(editor.Run(save, [](TGMidi2& s) { s.Events[0][3] = 90; }), TEditResult::Done);
    EXPECT_FALSE(editor.History().CanUndo());
}

TEST(SongEditor, TheToolsOwnSnapshotIsTakenBeforeTheChangeAndItsRestoreCanBeUndone) {
    auto song = ThreeNotes();
    TSongEditor editor(*song);
    const std::vector<TEventTab> original = song->Events;
    editor.Run({"Delete chords", TEditGuard::StopFirst, true, true}, [](TGMidi2& s) { s.DeleteNote(0); });
    ASSERT_TRUE(song->HasSnapshot());
    EXPECT_EQ(song->Snapshot, original);
    const std::vector<TEventTab> deleted = song->Events;
    // The tool's Undo button restores the snapshot: one more step of the history.
    editor.Run({"Undo", TEditGuard::StopFirst, false, true}, [](TGMidi2& s) { s.RestoreSnapshot(); });
    EXPECT_EQ(song->Events, original);
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(song->Events, deleted);
}

// What happens after a tool's snapshot-taking change, and whether that tool's
// own Undo may still restore its snapshot.
struct TSnapshotCase {
    const char* name;
    std::function<void(TSongEditor&, const void* tool, const void* other)> after;
    bool undoable;
};

class SnapshotUndo : public ::testing::TestWithParam<TSnapshotCase> {};

TEST_P(SnapshotUndo, OnlyAtTheRevisionTheToolsOwnChangeProduced) {
    auto song = ThreeNotes();
    TSongEditor editor(*song);
    const int tool = 0, other = 0;
    TEditRequest take{"Delete", TEditGuard::StopFirst, true, true, &tool};
    editor.Run(take, [](TGMidi2& s) { s.DeleteNote(0); });
    GetParam().after(editor, &tool, &other);
    EXPECT_EQ(editor.SnapshotUndoable(&tool), GetParam().undoable);
    // Nobody else ever restores it.
    EXPECT_FALSE(editor.SnapshotUndoable(&other));
    EXPECT_FALSE(editor.SnapshotUndoable(nullptr));
}

const auto transpose = [](TGMidi2& s) { s.Events[0][2] = 61; };

INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotUndo,
    ::testing::Values(
        TSnapshotCase{"RightAfter", [](TSongEditor&, const void*, const void*) {}, true},
        TSnapshotCase{"AfterAnotherChange",
                      [](TSongEditor& e, const void*, const void*) { e.Run({"Other"}, transpose); }, false},
        TSnapshotCase{"AfterAnotherToolsChange",
                      [](TSongEditor& e, const void*, const void* o) {
                          e.Run({"Other", TEditGuard::StopFirst, false, true, o}, transpose);
                      },
                      false},
        TSnapshotCase{"AfterEditUndo", [](TSongEditor& e, const void*, const void*) { e.Undo(); }, false},
        TSnapshotCase{"AfterEditUndoAndRedo",
                      [](TSongEditor& e, const void*, const void*) {
                          e.Undo();
                          e.Redo();
                      },
                      false},
        TSnapshotCase{"AfterItsOwnLaterChange",
                      [](TSongEditor& e, const void* t, const void*) {
                          e.Run({"Again", TEditGuard::StopFirst, false, true, t}, transpose);
                      },
                      true},
        TSnapshotCase{"AfterSave",
                      [](TSongEditor& e, const void*, const void*) {
                          e.Run({"Save", TEditGuard::StopFirst, false, false}, [](TGMidi2&) {});
                      },
                      true},
        TSnapshotCase{"AfterAnotherSong",
                      [](TSongEditor& e, const void*, const void*) { e.Replace([](TGMidi2& s) { s.Reset(); }); },
                      false},
        TSnapshotCase{
            "AfterItsRestore",
            [](TSongEditor& e, const void*, const void*) { e.Run({"Undo"}, [](TGMidi2& s) { s.RestoreSnapshot(); }); },
            false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonaro::test
