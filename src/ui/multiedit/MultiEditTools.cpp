/*
 * Runs one range tool of the multi-editor on the loaded song. The tool's values are asked for
 * first through the data-enter dialogs (or a target bar and a yes/no question for the whole-song
 * tools), and only after that are the two bar-beat texts turned into an ordered tick range. A
 * transposition is trimmed to the channels whose notes stay on the keyboard. The chosen tool then
 * runs inside one Doc->Edit step, named after the tool and taking a snapshot, and any refusal it
 * reports is shown afterwards through Refused.
 */
#include "MultiEditTools.h"

#include <QStringList>

#include "GetDaneFrm.h"
#include "Karaoke.h"
#include "MiniDaneFrm.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

constexpr int kEmptyRange = 82;     // "The range is empty: ..."
constexpr int kNotTransposed = 83;  // "Transposition was not done on channel %s: ..."
constexpr int kNoSong = 84;

// Maps each tool to the text number of its step name; a value outside the seven cases falls
// through to the last return.
int ToolName(TRangeTool tool) {
    switch (tool) {
        case TRangeTool::Copy:
            return 564;
        case TRangeTool::GateTime:
            return 563;
        case TRangeTool::Transpose:
            return 562;
        case TRangeTool::Delete:
            return 565;
        case TRangeTool::Quantize:
            return 569;
        case TRangeTool::CopySong:
            return 567;
        case TRangeTool::CutSong:
            return 568;
    }
    return 560;
}

// Lists the set bits as 1-based channel numbers: a mask of 0b101 gives "1, 3".
QString ChannelList(uint16_t mask) {
    QStringList names;
    for (int ch = 0; ch < 16; ++ch)
        if (mask & (1u << ch)) names << QString::number(ch + 1);
    return names.join(QStringLiteral(", "));
}

}  // namespace

// Both dialogs are created with the tools' parent passed on; the destructor frees them only when
// that parent is null.
TMultiEditTools::TMultiEditTools(TSongDocument* doc, QWidget* parent)
    : Doc(doc),
      parent_(parent),
      dane_(new TGetDaneDlg(doc, parent)),
      mini_(new TMiniDaneDlg(doc->LanguageBase, parent)) {}

TMultiEditTools::~TMultiEditTools() {
    // Without a parent the dialogs are ours to free.
    if (!parent_) {
        delete dane_;
        delete mini_;
    }
}

// Every case returns false, so a caller can write return Refused(...) and still report that
// nothing changed; only NotLoaded and EmptyRange show a message.
bool TMultiEditTools::Refused(TRangeRefusal why) {
    const int lb = Doc->LanguageBase;
    switch (why) {
        case TRangeRefusal::None:
            return false;
        case TRangeRefusal::NotLoaded:
            Info(parent_, lb, Tx(lb, kNoSong));
            return false;
        case TRangeRefusal::EmptyRange:
            Info(parent_, lb, Tx(lb, kEmptyRange));
            return false;
        default:
            return false;  // the dialogs refuse bad values before they close
    }
}

