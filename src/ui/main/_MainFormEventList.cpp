// The event list page: the row index under the channel filter, find, moving an
// event, listening to it, and the edit, insert, delete and offset commands.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTableView>

#include "EditCAFFrm.h"
#include "EditCCFrm.h"
#include "EditChordFrm.h"
#include "EditEventFrm.h"
#include "EditNoteFrm.h"
#include "EditOfsetFrm.h"
#include "EditPAFFrm.h"
#include "EditPBFrm.h"
#include "EditPGFrm.h"
#include "EditSysexFrm.h"
#include "EditTekstFrm.h"
#include "EventListModel.h"
#include "SetPlayFrm.h"
#include "UiCommon.h"
#include "WstawForm.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

void T_MainWindow::RebuildEventList() {
    // Bit c of the mask is set when channel box c is checked. For example, only channels 0 and 9
    // checked gives 0x0201.
    uint16_t mask = 0;
    for (int c = 0; c < 16; ++c)
        if (Ch[c]->isChecked()) mask |= static_cast<uint16_t>(1u << c);
    // The selection is taken before the rows are rebuilt, because the rebuild and the model reset
    // drop it; it is then put back on the same row number, clamped to the new last row. For
    // example, row 50 with 30 rows left selects row 29, and an empty list selects nothing because
    // SelectRow ignores -1.
    const int keep = SelectedRow();
    Rows.Rebuild(*Doc->Song, mask, &Doc->InstrumentIni, Doc->CodePage);
    EventModel->Reset();
    if (keep >= 0) SelectRow(std::min(keep, Rows.RowCount() - 1));
}

QString T_MainWindow::DiffFromFreshRead() const {
    // A difference on the karaoke page is reported first, and the event list is checked only when
    // the karaoke page has none.
    if (const QString karaoke = Karaoke->DiffFromFreshRead(); !karaoke.isEmpty()) return karaoke;
    // Out of sight the event list is rebuilt when shown.
    if (MainPage->currentWidget() != EvtTab || !Doc->Song) return {};
    // The fresh read uses the same channel mask as the shown rows, so only a change in the song
    // itself can make the two differ.
    uint16_t mask = 0;
    for (int c = 0; c < 16; ++c)
        if (Ch[c]->isChecked()) mask |= static_cast<uint16_t>(1u << c);
    TEventListRows fresh;
    fresh.Rebuild(*Doc->Song, mask, &Doc->InstrumentIni, Doc->CodePage);
    // Only the row-to-event index is compared. A changed event that keeps its place in the index
    // is not reported here.
    return fresh.RowIndex == Rows.RowIndex ? QString() : QStringLiteral("event list rows");
}

int T_MainWindow::SelectedRow() const {
    const QModelIndex current = EkranGrid->currentIndex();
    // A current cell can remain after its row is deselected, so the row counts only when it is
    // also selected.
    if (!current.isValid() || !EkranGrid->selectionModel()->isRowSelected(current.row(), {})) return -1;
    return current.row();
}

void T_MainWindow::MarkSelectedEvent(int row) {
    // Out-of-range rows or indices leave the previous mark untouched rather than clearing it.
    if (row < 0 || row >= Rows.RowCount() || !Doc->Song) return;
    const int32_t index = Rows.RowIndex[static_cast<std::size_t>(row)];
    if (index < 0 || static_cast<std::size_t>(index) >= Doc->Song->Events.size()) return;
    // The event is stored by value, so it can later be matched against the song after indices have
    // shifted.
    markedEvent_ = Doc->Song->Events[static_cast<std::size_t>(index)];
    markedIndex_ = index;
}

// The row of the event equal to `mark` nearest to index `near`, or -1 when
// the song no longer holds it where the list shows it.
int T_MainWindow::MarkedEventRow(const TEventTab& mark, int32_t near) const {
    if (near < 0 || mark.empty() || !Doc->Song) return -1;
    const auto& events = Doc->Song->Events;
    const auto count = static_cast<int64_t>(events.size());
    const auto same = [&](int64_t i) { return i >= 0 && i < count && events[static_cast<std::size_t>(i)] == mark; };
    // The search widens one step at a time, trying the lower index before the higher, so a tie
    // goes to the earlier event. The bound max(near, count - near) reaches both ends of the list.
    // For example, near 10 with equal events at 8 and 12 returns the row of 8 at d = 2.
    for (int64_t d = 0; d <= std::max<int64_t>(near, count - near); ++d) {
        if (same(near - d)) return Rows.RowOfEvent(static_cast<int32_t>(near - d));
        if (same(near + d)) return Rows.RowOfEvent(static_cast<int32_t>(near + d));
    }
    return -1;
}

