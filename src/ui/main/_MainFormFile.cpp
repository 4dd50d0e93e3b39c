// File commands, the Tools menu, colours, page switch, title and status bar.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "AboutForm.h"
#include "EventListModel.h"
#include "FileIO.h"
#include "KonsolaFrm.h"
#include "MgrSciezekFrm.h"
#include "MiniDaneFrm.h"
#include "MultiEditFrm.h"
#include "OpenSong.h"
#include "RevoicePath.h"
#include "SetPlayFrm.h"
#include "SongTempoFrm.h"
#include "UiCommon.h"
#include "VocoderFrm.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"

namespace sonaro::ui {

namespace {

// A filter of the form "Description (*.a; *.b)|*.a; *.b|..." as the string table
// keeps it, turned into the dialog's "Description (*.a *.A *.b *.B);;..." form.
// Upper-case patterns are added since file names on Linux are case sensitive.
QString DialogFilter(const QString& pipes) {
    const QStringList parts = pipes.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const int paren = description.lastIndexOf('(');
        if (paren > 0) description = description.left(paren).trimmed();
        QStringList patterns;
        for (QString p : parts[i + 1].split(QRegularExpression(QStringLiteral("[;, ]+")), Qt::SkipEmptyParts)) {
            patterns << p;
            if (p.toUpper() != p) patterns << p.toUpper();
        }
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
    }
    return filters.join(QStringLiteral(";;"));
}

std::string Utf8Path(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

// What the reader said it could not read, one problem a line, without the
// line that says the file was opened.
QStringList ReadProblems(const TRdzen& trial) {
    QStringList lines;
    const std::string opened[] = {trial.Message(kMsgMidiOpened), trial.Message(kMsgStyleOpened)};
    for (const std::string& line : trial.Log) {
        if (line.find_first_not_of('-') == std::string::npos) continue;
        bool skip = false;
        for (const std::string& o : opened) skip = skip || (!o.empty() && line.rfind(o, 0) == 0);
        if (skip) continue;
        lines << QString::fromStdString(line).split(QRegularExpression(QStringLiteral("[\\r\\n]+")),
                                                    Qt::SkipEmptyParts);
    }
    return lines;
}

}  // namespace

// --- title, status, refresh ---

void T_MainWindow::UpdateTitleAndStatus() {
    const bool read = Doc->Song->Format != 0xFFFF;
    const QString name = QFileInfo(QString::fromStdString(Doc->Song->FileName)).fileName();
    setWindowTitle(read && !name.isEmpty() ? QStringLiteral("Sonaro : ") + name : QStringLiteral("Sonaro"));
    QString type = Msg(953);
    QString tracks = Msg(954);
    QString ppqn = QStringLiteral("PPQN: ");
    if (read) {
        type += Doc->Song->StyleData ? QStringLiteral(" SFF") : QStringLiteral(" SMF%1").arg(Doc->Song->Format);
        tracks += QString::number(Doc->Song->TrackCount);
        ppqn += QString::number(Doc->Song->Ppqn);
    }
    StatusPanels[0]->setText(type);
    StatusPanels[1]->setText(tracks);
    StatusPanels[2]->setText(ppqn);
    // Karaoke belongs to songs; a style has no lyrics to place.
    const int karaoke = MainPage->indexOf(KarTab);
    const bool style = read && Doc->Song->StyleData;
    if (style && MainPage->currentWidget() == KarTab) MainPage->setCurrentWidget(EvtTab);
    MainPage->setTabVisible(karaoke, !style);
}

void T_MainWindow::MainPageChange() {
    if (MainPage->currentWidget() == EvtTab)
        RebuildEventList();
    else
        Karaoke->Refresh();
    ShowLastLogLine();
}

void T_MainWindow::ShowLastLogLine() {
    StatusPanels[3]->setText(Doc->Song->Log.empty() ? QString() : QString::fromStdString(Doc->Song->Log.back()));
}

// The karaoke page follows the song by itself; the event list is this
// window's own page.
void T_MainWindow::SongChanged() {
    UpdateTitleAndStatus();
    UpdateCommandStates();
    if (MainPage->currentWidget() == EvtTab) {
        const TEventTab mark = markedEvent_;
        const int32_t near = SelectedRow() >= 0 ? markedIndex_ : -1;
        RebuildEventList();
        if (const int row = MarkedEventRow(mark, near); row >= 0) SelectRow(row);
    }
    ShowLastLogLine();
    UpdateUndoItems();
}

void T_MainWindow::UpdateUndoItems() {
    const TSongHistory& history = Doc->Editor().History();
    const QString undo = QString::fromStdString(history.UndoLabel());
    const QString redo = QString::fromStdString(history.RedoLabel());
    UndoMnu->setText(history.CanUndo() && !undo.isEmpty() ? Fmt(Msg(994), undo) : Msg(992));
    RedoMnu->setText(history.CanRedo() && !redo.isEmpty() ? Fmt(Msg(995), redo) : Msg(993));
    UndoMnu->setEnabled(history.CanUndo());
    RedoMnu->setEnabled(history.CanRedo());
}

// The undone step's own line would still stand in the status bar: the log
// says what happened last, and the report keeps it.
void T_MainWindow::UndoMnuClick() {
    const QString label = QString::fromStdString(Doc->Editor().History().UndoLabel());
    if (!Doc->Undo()) return;
    Doc->Song->AddLog((label.isEmpty() ? Msg(992) : Fmt(Msg(994), label)).toStdString());
    ShowLastLogLine();
}

void T_MainWindow::RedoMnuClick() {
    const QString label = QString::fromStdString(Doc->Editor().History().RedoLabel());
    if (!Doc->Redo()) return;
    Doc->Song->AddLog((label.isEmpty() ? Msg(993) : Fmt(Msg(995), label)).toStdString());
    ShowLastLogLine();
}

bool T_MainWindow::RunEdit(const QString& label, TEditGuard guard, int refusalId,
                           const std::function<void(TGMidi2&)>& change) {
    if (Doc->Edit(label, guard, change) != TEditResult::Refused) return true;
    Info(this, Doc->LanguageBase, Msg(refusalId));
    return false;
}

void T_MainWindow::EventKaraMnuClick() {
    QWidget* before = MainPage->currentWidget();
    if (before == KarTab || !MainPage->isTabVisible(MainPage->indexOf(KarTab)))
        MainPage->setCurrentWidget(EvtTab);
    else
        MainPage->setCurrentWidget(KarTab);
    // A page that changes refreshes itself; one that stays is refreshed here.
    if (MainPage->currentWidget() == before) MainPageChange();
}

// --- open and save ---

void T_MainWindow::OtwrzMnuClick() {
    const QString filter = DialogFilter(Fmt(Msg(976), {std::string("(*.sty; *.prs; *.sst)|*.sty; *.prs; *.sst|"),
                                                       std::string("(*.mid, *.kar)|*.mid; *.kar|")}) +
                                        Msg(991) + QStringLiteral(" (*)|*|"));
    const QString folder = Doc->SongPath.isEmpty() ? QString() : QFileInfo(Doc->SongPath).absolutePath();
    const QString chosen = Hooks().OpenFile(this, folder, filter, 1);
    if (!chosen.isEmpty()) OpenRoutine(chosen);
}

void T_MainWindow::OpenRoutine(const QString& path) {
    if (Playing()) {
        Info(this, Doc->LanguageBase, Msg(958));
        return;
    }
    if (SongNeedsSaving()) {
        const auto answer =
            Confirm(this, Doc->LanguageBase, Msg(956), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) return;
        // A save that was cancelled or failed keeps the song: nothing is opened.
        if (answer == QMessageBox::Yes && !ZapiszMnuClick()) return;
    }
    // A file that cannot be read must not cost the user the song on screen:
    // read it aside first (the file level is enough), and only then into the song.
    TRdzen trial(Doc->ProgramFolder);
    trial.ApplyLanguage(Doc->LanguageBase);
    trial.LoadFromFile(Utf8Path(path));
    const QString name = QFileInfo(path).fileName();
    // A file whose tracks were all damaged reads as a song of nothing but its
    // end: no song to put in place of the one on screen.
    if (!trial.Loaded || trial.Events.size() <= 1) {
        for (const std::string& line : trial.Log) Doc->Song->AddLog(line);
        Info(this, Doc->LanguageBase, Fmt(Msg(990), name) + QStringLiteral("\n\n") + ReadProblems(trial).join('\n'));
        MainPageChange();
        return;
    }
    const QStringList lost = ReadProblems(trial);
    Doc->SongPath = QFileInfo(path).absoluteFilePath();
    NewSongFlag = true;
    // Another song: the history of the last one means nothing for it.
    Doc->ReplaceSong([&](TGMidi2& song) { OpenSong(song, Utf8Path(path)); });
    RememberFile(Doc->SongPath);
    // The announcement has rebuilt the event list and the karaoke index once.
    Karaoke->SongOpened();
    if (MainPage->currentWidget() == EvtTab && Rows.RowCount() > 0) SelectRow(0);
    if (!lost.isEmpty()) Info(this, Doc->LanguageBase, Fmt(Msg(998), name) + QStringLiteral("\n\n") + lost.join('\n'));
}

bool T_MainWindow::SongNeedsSaving() {
    // A song of nothing but its end has nothing to lose.
    return SongLoaded() && Doc->Song->Events.size() > 1 && Doc->Song->IsChanged();
}

bool T_MainWindow::ZapiszMnuClick() {
    if (!SongLoaded()) return false;
    // A song read from a file is written back there; a new one asks where.
    if (Doc->SongPath.isEmpty()) return ZapiszJakoMnuClick();
    return SaveSongTo(Doc->SongPath);
}

bool T_MainWindow::ZapiszJakoMnuClick() {
    if (!SongLoaded()) return false;
    // The MIDI half of the open dialog's filter text.
    QString midi = Msg(976).section(QStringLiteral("%s"), 1, 1).trimmed();
    if (midi.isEmpty()) midi = QStringLiteral("SMF");
    const QString filter =
        DialogFilter(midi + QStringLiteral(" (*.mid, *.kar)|*.mid; *.kar|") + Msg(991) + QStringLiteral(" (*)|*|"));
    QString chosen = Hooks().SaveFile(this, Doc->SongPath, filter);
    if (chosen.isEmpty()) return false;
    if (QFileInfo(chosen).suffix().isEmpty()) {
        const QString old = QFileInfo(Doc->SongPath).suffix();
        chosen += QStringLiteral(".") + (old.isEmpty() ? QStringLiteral("mid") : old);
    }
    return SaveSongTo(chosen);
}

bool T_MainWindow::SaveSongTo(const QString& chosen) {
    // Saving pads the end to a beat and moves the comparison base: announced,
    // but nothing to undo.
    TEditRequest save;
    save.Guard = TEditGuard::InPlace;
    save.Undoable = false;
    bool saved = false;
    Doc->Edit(save, [&](TGMidi2& song) { saved = song.SaveToFile(Utf8Path(chosen)); });
    if (saved) {
        Doc->SongPath = QFileInfo(chosen).absoluteFilePath();
        RememberFile(Doc->SongPath);
        UpdateTitleAndStatus();
    } else {
        // The status bar's line is easily missed: the user must know the song
        // is not on the disk, and why.
        const IoReason failure = Doc->Song->SaveFailure;
        QString why = QString::fromStdString(Doc->Song->Log.back());
        if (failure == IoReason::NoPermission)
            why = Msg(816);
        else if (failure == IoReason::NoFolder)
            why = Msg(817);
        else if (failure == IoReason::DiskFull)
            why = Msg(818);
        else if (failure == IoReason::Other)
            why = Msg(819);
        Info(this, Doc->LanguageBase, Fmt(Msg(815), QDir::toNativeSeparators(chosen)) + QStringLiteral("\n") + why);
    }
    return saved;
}

void T_MainWindow::RememberFile(const QString& path) {
    QStringList& recent = Doc->Settings.RecentFiles;
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentFiles) recent.removeLast();
    FillRecentMenu();
}