bool TMultiEditTools::RunRangeTool(TRangeTool tool, int channel, const QString& fromBarBeat,
                                   const QString& thruBarBeat) {
    // The song must be loaded before any dialog opens, because the dialogs and BarBeatTextTick
    // read it.
    if (!Doc->SongLoaded()) return Refused(TRangeRefusal::NotLoaded);
    const int lb = Doc->LanguageBase;
    TGMidi2& song = *Doc->Song;
    auto tick = [&](const QString& text) { return BarBeatTextTick(song, text.toStdString()); };
    // Pages are asked first; the range is read when the values are in.
    std::optional<TCopyParams> copy;
    std::optional<TGateTimeParams> gate;
    std::optional<TTransposeParams> trans;
    std::optional<TDeleteParams> del;
    std::optional<TQuantizeParams> quan;
    int64_t target = 0;
    switch (tool) {
        case TRangeTool::Copy:
            if (!(copy = dane_->AskCopy(channel, thruBarBeat))) return false;
            break;
        case TRangeTool::GateTime:
            if (!(gate = dane_->AskGateTime())) return false;
            break;
        case TRangeTool::Transpose:
            if (!(trans = dane_->AskTranspose(channel))) return false;
            break;
        case TRangeTool::Delete:
            if (!(del = dane_->AskDelete(channel))) return false;
            break;
        case TRangeTool::Quantize:
            if (!(quan = dane_->AskQuantize())) return false;
            break;
        case TRangeTool::CopySong: {
            // The thru bar is offered: the part goes after itself unless told otherwise.
            const std::optional<QString> bar = mini_->AskTargetBar(song.Ppqn, thruBarBeat);
            if (!bar) return false;
            const QString q =
                Fmt(Tx(lb, 576), {fromBarBeat.toStdString(), thruBarBeat.toStdString(), bar->toStdString()});
            if (Confirm(parent_, lb, q) != QMessageBox::Yes) return false;
            target = tick(*bar);
            break;
        }
        case TRangeTool::CutSong: {
            const QString q = Fmt(Tx(lb, 573), {fromBarBeat.toStdString(), thruBarBeat.toStdString()});
            if (Confirm(parent_, lb, q) != QMessageBox::Yes) return false;
            break;
        }
    }
    // Ordered() swaps the ends when the range was entered backwards, so the from and thru texts
    // may come in either order.
    const TTickRange range = TTickRange{tick(fromBarBeat), tick(thruBarBeat)}.Ordered();
    // A range whose two ends fall on the same tick is refused before any edit step is recorded.
    if (range.from == range.thru) return Refused(TRangeRefusal::EmptyRange);
    // A channel whose notes would leave the keyboard is named, the others go on.
    if (trans) {
        uint16_t refused = 0;
        for (int ch = 0; ch < 16; ++ch) {
            if (!trans->channels[static_cast<std::size_t>(ch)] || trans->interval == 0) continue;
            // The survey packs the highest key of the channel's notes in the range into the high
            // byte and the lowest into the low byte; it is only checked when highest is at least
            // lowest.
            const int survey = song.TransposeRange(static_cast<int>(range.from), static_cast<int>(range.thru),
                                                   trans->keys.high, trans->keys.low, 0, ch);
            const int highest = survey >> 8, lowest = survey & 0xFF;
            // For example highest 72, lowest 48 and an interval of +60 give 132, above 127, so
            // that channel is dropped from the transposition.
            if (highest >= lowest && (lowest + trans->interval < 0 || highest + trans->interval > 127)) {
                refused = static_cast<uint16_t>(refused | (1u << ch));
                trans->channels[static_cast<std::size_t>(ch)] = false;
            }
        }
        if (refused) Info(parent_, lb, Fmt(Tx(lb, kNotTransposed), ChannelList(refused)));
        // When every channel was dropped there is nothing left to run, so the edit step is never
        // started.
        if (std::none_of(trans->channels.begin(), trans->channels.end(), [](bool b) { return b; })) return false;
    }
    TRangeResult result;
    // The step stops the player first and takes a snapshot; the lambda only records the tool's
    // result, which is looked at after Edit returns.
    const TEditResult done = Doc->Edit(
        StepName(Tx(lb, ToolName(tool))), TEditGuard::StopFirst,
        [&](TGMidi2& s) {
            switch (tool) {
                case TRangeTool::Copy:
                    result = CopyRangeTool(s, channel, range, *copy);
                    break;
                case TRangeTool::GateTime:
                    result = GateTimeTool(s, channel, range, *gate);
                    break;
                case TRangeTool::Transpose:
                    result = TransposeTool(s, range, *trans);
                    break;
                case TRangeTool::Delete:
                    result = DeleteTool(s, range, *del);
                    break;
                case TRangeTool::Quantize:
                    result = QuantizeTool(s, channel, range, *quan);
                    break;
                case TRangeTool::CopySong:
                    result = InsertSongRange(s, range, target);
                    break;
                case TRangeTool::CutSong:
                    result = CutSongRange(s, range);
                    break;
            }
        },
        true, parent_);
    // A refusal reported by the tool itself is shown here; the return value still depends only on
    // whether the edit step was done.
    if (!result.Ok()) Refused(result.refusal);
    return done == TEditResult::Done;
}

}  // namespace sonaro::ui
