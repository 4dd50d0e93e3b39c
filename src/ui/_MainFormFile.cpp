// File commands, the Tools menu, colours, page switch, title and status bar.
#include <QAction>
#include <QComboBox>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "EventListModel.h"
#include "FileIO.h"
#include "MiniDaneFrm.h"
#include "RevoicePath.h"
#include "SetPlayFrm.h"
#include "UiCommon.h"
#include "_MainForm.h"
#include "_MainFormKaraoke.h"
#include <QPlainTextEdit>

namespace sonaro::ui {

namespace {

// A filter of the form "Description (*.a; *.b)|*.a; *.b|..." as the string table
// keeps it, turned into the dialog's "Description (*.a *.A *.b *.B);;..." form.
// Upper-case patterns are added since file names on Linux are case sensitive.
QString DialogFilter(const QString& pipes) {
    // Fields come in pairs, description then patterns, so "Songs (*.mid)|*.mid|" splits into three
    // parts and only i = 0 is taken; the empty tail after the last "|" and any description without
    // a pattern field are dropped.
    const QStringList parts = pipes.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const int paren = description.lastIndexOf('(');
        // The description's own bracketed list is cut off, since the dialog form rebuilds it from
        // the patterns; a "(" at position 0 leaves the description whole.
        if (paren > 0) description = description.left(paren).trimmed();
        QStringList patterns;
        // Any run of semicolons, commas or spaces separates patterns, so "*.mid; *.kar" and
        // "*.mid, *.kar" both give "*.mid" and "*.kar".
        for (QString p : parts[i + 1].split(QRegularExpression(QStringLiteral("[;, ]+")), Qt::SkipEmptyParts)) {
            patterns << p;
            // The upper-case copy is added only when it differs, so "*" is not listed twice and
            // "*.mid" becomes "*.mid *.MID".
            if (p.toUpper() != p) patterns << p.toUpper();
        }
        // For example "Songs (*.mid *.MID *.kar *.KAR)"; the filters are then joined with ";;".
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
    }
    return filters.join(QStringLiteral(";;"));
}

// The path gets native separators, and toStdString gives UTF-8 bytes.
std::string Utf8Path(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

}  // namespace

// --- title, status, refresh ---

void T_MainWindow::UpdateTitleAndStatus() {
    // A Format of 0xFFFF is treated as no song read: the title shows only "Sonaro" and the three
    // panels show only their labels.
    const bool read = Song->Format != 0xFFFF;
    const QString name = QFileInfo(QString::fromStdString(Song->FileName)).fileName();
    setWindowTitle(read && !name.isEmpty() ? QStringLiteral("Sonaro : ") + name : QStringLiteral("Sonaro"));
    QString type = Msg(953);
    QString tracks = Msg(954);
    QString ppqn = QStringLiteral("PPQN: ");
    if (read) {
        // A style is labelled SFF whatever its format; a song shows SMF with its format number,
        // for example "SMF1".
        type += Song->StyleData ? QStringLiteral(" SFF") : QStringLiteral(" SMF%1").arg(Song->Format);
        tracks += QString::number(Song->TrackCount);
        ppqn += QString::number(Song->Ppqn);
    }
    StatusPanels[0]->setText(type);
    StatusPanels[1]->setText(tracks);
    StatusPanels[2]->setText(ppqn);
    // Karaoke belongs to songs; a style has no lyrics to place.
    const int karaoke = MainPage->indexOf(KarTab);
    const bool style = read && Song->StyleData;
    // The page moves to the events tab before the karaoke tab is hidden, so a hidden tab is never
    // left as the current page.
    if (style && MainPage->currentWidget() == KarTab) MainPage->setCurrentWidget(EvtTab);
    MainPage->setTabVisible(karaoke, !style);
}

void T_MainWindow::MainPageChange() {
    // Only the visible page is rebuilt; the fourth panel then shows the newest log line, or
    // nothing when the log is empty.
    if (MainPage->currentWidget() == EvtTab)
        RebuildEventList();
    else
        Karaoke->Refresh();
    StatusPanels[3]->setText(Song->Log.empty() ? QString() : QString::fromStdString(Song->Log.back()));
}

void T_MainWindow::EventKaraMnuClick() {
    QWidget* before = MainPage->currentWidget();
    // The view goes to the events page when karaoke is current or its tab is hidden; otherwise it
    // goes to karaoke.
    if (before == KarTab || !MainPage->isTabVisible(MainPage->indexOf(KarTab)))
        MainPage->setCurrentWidget(EvtTab);
    else
        MainPage->setCurrentWidget(KarTab);
    // A page that changes refreshes itself; one that stays is refreshed here.
    if (MainPage->currentWidget() == before) MainPageChange();
}

// --- open and save ---

void T_MainWindow::OtwrzMnuClick() {
    // Msg(976) is filled with the style and MIDI pattern pairs in the pipe form, then converted by
    // DialogFilter.
    const QString filter = DialogFilter(Fmt(Msg(976), {std::string("(*.sty; *.prs; *.sst)|*.sty; *.prs; *.sst|"),
                                                        std::string("(*.mid, *.kar)|*.mid; *.kar|")}));
    // The dialog starts in the folder of the last song, or wherever the hook chooses when no song
    // path is known.
    const QString folder = SongPath.isEmpty() ? QString() : QFileInfo(SongPath).absolutePath();
    const QString chosen = Hooks().OpenFile(this, folder, filter, 1);
    if (!chosen.isEmpty()) OpenRoutine(chosen);
}

void T_MainWindow::OpenRoutine(const QString& path) {
    // Loading is refused while the player runs, with an information message.
    if (Playing()) {
        Info(this, LanguageBase, Msg(958));
        return;
    }
    // Cancel abandons the open; Yes goes through the save dialog first; No drops the unsaved
    // changes.
    if (Song->IsChanged()) {
        const auto answer =
            Confirm(this, LanguageBase, Msg(956), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) return;
        if (answer == QMessageBox::Yes) ZapiszMnuClick();
    }
    // A file that cannot be read must not cost the user the song on screen:
    // read it aside first (the file level is enough), and only then into the song.
    TRdzen trial(ProgramFolder);
    trial.ApplyLanguage(LanguageBase);
    trial.LoadFromFile(Utf8Path(path));
    // On failure the trial's log lines are copied into the song's log, so the status panel and the
    // report show them, while the song on screen is kept.
    if (!trial.Loaded) {
        QStringList lines;
        for (const std::string& line : trial.Log) {
            Song->AddLog(line);
            lines << QString::fromStdString(line);
        }
        Info(this, LanguageBase, Fmt(Msg(990), QFileInfo(path).fileName()) + QStringLiteral("\n\n") + lines.join('\n'));
        MainPageChange();
        return;
    }
    // Only after the trial succeeds is the file read a second time, into the song itself.
    Song->LoadFromFile(Utf8Path(path));
    SongPath = QFileInfo(path).absoluteFilePath();
    // For a song in format 1 that loaded, TextToLyric runs right after loading.
    if (Song->Loaded && Song->Format == 1) Song->TextToLyric();
    NewSongFlag = true;
    UpdateTitleAndStatus();
    MainPageChange();
    // The first row is selected only when the events page is showing and has rows.
    if (MainPage->currentWidget() == EvtTab && Rows.RowCount() > 0) SelectRow(0);
}

void T_MainWindow::ZapiszMnuClick() {
    if (!SongLoaded()) return;
    // The MIDI half of the open dialog's filter text.
    QString midi = Msg(976).section(QStringLiteral("%s"), 1, 1).trimmed();
    if (midi.isEmpty()) midi = QStringLiteral("SMF");
    const QString filter =
        DialogFilter(midi + QStringLiteral(" (*.mid, *.kar)|*.mid; *.kar|") + Msg(991) + QStringLiteral(" (*)|*|"));
    QString chosen = Hooks().SaveFile(this, SongPath, filter);
    if (chosen.isEmpty()) return;
    // A name without a suffix takes the current song's suffix, or "mid": "take2" saved over
    // "x.kar" becomes "take2.kar".
    if (QFileInfo(chosen).suffix().isEmpty()) {
        const QString old = QFileInfo(SongPath).suffix();
        chosen += QStringLiteral(".") + (old.isEmpty() ? QStringLiteral("mid") : old);
    }
    // SongPath changes only when the save succeeds, so after a failure the title still names the
    // old file.
    if (Song->SaveToFile(Utf8Path(chosen))) SongPath = QFileInfo(chosen).absoluteFilePath();
    UpdateTitleAndStatus();
    MainPageChange();
}

void T_MainWindow::SaveTxtMnuClick() {
    if (!SongLoaded()) return;
    // The lyric bytes are in the song's code page; when there are none, nothing is saved.
    const std::string bytes = Song->LyricText();
    if (bytes.empty()) return;
    // The text goes through the lyric tools' text box, one line per karaoke line.
    Karaoke->SetMemoFromLyrics(bytes);
    const QStringList lines = Karaoke->InsertMemo->toPlainText().split('\n');
    const QString filter = DialogFilter(Fmt(Msg(988), QStringLiteral("(*.txt)|*.txt|")));
    const QFileInfo song(SongPath);
    // The suggested name is the song's base name in the song's folder, without a suffix.
    QString chosen = Hooks().SaveFile(this, song.absoluteDir().filePath(song.completeBaseName()), filter);
    if (chosen.isEmpty()) return;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".txt");
    // The text is written as UTF-8 with a final newline, which OpenBtnClick tries first when
    // reading a text back.
    const QByteArray text = (lines.join('\n') + '\n').toUtf8();
    const std::vector<uint8_t> data(text.begin(), text.end());
    if (WriteFileAtomically(Utf8Path(chosen), data) != IoResult::Ok)
        Info(this, LanguageBase, Fmt(Msg(989), chosen));
}