void T_MainWindow::FillRecentMenu() {
    // Later, not now: the item whose click opened a song is still being triggered.
    for (QAction* a : OstatnieMnu->actions()) {
        OstatnieMnu->removeAction(a);
        a->deleteLater();
    }
    int n = 0;
    for (const QString& path : Doc->Settings.RecentFiles) {
        // "&1 song.mid" with the whole path as the hint; && keeps a file name's own "&".
        QString name = QFileInfo(path).fileName();
        name.replace('&', QStringLiteral("&&"));
        QAction* a = OstatnieMnu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(name));
        a->setToolTip(path);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { OpenRoutine(path); });
    }
    OstatnieMnu->setEnabled(n > 0);
}

void T_MainWindow::UpdateCommandStates() {
    const bool song = SongLoaded();
    for (QAction* a : {ZapiszMnu, ZapiszJakoMnu, SaveTxtMnu, SuperRevMnu, TextToLyricMnu, UsunZnakiMnu, FormatLyricMnu,
                       KorektaGTMnu, UsunDubleMnu, GlobalTempoMnu, MultiEditMnu, MikserMnu, MgrSciezekMnu, VocalMgrMnu})
        a->setEnabled(song);
    for (QToolButton* b : {ZapiszBtn, SuperRevBtn, MultiEditBtn, MikserBtn, MgrSciezekBtn}) b->setEnabled(song);
    // Validation needs the dictionary as well.
    WalidatorMnu->setEnabled(song && Doc->Song->HasDictionary);
    OptiBtn->setEnabled(song && Doc->Song->HasDictionary);
}

