/*
 * Edits the validation setup: which cleanup actions run, which meta and SysEx event kinds are
 * removed, and which controllers count as important. Three tables tie each check box member to one
 * setting: actions to Doc->Settings.Validation, filters to the song's RemovalFilters, and
 * controllers to the entries of its ImportantControllers at their controller number. The
 * constructor builds the boxes from these tables, and loading, storing, export and import all walk
 * the same tables. FormShow copies the settings into the boxes and keeps the whole controller
 * array in hiddenCC_. Import changes only boxes and hiddenCC_, so the document changes only when
 * ZastosujBtnClick writes everything back and closes the dialog.
 */
#include "SetWsffFrm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "FileIO.h"
#include "IniFile.h"
#include "Named.h"
#include "SetupFile.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

using Options = TGMidi2::TValidationOptions;
using Box = QCheckBox* TSetWsffDlg::*;

// Size cap in bytes for the import file (64 * 1024 = 65536), handed to ReadImportFile.
constexpr std::uintmax_t kMaxImport = 64 * 1024;
// One section name shared by the export text, the import section check and every Flag lookup.
constexpr const char* kSection = "VALIDATION";
const QString kFilter = QStringLiteral("Validation setup (*.svs)");

// Ties an action box member to its file key and to its bool in TValidationOptions; text is the Tx
// id given to the box in LoadTexts.
struct ActionBox {
    Box box;
    const char* name;
    bool Options::*option;
    int text;
};
// Top to bottom in the order of the run; the names are the settings' names.
const ActionBox kActions[] = {
    {&TSetWsffDlg::UsZbeNutChck, "bUsZbeNut", &Options::bUsZbeNut, 765},
    {&TSetWsffDlg::UsZbeCtrlChck, "bUsZbeCtrl", &Options::bUsZbeCtrl, 766},
    {&TSetWsffDlg::NRPNtoCCChck, "bNRPNtoCC", &Options::bNRPNtoCC, 767},
    {&TSetWsffDlg::VolToExpChck, "bVolToExp", &Options::bVolToExp, 770},
    {&TSetWsffDlg::UsZduCtrlChck, "bUsZduCtrl", &Options::bUsZduCtrl, 771},
    {&TSetWsffDlg::UklMelWstChck, "bUklMelWst", &Options::bUklMelWst, 772},
    {&TSetWsffDlg::BankToGM2Chck, "bBankToGM2", &Options::bBankToGM2, 773},
    {&TSetWsffDlg::UsunDubleChck, "bUsunDuble", &Options::bUsunDuble, 774},
    {&TSetWsffDlg::KorektaGTChck, "bKorektaGT", &Options::bKorektaGT, 775},
};