void T_MainWindow::SelectRow(int row) {
    // The bound is the model's row count, so a row beyond the data rows is ignored and nothing
    // changes.
    if (row < 0 || row >= EventModel->rowCount()) return;
    EkranGrid->setCurrentIndex(EventModel->index(row, 0));
    EkranGrid->selectRow(row);
    EkranGrid->scrollTo(EventModel->index(row, 0));
}

// The columns fill the visible width exactly, so nothing ever scrolls sideways,
// and are measured in the list's font: the event column holds the longest
// controller name at any scaling; the data column takes the rest.
void T_MainWindow::SetEventColumnWidths() {
    const QFontMetrics cells(EkranGrid->font());
    const QFontMetrics header(EkranGrid->horizontalHeader()->font());
    // Each column gets two digits' width of padding beyond its widest content.
    const int pad = cells.horizontalAdvance(QStringLiteral("00"));
    const auto fit = [&](int chars, int column) {
        const QString title = EventModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // A column is as wide as the longer of `chars` zeros in the cell font and its header title
        // in the header font.
        return std::max(cells.horizontalAdvance(QString(chars, QChar('0'))), header.horizontalAdvance(title)) + pad;
    };
    std::array<int, 5> widths = {fit(7, 0), fit(10, 1), fit(2, 2), fit(20, 3), fit(24, 4)};
    const int available = EkranGrid->viewport()->width();
    const int fixed = widths[0] + widths[1] + widths[2] + widths[3];
    if (available >= fixed + widths[4]) {
        // When everything fits, the data column absorbs all the spare width, so the columns fill
        // the viewport exactly.
        widths[4] = available - fixed;
    } else {
        // Too narrow for all of it: every column gives up the same share.
        const double share = static_cast<double>(available) / (fixed + widths[4]);
        int used = 0;
        for (int c = 0; c < 4; ++c)
            used += widths[static_cast<std::size_t>(c)] = static_cast<int>(widths[static_cast<std::size_t>(c)] * share);
        // The data column gets whatever the truncated columns left, and never a negative width.
        widths[4] = std::max(0, available - used);
    }
    for (int c = 0; c < 5; ++c) EkranGrid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void T_MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    SetEventColumnWidths();
}

bool T_MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The viewport, not the grid: it has its new width when it hears of it.
    if (watched == gridViewport_ && event->type() == QEvent::Resize) SetEventColumnWidths();
    if (watched == EkranGrid) {
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            const int key = k->key();
            // Ctrl+Home and Ctrl+End go to the first and last row, not to a corner cell.
            if ((key == Qt::Key_Home || key == Qt::Key_End) && (k->modifiers() & Qt::ControlModifier)) {
                // The key is consumed even when the list is empty, so the view's own Ctrl+Home and
                // Ctrl+End handling never runs.
                if (Rows.RowCount() > 0) SelectRow(key == Qt::Key_Home ? 0 : Rows.RowCount() - 1);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Insert || key == Qt::Key_Delete ||
                key == Qt::Key_Space) {
                // These keys are consumed so the table does not also act on them, for example by
                // starting cell editing or moving the cursor.
                EkranGridKeyPress(key);
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            // Only the real release of a key counts. Auto-repeat releases while a key is held
            // would otherwise silence the note after every repeat.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) EkranGridKeyRelease();
        }
        // Events for the grid return without reaching the base filter, and anything not consumed
        // above goes on to the grid.
        return false;
    }
    // A logo resize does not return, so the same event still passes the checks below.
    if (watched == LogoImg && event->type() == QEvent::Resize) FitLogo();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == StatusBar ||
            std::find(StatusPanels.begin(), StatusPanels.end(), watched) != StatusPanels.end()) {
            // The whole status bar and each of its panels act as one clickable area.
            StatusBarClick();
            return true;
        }
        if (watched == LogoImg) {
            // The right 30 % of the logo opens the instrument setup.
            const auto* m = static_cast<QMouseEvent*>(event);
            // A click on the left 70 % of the logo does nothing, but it is still consumed.
            if (m->position().x() >= LogoImg->width() * 0.7) SetPlayInsMnuClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void T_MainWindow::EkranGridKeyPress(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EdytujPopClick();
            break;
        case Qt::Key_Insert:
            WstawPopClick();
            break;
        case Qt::Key_Delete:
            UsunPopClick();
            break;
        case Qt::Key_Space: {
            if (!SongLoaded()) return;
            const int row = SelectedRow();
            if (row < 0 || row >= Rows.RowCount()) return;
            // Space plays the selected row's event on the output; releasing the key silences it
            // again through EkranGridKeyRelease.
            SendToOutput(Doc->Song->Events[static_cast<std::size_t>(Rows.RowIndex[static_cast<std::size_t>(row)])]);
            break;
        }
        default:
            break;
    }
}