void T_MainWindow::GlobalTempoMnuClick() {
    if (!SongLoaded() || SongTempoDlg->exec() != QDialog::Accepted) return;
    const int delta = SongTempoDlg->Delta();
    if (delta == 0) return;
    RunEdit(StepName(GlobalTempoMnu->text()), TEditGuard::StopFirst, 0,
            [delta](TGMidi2& song) { song.ChangeTempo(static_cast<int16_t>(delta)); });
}

// The multi-editor opens on the channel of the selected event when it has one.
void T_MainWindow::MultiEditMnuClick() {
    if (!SongLoaded()) return;
    const int index = MainPage->currentWidget() == EvtTab ? SelectedEvent() : -1;
    int channel = -1;
    if (index >= 0) {
        const int32_t code = Doc->Song->Events[static_cast<std::size_t>(index)].Code();
        if (code >= 0x80 && code <= 0xEF) channel = code & 0x0F;
    }
    if (NewSongFlag) {
        MultiEditDlg->NewSongFlag = true;
        NewSongFlag = false;
    }
    MultiEditDlg->OpenOnChannel(channel);
}

void T_MainWindow::MgrSciezekMnuClick() {
    if (!SongLoaded()) return;
    MgrSciezekDlg->exec();
}

// The vocal harmony creator starts on the karaoke roll's channel.
void T_MainWindow::VocalMgrMnuClick() {
    if (!SongLoaded()) return;
    const int roll = Karaoke->ChanelCmb->currentIndex();
    if (roll >= 0 && roll < 16) VocoderDlg->VocalChannel = roll;
    VocoderDlg->exec();
}