// Ties a removal filter box to its file key and to its bool in TRemovalFilters.
struct FilterBox {
    Box box;
    const char* name;  // the filter's setting name; the box adds "Chck"
    bool TRemovalFilters::*filter;
    const char* caption;  // design text, the same in every language
    int column;
};
// In the order of the settings store, which the export file follows.
const FilterBox kFilters[] = {
    {&TSetWsffDlg::mSeqNoChck, "mSeqNo", &TRemovalFilters::mSeqNo, "Sequence Number", 0},
    {&TSetWsffDlg::mTextChck, "mText", &TRemovalFilters::mText, "Text Event", 1},
    {&TSetWsffDlg::mCopyrChck, "mCopyr", &TRemovalFilters::mCopyr, "Copyright Notice", 0},
    {&TSetWsffDlg::mSeqNaChck, "mSeqNa", &TRemovalFilters::mSeqNa, "Sequence Name", 1},
    {&TSetWsffDlg::mInstrChck, "mInstr", &TRemovalFilters::mInstr, "Instrument Name", 0},
    {&TSetWsffDlg::mLyricChck, "mLyric", &TRemovalFilters::mLyric, "Lyric", 1},
    {&TSetWsffDlg::mMarkeChck, "mMarke", &TRemovalFilters::mMarke, "Marker", 0},
    {&TSetWsffDlg::mCuePoChck, "mCuePo", &TRemovalFilters::mCuePo, "Cue Point", 1},
    {&TSetWsffDlg::mMIDChChck, "mMIDCh", &TRemovalFilters::mMIDCh, "MIDI Channel", 0},
    {&TSetWsffDlg::mMIDPoChck, "mMIDPo", &TRemovalFilters::mMIDPo, "MIDI Port", 1},
    {&TSetWsffDlg::mSMTPEChck, "mSMTPE", &TRemovalFilters::mSMTPE, "SMTPE Offset", 0},
    {&TSetWsffDlg::mKeySiChck, "mKeySi", &TRemovalFilters::mKeySi, "Key Signature", 1},
    {&TSetWsffDlg::mSpeciChck, "mSpeci", &TRemovalFilters::mSpeci, "Specyfic sequencer (XF)", 1},
    {&TSetWsffDlg::mUniNonRealChck, "mUniNonReal", &TRemovalFilters::mUniNonReal, "SysEx Universal Non Real", 1},
    {&TSetWsffDlg::mUniRealTimChck, "mUniRealTim", &TRemovalFilters::mUniRealTim, "SysEx Universal Real Time", 0},
    {&TSetWsffDlg::mOtherManufChck, "mOtherManuf", &TRemovalFilters::mOtherManuf, "SysEx other companies", 1},
    {&TSetWsffDlg::mSysExKoorgChck, "mSysExKoorg", &TRemovalFilters::mSysExKoorg, "SysEx Korg", 0},
    {&TSetWsffDlg::mSysExRolndChck, "mSysExRolnd", &TRemovalFilters::mSysExRolnd, "SysEx Roland", 0},
    {&TSetWsffDlg::mSysExYamahChck, "mSysExYamah", &TRemovalFilters::mSysExYamah, "SysEx Yamaha", 0},
};
// Rows of the two columns, top to bottom.
const Box kFilterLeft[] = {&TSetWsffDlg::mSeqNoChck,      &TSetWsffDlg::mCopyrChck,      &TSetWsffDlg::mInstrChck,
                           &TSetWsffDlg::mMarkeChck,      &TSetWsffDlg::mMIDChChck,      &TSetWsffDlg::mSMTPEChck,
                           &TSetWsffDlg::mSysExKoorgChck, &TSetWsffDlg::mSysExRolndChck, &TSetWsffDlg::mSysExYamahChck,
                           &TSetWsffDlg::mUniRealTimChck};
const Box kFilterRight[] = {&TSetWsffDlg::mTextChck,  &TSetWsffDlg::mSeqNaChck,      &TSetWsffDlg::mLyricChck,
                            &TSetWsffDlg::mCuePoChck, &TSetWsffDlg::mMIDPoChck,      &TSetWsffDlg::mKeySiChck,
                            &TSetWsffDlg::mSpeciChck, &TSetWsffDlg::mOtherManufChck, &TSetWsffDlg::mUniNonRealChck};

// The controller number is both the index into ImportantControllers and the character position in
// the exported bCC string; column is the grid column, 0 or 1.
struct ControllerBox {
    Box box;
    int controller;
    const char* caption;
    int column;
};
// 22 boxes, 11 in each column, so the grid uses rows 0 to 10 and the stretch row is 11.
const ControllerBox kControllers[] = {
    {&TSetWsffDlg::CC0Chck, 0, "[0] Bank Select MSB", 0},  {&TSetWsffDlg::CC32Chck, 32, "[32] Bank Select LSB", 0},
    {&TSetWsffDlg::CC1Chck, 1, "[1] Modulation", 0},       {&TSetWsffDlg::CC5Chck, 5, "[5] Portamento Time", 0},
    {&TSetWsffDlg::CC7Chck, 7, "[7] Main Volume", 0},      {&TSetWsffDlg::CC10Chck, 10, "[10] Panorama", 0},
    {&TSetWsffDlg::CC11Chck, 11, "[11] Expression", 0},    {&TSetWsffDlg::CC64Chck, 64, "[64] Sustain", 0},
    {&TSetWsffDlg::CC65Chck, 65, "[65] Portamento", 0},    {&TSetWsffDlg::CC66Chck, 66, "[66] Sostenuto", 0},
    {&TSetWsffDlg::CC67Chck, 67, "[67] Soft Pedal", 0},    {&TSetWsffDlg::CC71Chck, 71, "[71] Harmonic Cont.", 1},
    {&TSetWsffDlg::CC72Chck, 72, "[72] Release Time", 1},  {&TSetWsffDlg::CC73Chck, 73, "[73] Attack Time", 1},
    {&TSetWsffDlg::CC74Chck, 74, "[74] Brightness", 1},    {&TSetWsffDlg::CC75Chck, 75, "[75] Decay Time", 1},
    {&TSetWsffDlg::CC76Chck, 76, "[76] Vibrate Rate", 1},  {&TSetWsffDlg::CC77Chck, 77, "[77] Vibrate Depth", 1},
    {&TSetWsffDlg::CC78Chck, 78, "[78] Vibrate Delay", 1}, {&TSetWsffDlg::CC91Chck, 91, "[91] Reverb Send", 1},
    {&TSetWsffDlg::CC93Chck, 93, "[93] Chorus Send", 1},   {&TSetWsffDlg::CC94Chck, 94, "[94] Variation Send", 1},
};