void T_MainWindow::SendToOutput(const TEventTab& e) {
    TPlayerBridge& out = Doc->Player();
    if (!out.HasOutput()) return;
    const int32_t code = e.Code();
    // Missing data elements are sent as 0, so a short event still produces a complete message.
    const auto data = [&e](std::size_t i) { return e.size() > i ? e[i] : 0; };
    if (code >= 0x90 && code <= 0x9F) {
        // While a note sounds, auto-repeated Space presses do not retrigger it. Other kinds of
        // event are sent again on every repeat.
        if (NoteSounding) return;
        out.SendShort(PackShort(code, data(2), data(3)));
        NoteSounding = true;
    } else if ((code >= 0xA0 && code <= 0xBF) || (code >= 0xE0 && code <= 0xEF)) {
        // Statuses 0xA0 to 0xBF and 0xE0 to 0xEF take two data bytes, elements 2 and 3.
        out.SendShort(PackShort(code, data(2), data(3)));
    } else if (code >= 0xC0 && code <= 0xDF) {
        // Statuses 0xC0 to 0xDF take a single data byte, element 2.
        out.SendShort(PackShort(code, data(2)));
    } else if (code == kSysEx) {
        // Element 2 gives the byte count, clamped to the bytes the event actually holds after
        // element 2. For example, an 8-element event claiming 10 sends 5 bytes after 0xF0.
        const int32_t count = std::max<int32_t>(0, std::min<int32_t>(data(2), static_cast<int32_t>(e.size()) - 3));
        std::vector<uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(count) + 1);
        bytes.push_back(0xF0);
        for (int32_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(e[3 + static_cast<std::size_t>(i)]));
        out.SendLong(bytes.data(), bytes.size());
    }
}

void T_MainWindow::EkranGridKeyRelease() {
    if (!NoteSounding) return;
    if (Doc->Player().HasOutput())
        for (int c = 0; c < 16; ++c) Doc->Player().SendShort(PackShort(0xB0 + c, 123, 0));
    // The flag is cleared even without an output, so the next note-on is not blocked.
    NoteSounding = false;
}

void T_MainWindow::FindBtnClick() {
    const auto& kinds = EventKinds();
    const int item = TypCmb->currentIndex();
    if (item < 0 || item >= static_cast<int>(kinds.size())) return;
    // The search starts after the selected row, or from -1 when nothing is selected.
    const int found = SongLoaded() ? Rows.FindNext(SelectedRow(), kinds[static_cast<std::size_t>(item)].codeLow,
                                                   kinds[static_cast<std::size_t>(item)].codeHigh)
                                   : -1;
    if (found < 0) {
        Info(this, Doc->LanguageBase, Msg(952));
        return;
    }
    SelectRow(found);
}

void T_MainWindow::MoveSelected(int ticks) {
    if (!SongLoaded() || MainPage->currentWidget() != EvtTab) return;
    const int row = SelectedRow();
    if (row < 0 || row >= Rows.RowCount()) return;
    // The move works on the song index, not on the row, because the channel filter makes the two
    // differ.
    const int index = Rows.RowIndex[static_cast<std::size_t>(row)];
    // The player reads the list while it plays: it lets go before a record moves.
    int moved = index;
    RunEdit(Msg(996), TEditGuard::StopFirst, 0, [&](TGMidi2& song) { moved = song.MoveEvent(index, ticks); });
    if (moved != index) {
        // After the edit is announced the rows are rebuilt, so the new index is looked up in them.
        // A move to a channel that is filtered out finds no row and keeps no selection.
        const int newRow = Rows.RowOfEvent(moved);
        if (newRow >= 0) SelectRow(newRow);
    } else {
        SelectRow(row);
    }
}

void T_MainWindow::AllBtnClick() {
    // ChannelGuard is true only while the 16 boxes change, and the list is then rebuilt once for
    // all of them.
    ChannelGuard = true;
    for (QCheckBox* b : Ch) b->setChecked(true);
    ChannelGuard = false;
    RebuildEventList();
}

void T_MainWindow::RevBtnClick() {
    ChannelGuard = true;
    for (QCheckBox* b : Ch) b->setChecked(!b->isChecked());
    ChannelGuard = false;
    RebuildEventList();
}

// The event of the selected row, or -1. The rows are read again only while
// their page shows: under the karaoke page they may be of an older song.
int T_MainWindow::SelectedEvent() const {
    if (!SongLoaded() || MainPage->currentWidget() != EvtTab) return -1;
    const int row = SelectedRow();
    if (row < 0 || row >= Rows.RowCount()) return -1;
    return Rows.RowIndex[static_cast<std::size_t>(row)];
}