void T_MainWindow::MikserMnuClick() {
    if (!SongLoaded()) return;
    KonsolaDlg->exec();
}

void T_MainWindow::OprogramieMnuClick() {
    AboutBox->exec();
}

void T_MainWindow::SaveTxtMnuClick() {
    if (!SongLoaded()) return;
    const std::string bytes = Doc->Song->LyricText();
    if (bytes.empty()) return;
    // The text goes through the lyric tools' text box, one line per karaoke line.
    Karaoke->SetMemoFromLyrics(bytes);
    const QStringList lines = Karaoke->InsertMemo->toPlainText().split('\n');
    const QString filter = DialogFilter(Fmt(Msg(988), QStringLiteral("(*.txt)|*.txt|")));
    const QFileInfo song(Doc->SongPath);
    QString chosen = Hooks().SaveFile(this, song.absoluteDir().filePath(song.completeBaseName()), filter);
    if (chosen.isEmpty()) return;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".txt");
    const QByteArray text = (lines.join('\n') + '\n').toUtf8();
    const std::vector<uint8_t> data(text.begin(), text.end());
    if (WriteFileAtomically(Utf8Path(chosen), data) != IoResult::Ok)
        Info(this, Doc->LanguageBase, Fmt(Msg(989), chosen));
}

void T_MainWindow::StatusBarClick() {
    QString folder = documentsFolder_;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("raportSN.txt"));
    std::string text;
    for (const std::string& line : Doc->Song->Log) text += line + "\n";
    const std::vector<uint8_t> data(text.begin(), text.end());
    if (WriteFileAtomically(Utf8Path(path), data) != IoResult::Ok) {
        Info(this, Doc->LanguageBase, Fmt(Msg(989), path));
        return;
    }
    Hooks().OpenWithSystem(path);
}

void T_MainWindow::InstrukcjaMnuClick() {
    const QString name =
        Doc->LanguageBase == 1000 ? QStringLiteral("manual_pl.html") : QStringLiteral("manual_en.html");
    const QString path = QString::fromStdString(Doc->ProgramFolder) + name;
    if (!QFileInfo::exists(path) || !Hooks().OpenWithSystem(path)) Info(this, Doc->LanguageBase, Fmt(Msg(990), path));
}

// --- colours ---

void T_MainWindow::ApplyColours() {
    QPalette p = EkranGrid->palette();
    p.setColor(QPalette::Base, ColourFromValue(Doc->Settings.KolorTla));
    p.setColor(QPalette::Text, ColourFromValue(Doc->Settings.KolorCzcionki));
    EkranGrid->setPalette(p);
    EkranGrid->viewport()->update();
    Karaoke->ApplyColours();
}