// Linear scan of the 22 entries; tells a controller that has a box from one whose value only
// hiddenCC_ carries.
bool Shown(int controller) {
    return std::any_of(std::begin(kControllers), std::end(kControllers),
                       [controller](const ControllerBox& c) { return c.controller == controller; });
}

// A 0/1 entry of the import file: nullopt when absent, false in `ok` when it
// holds anything else.
std::optional<bool> Flag(const IniFile& ini, const char* key, bool& ok) {
    // A missing key is not an error; the caller then leaves that box as it is.
    if (!ini.HasKey(kSection, key)) return std::nullopt;
    const std::string v = ini.ReadString(kSection, key, "");
    // Any other text, such as "2" or "yes", marks the file bad; the false returned with it is
    // never used because the caller refuses the whole import.
    if (v != "0" && v != "1") ok = false;
    return v == "1";
}

}  // namespace

TSetWsffDlg::TSetWsffDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("SetWsffDlg"));
    setModal(true);

    AkcjeGrp = Named(new QGroupBox(this), "AkcjeGrp");
    auto* actions = new QVBoxLayout(AkcjeGrp);
    for (const ActionBox& a : kActions) {
        // this->*a.box is the member itself, so the new box is stored in it; a.name + 1 drops the
        // key's first character, so "bUsZbeNut" gives the object name "UsZbeNutChck".
        this->*a.box = Named(new QCheckBox(AkcjeGrp), QString::fromLatin1(a.name + 1) + QStringLiteral("Chck"));
        actions->addWidget(this->*a.box);
    }
    // The stretch keeps the action boxes packed at the top when the tab pane beside them is
    // taller.
    actions->addStretch(1);

    PageControl = Named(new QTabWidget(this), "PageControl");
    CtrlTabSheet = Named(new QWidget(PageControl), "CtrlTabSheet");
    MeldTabSheet = Named(new QWidget(PageControl), "MeldTabSheet");
    PageControl->addTab(CtrlTabSheet, QString());
    PageControl->addTab(MeldTabSheet, QString());

    FiltryGrp = Named(new QGroupBox(CtrlTabSheet), "FiltryGrp");
    FileTypPage = Named(new QTabWidget(FiltryGrp), "FileTypPage");
    FileTypPage->setDocumentMode(true);  // drawn as flat buttons
    SMFTabSheet = Named(new QWidget(FileTypPage), "SMFTabSheet");
    FileTypPage->addTab(SMFTabSheet, QString());
    (new QVBoxLayout(CtrlTabSheet))->addWidget(FiltryGrp);
    (new QVBoxLayout(FiltryGrp))->addWidget(FileTypPage);

    // The filter boxes keep these fixed captions; LoadTexts retitles only mOtherManufChck.
    for (const FilterBox& f : kFilters)
        this->*f.box = Named(new QCheckBox(QString::fromLatin1(f.caption), SMFTabSheet),
                             QString::fromLatin1(f.name) + QStringLiteral("Chck"));
    auto* filters = new QGridLayout(SMFTabSheet);
    for (int r = 0; r < static_cast<int>(std::size(kFilterLeft)); ++r) filters->addWidget(this->*kFilterLeft[r], r, 0);
    for (int r = 0; r < static_cast<int>(std::size(kFilterRight)); ++r)
        filters->addWidget(this->*kFilterRight[r], r, 1);
    // kFilterLeft holds 10 boxes and kFilterRight 9, so row 10 is the first empty row and takes
    // the spare height.
    filters->setRowStretch(static_cast<int>(std::size(kFilterLeft)), 1);

    auto* controllers = new QGridLayout(MeldTabSheet);
    int rows[2] = {0, 0};
    for (const ControllerBox& c : kControllers) {
        this->*c.box = Named(new QCheckBox(QString::fromLatin1(c.caption), MeldTabSheet),
                             QStringLiteral("CC%1Chck").arg(c.controller));
        // rows[c.column]++ gives each box the next free row of its own column, so table order
        // within a column is the top-to-bottom order.
        controllers->addWidget(this->*c.box, rows[c.column]++, c.column);
    }
    controllers->setRowStretch(std::max(rows[0], rows[1]), 1);

    ImportBtn = Named(new QPushButton(QIcon(QStringLiteral(":/pictures/OtwrzBtn")), QString(), this), "ImportBtn");
    ExportBtn = Named(new QPushButton(QIcon(QStringLiteral(":/pictures/ZapiszBtn")), QString(), this), "ExportBtn");
    ImportBtn->setToolTip(QStringLiteral("Import"));
    ExportBtn->setToolTip(QStringLiteral("Export"));
    for (QPushButton* b : {ImportBtn, ExportBtn}) {
        // With auto default off, Enter still triggers ZastosujBtn, the default button, even while
        // Import or Export has focus.
        b->setAutoDefault(false);
        // When the icon resource does not load, the tooltip becomes the label so the button is not
        // blank.
        if (b->icon().isNull()) b->setText(b->toolTip());
    }
    ZastosujBtn = Named(new QPushButton(this), "ZastosujBtn");
    ZastosujBtn->setDefault(true);
    connect(ZastosujBtn, &QPushButton::clicked, this, &TSetWsffDlg::ZastosujBtnClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TSetWsffDlg::ImportBtnClick);
    connect(ExportBtn, &QPushButton::clicked, this, &TSetWsffDlg::ExportBtnClick);

    // An empty result means Cancel, and both Import and Export stop on it.
    ChooseImportFile = [this] { return Hooks().OpenFile(this, QString(), kFilter, 0); };
    ChooseExportFile = [this] {
        QString path = Hooks().SaveFile(this, QString(), kFilter);
        // "setup" becomes "setup.svs"; "setup.txt" stays as it is, and an empty path stays empty.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".svs");
        return path;
    };

    auto* columns = new QHBoxLayout;
    columns->addWidget(AkcjeGrp);
    columns->addWidget(PageControl, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ImportBtn);
    buttons->addWidget(ExportBtn);
    buttons->addStretch(1);
    buttons->addWidget(ZastosujBtn);
    auto* main = new QVBoxLayout(this);
    main->addLayout(columns, 1);
    main->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Runs last because it sets texts on widgets created above.
    LoadTexts();
}

