// The many-level undo history of the song. Each step keeps the song as it was
// before a change and as it was after it. A state is the header values, the
// style chunks and the records; records are kept in chunks cut where the
// content says (not every N records), and equal chunks are shared between
// states, so a step that changes a few records costs a few chunks, not a copy
// of the song. The file name is not part of a state: it says where the song
// lives, and Save as moves it; undo does not move it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RdzenClass.h"

namespace sonaro {

class TChunkStore;
struct TSongState;

class TSongHistory {
public:
    // At least `maxSteps` steps are kept while their chunks fit in `maxBytes`;
    // the oldest steps go first when either limit is passed.
    explicit TSongHistory(std::size_t maxSteps = 128, std::size_t maxBytes = std::size_t{256} << 20);
    ~TSongHistory();
    TSongHistory(const TSongHistory&) = delete;
    TSongHistory& operator=(const TSongHistory&) = delete;

    // The song as it is now, for Push.
    std::shared_ptr<const TSongState> Capture(const TRdzen& song);
    // Records one step named `label`: `before` was captured before the change,
    // the song holds its result. Steps that could be redone are dropped. A
    // change that left the song as it was records nothing and returns false.
    bool Push(std::string label, std::shared_ptr<const TSongState> before, const TRdzen& song);

    bool CanUndo() const;
    bool CanRedo() const;
    // The label of the step Undo (Redo) would take back (do again); "" for none.
    std::string UndoLabel() const;
    std::string RedoLabel() const;
    // Puts the song back as it was before (after) the step. False when there is
    // nothing to undo (redo); the song is then untouched.
    bool Undo(TRdzen& song);
    bool Redo(TRdzen& song);

    void Clear();
    std::size_t UndoSteps() const;
    std::size_t RedoSteps() const;
    // Bytes held by the kept steps: chunks counted once however many states share them.
    std::size_t MemoryBytes() const;

    // Tests only: chunk hashes are ANDed with `mask` (0 gives every chunk the
    // same hash), to show that equal hashes never mix up content.
    void SetChunkHashMaskForTests(uint64_t mask);

private:
    struct TStep;
    void Trim();
    std::size_t maxSteps_;
    std::size_t maxBytes_;
    std::unique_ptr<TChunkStore> store_;
    std::vector<TStep> steps_;
    std::size_t done_ = 0;  // steps_[0 .. done_) can be undone, the rest redone
};

}  // namespace sonaro