void T_MainWindow::KolorTlaMnuClick() {
    const QColor c = Hooks().PickColor(this, ColourFromValue(Doc->Settings.KolorTla));
    if (!c.isValid()) return;
    Doc->Settings.KolorTla = ValueFromColour(c);
    ApplyColours();
}

void T_MainWindow::KolorFontMnuClick() {
    const QColor c = Hooks().PickColor(this, ColourFromValue(Doc->Settings.KolorCzcionki));
    if (!c.isValid()) return;
    Doc->Settings.KolorCzcionki = ValueFromColour(c);
    ApplyColours();
}

// --- Tools ---

void T_MainWindow::WalidatorMnuClick() {
    if (!SongLoaded() || !Doc->Song->HasDictionary) return;
    if (RefuseWhilePlaying(971)) return;
    XgStdProgress->move(width() / 2 - 150, height() / 2);
    XgStdProgress->setValue(0);
    XgStdProgress->show();
    XgStdProgress->raise();
    Doc->Song->ValidationProgress = [this](int step) {
        XgStdProgress->setValue(step);
        XgStdProgress->repaint();
    };
    RunEdit(StepName(WalidatorMnu->text()), TEditGuard::RefuseWhilePlaying, 971,
            [this](TGMidi2& song) { song.RunValidation(Doc->Settings.Validation); });
    Doc->Song->ValidationProgress = nullptr;
    XgStdProgress->hide();
    NewSongFlag = true;
}

void T_MainWindow::SuperRevMnuClick() {
    if (!SongLoaded()) return;
    if (Playing()) {
        Plain(this, Msg(984));
        return;
    }
    RunEdit(StepName(SuperRevMnu->text()), TEditGuard::RefuseWhilePlaying, 984, [this](TGMidi2& song) {
        bool prepared = true;
        if (Doc->Settings.oSRV == 0)
            prepared = song.RunValidation(Doc->Settings.Validation);
        else if (Doc->Settings.oSRV == 1)
            song.BanksToGm2();
        if (prepared && song.Loaded) song.SuperRevoice(IniFile(RevoiceIniPath(Doc->ProgramFolder)));
    });
}

// Text to lyric and the diacritics removal only rewrite values inside
// records: they run while the song plays.
void T_MainWindow::TextToLyricMnuClick() {
    RunEdit(StepName(TextToLyricMnu->text()), TEditGuard::InPlace, 0, [](TGMidi2& song) { song.TextToLyric(); });
}

void T_MainWindow::UsunZnakiMnuClick() {
    RunEdit(StepName(UsunZnakiMnu->text()), TEditGuard::InPlace, 0, [](TGMidi2& song) { song.RemoveDiacritics(); });
}

void T_MainWindow::FormatLyricMnuClick() {
    if (!SongLoaded()) return;
    const std::optional<int> mode = MiniDaneDlg->AskLyricFormat(Doc->Song->Ppqn);
    if (!mode) return;
    RunEdit(StepName(FormatLyricMnu->text()), TEditGuard::StopFirst, 0,
            [m = *mode](TGMidi2& song) { song.FormatLyrics(m); });
}

void T_MainWindow::KorektaGTMnuClick() {
    RunEdit(StepName(KorektaGTMnu->text()), TEditGuard::RefuseWhilePlaying, 966,
            [](TGMidi2& song) { song.CorrectGateTimes(); });
}

void T_MainWindow::UsunDubleMnuClick() {
    RunEdit(StepName(UsunDubleMnu->text()), TEditGuard::RefuseWhilePlaying, 965,
            [](TGMidi2& song) { song.RemoveDuplicateNotes(); });
}

void T_MainWindow::SetPlayInsMnuClick() {
    SetPlayDlg->ProgramFolder = Doc->ProgramFolder;
    SetPlayDlg->InstrumentDefPath = Doc->InstrumentDefPath;
    SetPlayDlg->midiNameOut = Doc->Settings.midiNameOut.toStdString();
    SetPlayDlg->SkokWstecz = Doc->Settings.SkokWstecz;
    SetPlayDlg->bCichaPauza = Doc->Settings.bCichaPauza;
    SetPlayDlg->Devices = &Doc->Player().Devices();
    if (SetPlayDlg->exec() != QDialog::Accepted) return;
    Doc->InstrumentDefPath = SetPlayDlg->InstrumentDefPath;
    Doc->Settings.midiNameOut = QString::fromStdString(SetPlayDlg->midiNameOut);
    Doc->Settings.SkokWstecz = SetPlayDlg->SkokWstecz;
    Doc->Settings.bCichaPauza = SetPlayDlg->bCichaPauza;
}

}  // namespace sonaro::ui