void TSetWsffDlg::LoadTexts() {
    const int b = Doc->LanguageBase;
    setWindowTitle(Tx(b, 760));
    ZastosujBtn->setText(Tx(b, 412));
    PageControl->setTabText(PageControl->indexOf(CtrlTabSheet), Tx(b, 766));
    PageControl->setTabText(PageControl->indexOf(MeldTabSheet), Tx(b, 762));
    AkcjeGrp->setTitle(Tx(b, 763));
    FileTypPage->setTabText(FileTypPage->indexOf(SMFTabSheet), Tx(b, 764));
    // Action boxes get their text from the language table by their table id.
    for (const ActionBox& a : kActions) (this->*a.box)->setText(Tx(b, a.text));
    mOtherManufChck->setText(Tx(b, 776));
}

void TSetWsffDlg::showEvent(QShowEvent* event) {
    // Spontaneous shows, which come from the window system such as a restore, skip the reload so
    // unapplied box changes survive; each show() or exec reloads and drops unapplied changes,
    // imported ones included.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TSetWsffDlg::FormShow() {
    const TGMidi2& song = *Doc->Song;
    for (const ActionBox& a : kActions) (this->*a.box)->setChecked(Doc->Settings.Validation.*a.option);
    for (const FilterBox& f : kFilters) (this->*f.box)->setChecked(song.RemovalFilters.*f.filter);
    for (const ControllerBox& c : kControllers)
        (this->*c.box)->setChecked(song.ImportantControllers[static_cast<std::size_t>(c.controller)]);
    // The full copy keeps the values of controllers with no box, so storing and export can write
    // them back unchanged.
    hiddenCC_ = song.ImportantControllers;
    // The dialog always reopens on the first tab.
    PageControl->setCurrentWidget(CtrlTabSheet);
}

void TSetWsffDlg::ZastosujBtnClick() {
    TGMidi2& song = *Doc->Song;
    for (const ActionBox& a : kActions) Doc->Settings.Validation.*a.option = (this->*a.box)->isChecked();
    for (const FilterBox& f : kFilters) song.RemovalFilters.*f.filter = (this->*f.box)->isChecked();
    // Every entry without a box takes its value from hiddenCC_, which holds imported values after
    // an Import; the 22 shown entries then come from their boxes.
    for (std::size_t i = 0; i < hiddenCC_.size(); ++i)
        if (!Shown(static_cast<int>(i))) song.ImportantControllers[i] = hiddenCC_[i];
    for (const ControllerBox& c : kControllers)
        song.ImportantControllers[static_cast<std::size_t>(c.controller)] = (this->*c.box)->isChecked();
    // The dialog stores only here and closes at once.
    accept();
}