// Shows an editor for one event; the list follows the change through the
// announcement and keeps its row.
void T_MainWindow::ShowEventEditor(QDialog* dialog, int& index, int event) {
    const int row = SelectedRow();
    // The dialog's own index field is set by reference before it opens, so the dialog edits that
    // event.
    index = event;
    // The row number is captured before the dialog runs, because the edit's announcement rebuilds
    // the rows. A cancelled dialog leaves the selection as it is.
    if (dialog->exec() == QDialog::Accepted) SelectRow(std::min(row, Rows.RowCount() - 1));
}

void T_MainWindow::EdytujPopClick() {
    const int index = SelectedEvent();
    if (index < 0) return;
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(index)];
    const int32_t code = e.Code();
    // Channel messages are dispatched on their status with the channel removed. For example, 0x93
    // masks to 0x90 and opens the note editor. Meta codes such as 0xFF01 mask to 0xFF00, match no
    // case, and fall through to the checks below.
    switch (code & 0xFFF0) {
        case 0x90:
            return ShowEventEditor(EditNoteDlg, EditNoteDlg->Index, index);
        case 0xA0:
            return ShowEventEditor(EditPAFDlg, EditPAFDlg->Index, index);
        case 0xB0:
            return ShowEventEditor(EditCCDlg, EditCCDlg->Index, index);
        case 0xC0:
            return ShowEventEditor(EditPGDlg, EditPGDlg->Index, index);
        case 0xD0:
            return ShowEventEditor(EditCAFDlg, EditCAFDlg->Index, index);
        case 0xE0:
            return ShowEventEditor(EditPBDlg, EditPBDlg->Index, index);
        default:
            break;
    }
    if (code == kSysEx) return ShowEventEditor(EditSysexDlg, EditSysexDlg->Index, index);
    if (code >= 0xFF01 && code <= 0xFF07) return ShowEventEditor(EditTekstDlg, EditTekstDlg->Index, index);
    if (code == 0xFF51 || code == 0xFF58 || code == 0xFF59)
        return ShowEventEditor(EditEventDlg, EditEventDlg->Index, index);
    // An event that matches none of these kinds opens no editor.
    if (IsChordEvent(e)) return ShowEventEditor(EditChordDlg, EditChordDlg->Index, index);
}

void T_MainWindow::WstawPopClick() {
    const int index = SelectedEvent();
    if (index < 0) return;
    if (Playing()) {
        Info(this, Doc->LanguageBase, Msg(969));
        return;
    }
    // The insert dialog gets the selected event's index as its position and reports the new
    // event's index in InsertedIndex, which is negative when nothing was inserted.
    WstawDlg->Index = index;
    if (WstawDlg->exec() != QDialog::Accepted || WstawDlg->InsertedIndex < 0) return;
    const int row = Rows.RowOfEvent(WstawDlg->InsertedIndex);
    if (row >= 0) SelectRow(row);
}

void T_MainWindow::OfsetPopClick() {
    const int index = SelectedEvent();
    if (index < 0) return;
    ShowEventEditor(EditOfsetDlg, EditOfsetDlg->Index, index);
}

void T_MainWindow::UsunPopClick() {
    if (!SongLoaded() || MainPage->currentWidget() != EvtTab) return;
    if (Playing()) {
        Info(this, Doc->LanguageBase, Msg(968));
        return;
    }
    const int row = SelectedRow();
    if (row < 0 || row >= Rows.RowCount()) return;
    const int index = Rows.RowIndex[static_cast<std::size_t>(row)];
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(index)];
    const int32_t code = e.Code();
    const bool note = code >= 0x90 && code <= 0x9F;
    // A note event whose element 3 is missing or zero is refused with message 967.
    if (note && (e.size() < 4 || e[3] == 0)) {
        Info(this, Doc->LanguageBase, Msg(967));
        return;
    }
    const QString label = StepName(UsunPop->text());
    // The refusal while playing is also made inside the edit path with the same text 968, so it
    // still applies if playback starts between the check above and the edit. Notes go through
    // DeleteNote and other events through DeleteEvent.
    if (!RunEdit(label, TEditGuard::RefuseWhilePlaying, 968, [index, note](TGMidi2& song) {
            if (note)
                song.DeleteNote(index);
            else
                song.DeleteEvent(index);
        }))
        return;
    // Once the row is deleted, the row that took its place is selected. Deleting the last row
    // selects the new last row.
    SelectRow(std::min(row, Rows.RowCount() - 1));
}

}  // namespace sonaro::ui
