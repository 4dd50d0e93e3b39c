// TEventRewriter: one pass over the event list that keeps or drops each record
// and puts new records in front of records, giving exactly the list that
// deleting and inserting one record at a time would give:
//   - a dropped record hands its delta on to the next record kept (or put in);
//   - an End of Track kept right behind a dropped record gets delta 0: the song
//     then ends at the tick of the last record that stays;
//   - a record put in front of another takes that record's delta, and the
//     other one gets 0.
// Deltas are summed as DeleteEvent sums them, held within int32_t at every
// step.
//
// The list is rewritten in place: kept records slide down over dropped ones,
// and the records put in are placed when Finish opens the list up again from
// the back, so a walk costs one pass whatever it deletes or inserts.
//
// Usage: pass every record from `from` on, in order, to Keep, KeepEnd or Drop,
// each after any Front calls for it; records not passed yet when Finish runs
// are kept, the last one as the song's end. A walk may read and change the
// records it has not passed yet, and change the record Keep returns until
// Finish; it must not look at other records it has passed.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "EventTab.h"
#include "Saturate.h"

namespace sonaro {

class TEventRewriter {
public:
    // Rewrites `events` from record `from` on; the records in front of it stay as they are.
    explicit TEventRewriter(std::vector<TEventTab>& events, std::size_t from = 0)
        : ev_(events), w_(from), next_(from) {}
    TEventRewriter(const TEventRewriter&) = delete;
    TEventRewriter& operator=(const TEventRewriter&) = delete;

    // Record i stays; returns it at its new place (valid until Finish).
    TEventTab& Keep(std::size_t i) { return Put(i, TakeDelta(i, false)); }
    // Record i stays as the song's end: right behind a dropped record its delta becomes 0.
    TEventTab& KeepEnd(std::size_t i) { return Put(i, TakeDelta(i, true)); }
    // Record i goes; its delta passes on.
    void Drop(std::size_t i) {
        assert(i == next_);
        carry_ = Clamp32(carry_ + int64_t{ev_[i][0]});
        dropped_ = true;
        ++next_;
    }
    // Puts `r` in front of record i (not passed yet), with record i's delta;
    // before the last record of the list, with the delta an End of Track gets.
    void Front(std::size_t i, TEventTab r) {
        assert(i == next_);
        r[0] = TakeDelta(i, i + 1 == ev_.size());
        ev_[i][0] = 0;
        inserts_.push_back({w_, std::move(r)});
    }

    // The number of records of the new list so far: the new index of the next
    // record kept or put in.
    std::size_t Size() const { return w_ + inserts_.size(); }

    // Keeps what was not passed, then closes the list up over the dropped
    // records and opens it for the records put in.
    void Finish() {
        const std::size_t n = ev_.size();
        while (next_ < n) next_ + 1 == n ? KeepEnd(next_) : Keep(next_);
        if (inserts_.empty()) {
            ev_.resize(w_);
            return;
        }
        const std::size_t total = w_ + inserts_.size();
        ev_.resize(total);
        std::size_t dst = total, src = w_;
        for (std::size_t j = inserts_.size(); j-- > 0;) {
            while (src > inserts_[j].before) ev_[--dst] = std::move(ev_[--src]);
            ev_[--dst] = std::move(inserts_[j].record);
        }
        inserts_.clear();
    }

private:
    // Record i's delta with the deltas of the records dropped in front of it.
    int32_t TakeDelta(std::size_t i, bool end) {
        assert(i == next_);
        const int32_t d = end && dropped_ ? 0 : Clamp32(carry_ + int64_t{ev_[i][0]});
        carry_ = 0;
        dropped_ = false;
        return d;
    }
    TEventTab& Put(std::size_t i, int32_t delta) {
        ev_[i][0] = delta;
        if (w_ != i) ev_[w_] = std::move(ev_[i]);
        ++next_;
        return ev_[w_++];
    }

    struct Insert {
        std::size_t before;  // the number of records kept in front of it
        TEventTab record;
    };
    std::vector<TEventTab>& ev_;
    std::size_t w_;
    std::size_t next_;
    int64_t carry_ = 0;
    bool dropped_ = false;
    std::vector<Insert> inserts_;
};

}  // namespace sonaro