void T_MainWindow::StatusBarClick() {
    // With no documents folder set, the system Documents location is used, and mkpath creates it
    // if it is missing.
    QString folder = documentsFolder_;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("raportSN.txt"));
    std::string text;
    // The report holds one song log line per text line.
    for (const std::string& line : Song->Log) text += line + "\n";
    const std::vector<uint8_t> data(text.begin(), text.end());
    if (WriteFileAtomically(Utf8Path(path), data) != IoResult::Ok) {
        Info(this, LanguageBase, Fmt(Msg(989), path));
        return;
    }
    // The report is handed to the system's handler only after it has been written.
    Hooks().OpenWithSystem(path);
}

void T_MainWindow::InstrukcjaMnuClick() {
    // A language base of 1000 picks manual_pl.html; any other base picks manual_en.html.
    const QString name = LanguageBase == 1000 ? QStringLiteral("manual_pl.html") : QStringLiteral("manual_en.html");
    // The name is appended to ProgramFolder directly, so the folder must end with a separator.
    const QString path = QString::fromStdString(ProgramFolder) + name;
    // A missing file and a failed open both show message 990 with the full path.
    if (!QFileInfo::exists(path) || !Hooks().OpenWithSystem(path)) Info(this, LanguageBase, Fmt(Msg(990), path));
}