void TSetWsffDlg::ExportBtnClick() {
    // An unset hook behaves like Cancel.
    const QString path = ChooseExportFile ? ChooseExportFile() : QString();
    if (path.isEmpty()) return;
    // Output looks like "[VALIDATION]\r\nbUsZbeNut=1\r\n...", with the actions, then the filters
    // in table order, then bCC.
    std::string text = std::string("[") + kSection + "]\r\n";
    auto line = [&text](const char* key, bool on) { text += std::string(key) + "=" + (on ? "1" : "0") + "\r\n"; };
    for (const ActionBox& a : kActions) line(a.name, (this->*a.box)->isChecked());
    for (const FilterBox& f : kFilters) line(f.name, (this->*f.box)->isChecked());
    // Starts from hiddenCC_ so positions without a box keep their stored or imported value; the
    // boxes then set the 22 shown positions from their current, possibly unapplied, state: with
    // Main Volume checked, position 7 is '1'.
    std::string cc(hiddenCC_.size(), '0');
    for (std::size_t i = 0; i < cc.size(); ++i)
        if (hiddenCC_[i]) cc[i] = '1';
    for (const ControllerBox& c : kControllers)
        cc[static_cast<std::size_t>(c.controller)] = (this->*c.box)->isChecked() ? '1' : '0';
    text += "bCC=" + cc + "\r\n";
    WriteExportFile(this, Doc->LanguageBase, path, text);
}

void TSetWsffDlg::ImportBtnClick() {
    const QString path = ChooseImportFile ? ChooseImportFile() : QString();
    if (path.isEmpty()) return;
    const int b = Doc->LanguageBase;
    auto refuse = [&](const QString& reason) { RefuseImport(this, b, path, reason); };
    // When nothing can be read, the import stops and no box changes.
    const std::optional<IniFile> read = ReadImportFile(this, b, path, kMaxImport);
    if (!read) return;
    const IniFile& ini = *read;
    // A file without the VALIDATION section is refused with text 113.
    if (!ini.HasSection(kSection)) return refuse(Tx(b, 113));

    // Everything is checked before any box changes.
    struct Planned {
        QCheckBox* box;
        bool on;
    };
    std::vector<Planned> plan;
    // take returns false after refusing, so the loops stop at the first bad key: "bUsZbeCtrl=2"
    // refuses and names bUsZbeCtrl before any filter is read.
    auto take = [&](QCheckBox* box, const char* key) {
        bool ok = true;
        const std::optional<bool> v = Flag(ini, key, ok);
        if (!ok) {
            refuse(Fmt(Tx(b, 868), QString::fromLatin1(key)));
            return false;
        }
        // A key that is absent adds nothing, so its box keeps its current state.
        if (v) plan.push_back({box, *v});
        return true;
    };
    for (const ActionBox& a : kActions)
        if (!take(this->*a.box, a.name)) return;
    for (const FilterBox& f : kFilters)
        if (!take(this->*f.box, f.name)) return;
    std::optional<std::string> cc;
    if (ini.HasKey(kSection, "bCC")) {
        cc = ini.ReadString(kSection, "bCC", "");
        // Position i stands for controller i, so the string must be exactly hiddenCC_.size()
        // characters long and hold only '0' and '1'.
        if (cc->size() != hiddenCC_.size() || cc->find_first_not_of("01") != std::string::npos)
            return refuse(Fmt(Tx(b, 868), QStringLiteral("bCC")));
    }

    // Only now do boxes change; the song and the settings stay as they are until ZastosujBtnClick
    // runs.
    for (const Planned& p : plan) p.box->setChecked(p.on);
    if (cc) {
        // hiddenCC_ is replaced as well, so controllers without a box take the imported values
        // when the dialog stores.
        for (std::size_t i = 0; i < hiddenCC_.size(); ++i) hiddenCC_[i] = (*cc)[i] == '1';
        for (const ControllerBox& c : kControllers)
            (this->*c.box)->setChecked((*cc)[static_cast<std::size_t>(c.controller)] == '1');
    }
}

}  // namespace sonaro::ui