// --- colours ---

void T_MainWindow::ApplyColours() {
    // The event grid takes its background and text colours from the settings; the viewport update
    // repaints it, and the karaoke page applies its own colours.
    QPalette p = EkranGrid->palette();
    p.setColor(QPalette::Base, ColourFromValue(Settings.KolorTla));
    p.setColor(QPalette::Text, ColourFromValue(Settings.KolorCzcionki));
    EkranGrid->setPalette(p);
    EkranGrid->viewport()->update();
    Karaoke->ApplyColours();
}

void T_MainWindow::KolorTlaMnuClick() {
    const QColor c = Hooks().PickColor(this, ColourFromValue(Settings.KolorTla));
    // An invalid colour means the picker was cancelled: the setting stays as it was.
    if (!c.isValid()) return;
    Settings.KolorTla = ValueFromColour(c);
    ApplyColours();
}

void T_MainWindow::KolorFontMnuClick() {
    const QColor c = Hooks().PickColor(this, ColourFromValue(Settings.KolorCzcionki));
    if (!c.isValid()) return;
    Settings.KolorCzcionki = ValueFromColour(c);
    ApplyColours();
}

// --- Tools ---

void T_MainWindow::WalidatorMnuClick() {
    // Validation needs a loaded song with a dictionary, and is refused while playing.
    if (!SongLoaded() || !Song->HasDictionary) return;
    if (RefuseWhilePlaying(971)) return;
    XgStdProgress->move(width() / 2 - 150, height() / 2);
    XgStdProgress->setValue(0);
    XgStdProgress->show();
    XgStdProgress->raise();
    // repaint draws at once rather than queueing, since RunValidation runs on this thread and no
    // events are processed until it returns.
    Song->ValidationProgress = [this](int step) {
        XgStdProgress->setValue(step);
        XgStdProgress->repaint();
    };
    Song->RunValidation(Settings.Validation);
    // The callback is cleared so the song keeps no reference to this window once validation ends.
    Song->ValidationProgress = nullptr;
    XgStdProgress->hide();
    NewSongFlag = true;
    MainPageChange();
}

void T_MainWindow::SuperRevMnuClick() {
    if (!SongLoaded()) return;
    if (Playing()) {
        Plain(this, Msg(984));
        return;
    }
    bool prepared = true;
    // An oSRV of 0 validates first and goes on only if validation succeeds; 1 converts the banks
    // to GM2; any other value goes straight to the revoice.
    if (Settings.oSRV == 0)
        prepared = Song->RunValidation(Settings.Validation);
    else if (Settings.oSRV == 1)
        Song->BanksToGm2();
    // The revoice also needs the song to be still loaded, and reads its settings from the ini file
    // at RevoiceIniPath.
    if (prepared && Song->Loaded) Song->SuperRevoice(IniFile(RevoiceIniPath(ProgramFolder)));
    MainPageChange();
}

void T_MainWindow::TextToLyricMnuClick() {
    Song->TextToLyric();
    MainPageChange();
}

void T_MainWindow::UsunZnakiMnuClick() {
    Song->RemoveDiacritics();
    MainPageChange();
}

void T_MainWindow::FormatLyricMnuClick() {
    if (!SongLoaded()) return;
    // Page 3 of the small dialog is used with the song's PPQN; Cancel leaves the song untouched.
    MiniDaneDlg->MiniPage = 3;
    MiniDaneDlg->Ppqn = Song->Ppqn;
    if (MiniDaneDlg->exec() != QDialog::Accepted) return;
    // Playback is stopped and waited for before the lyrics are rewritten.
    if (Player->PlayState() != 0) Player->StopAndWait();
    Song->FormatLyrics(MiniDaneDlg->TrybLyricCmb->currentIndex());
    MainPageChange();
}

void T_MainWindow::KorektaGTMnuClick() {
    if (RefuseWhilePlaying(966)) return;
    Song->CorrectGateTimes();
    MainPageChange();
}

void T_MainWindow::UsunDubleMnuClick() {
    if (RefuseWhilePlaying(965)) return;
    Song->RemoveDuplicateNotes();
    MainPageChange();
}

void T_MainWindow::SetPlayInsMnuClick() {
    // The dialog gets copies of the current settings; they are copied back only when it is
    // accepted.
    SetPlayDlg->ProgramFolder = ProgramFolder;
    SetPlayDlg->InstrumentDefPath = InstrumentDefPath;
    SetPlayDlg->midiNameOut = Settings.midiNameOut.toStdString();
    SetPlayDlg->SkokWstecz = Settings.SkokWstecz;
    SetPlayDlg->bCichaPauza = Settings.bCichaPauza;
    // The devices are lent as a raw pointer; the window keeps ownership.
    SetPlayDlg->Devices = Devices.get();
    if (SetPlayDlg->exec() != QDialog::Accepted) return;
    // The device list is not copied back, only the path, output name and the two playback options.
    InstrumentDefPath = SetPlayDlg->InstrumentDefPath;
    Settings.midiNameOut = QString::fromStdString(SetPlayDlg->midiNameOut);
    Settings.SkokWstecz = SetPlayDlg->SkokWstecz;
    Settings.bCichaPauza = SetPlayDlg->bCichaPauza;
}

}  // namespace sonaro::ui
