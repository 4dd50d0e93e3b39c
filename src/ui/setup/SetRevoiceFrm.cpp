/*
 * A modal dialog that edits the revoice profile, an INI file opened from the program folder. Its
 * STOPIEN1, STOPIEN2 and DRUM sections map a GM program or a kit to a packed VVMMLLPP replacement,
 * and GLOBAL holds the effect figures and check-box states. FormShow and the two family-change
 * handlers read the file into the bars and edits while loaded_ is false. Later bar moves, clicks
 * and voice choices write single entries at once through Write. Import replaces the four sections
 * in one save, and Export copies them to a chosen file.
 */
#include "SetRevoiceFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "ChannelEdits.h"
#include "ChoseVoiceFrm.h"
#include "FileIO.h"
#include "Named.h"
#include "RevoicePath.h"
#include "SetupFile.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The size limit handed to ReadImportFile: 1 MiB.
constexpr std::uintmax_t kMaxImport = 1024 * 1024;
// The four sections that Export writes and Import replaces, in this order.
constexpr const char* kSections[] = {"STOPIEN1", "STOPIEN2", "DRUM", "GLOBAL"};
const QString kFilter = QStringLiteral("Super revoice (*.srv)");

struct Kit {
    int number;
    const char* name;
};
// Names for the kit numbers that have one. Every other number from 1 to 128 is shown with dashes.
const Kit kKits[] = {{1, "Standard Kit1"}, {2, "Standard Kit2"}, {9, "Room Kit"},   {17, "Rock Kit"},
                     {25, "Electro Kit"},  {26, "Analog Kit"},   {28, "Dance Kit"}, {33, "Jazz Kit"},
                     {40, "Brush Kit"},    {49, "Symphony Kit"}};

// Uppercase hex, zero-padded to at least `digits`, so Hex(5, 6) is "000005" and Hex(0x1A30, 4) is
// "1A30". Wider values keep all their digits.
std::string Hex(long long value, int digits) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, value);
    return buf;
}

// The volume change of a VVMMLLPP value: its top byte with sign.
int VolumeOf(uint32_t value) {
    // The byte is read as signed, so a stored 0xEC in the top byte gives -20 and 0x14 gives 20.
    return static_cast<int8_t>(static_cast<uint8_t>(value >> 24));
}

// Every bar in the dialog is made here, so vertical bars all share the inverted look and the same
// minimum length.
QSlider* Bar(QWidget* parent, const char* name, Qt::Orientation o, int min, int max) {
    auto* b = Named(new QSlider(o, parent), name);
    b->setRange(min, max);
    if (o == Qt::Vertical) {
        // Position -127 at the top: the value shown grows upwards.
        b->setInvertedAppearance(true);
        b->setMinimumHeight(140);
    } else {
        b->setMinimumWidth(140);
    }
    return b;
}

QLabel* ValueLabel(QWidget* parent, const char* name) {
    auto* l = Named(new QLabel(parent), name);
    // The width of "-100%" is the widest text a label gets, so the labels keep their width as the
    // values change.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("-100%")) + 4);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

// The profile is opened before any widget exists. FormShow fills the controls from it at each
// showing.
TSetRevoiceDlg::TSetRevoiceDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("SetRevoiceDlg"));
    setModal(true);
    RevoiceIni.Open(RevoiceIniPath(Doc->ProgramFolder));

    // Voices.
    BrzmieniaGrp = Named(new QGroupBox(this), "BrzmieniaGrp");
    VoiceChck = Named(new QCheckBox(BrzmieniaGrp), "VoiceChck");
    RodzinaLbl = Named(new QLabel(BrzmieniaGrp), "RodzinaLbl");
    GMFamilyCmb = Named(new QComboBox(BrzmieniaGrp), "GMFamilyCmb");
    for (int p = 0; p < 128; ++p) GMFamilyCmb->addItem(QString::fromStdString(ProgramListEntry(p)));
    Stopien1Lbl = Named(new QLabel(BrzmieniaGrp), "Stopien1Lbl");
    Stopien2Lbl = Named(new QLabel(BrzmieniaGrp), "Stopien2Lbl");
    Voice1Edit = Named(new QLineEdit(BrzmieniaGrp), "Voice1Edit");
    Voice2Edit = Named(new QLineEdit(BrzmieniaGrp), "Voice2Edit");
    Vol1 = Named(new QLabel(BrzmieniaGrp), "Vol1");
    Vol2 = Named(new QLabel(BrzmieniaGrp), "Vol2");
    Vol1Bar = Bar(BrzmieniaGrp, "Vol1Bar", Qt::Horizontal, -100, 100);
    Vol2Bar = Bar(BrzmieniaGrp, "Vol2Bar", Qt::Horizontal, -100, 100);
    Vol1Lbl = ValueLabel(BrzmieniaGrp, "Vol1Lbl");
    Vol2Lbl = ValueLabel(BrzmieniaGrp, "Vol2Lbl");
    DrumFamilyCmb = Named(new QComboBox(BrzmieniaGrp), "DrumFamilyCmb");
    // Item index k holds kit number k+1, so the DRUM key for "9=Room Kit" is 8.
    for (int n = 1; n <= 128; ++n) {
        QString name = QStringLiteral("-------------");
        for (const Kit& k : kKits)
            if (k.number == n) name = QString::fromLatin1(k.name);
        DrumFamilyCmb->addItem(QStringLiteral("%1=%2").arg(n).arg(name));
    }
    DrumEdit = Named(new QLineEdit(BrzmieniaGrp), "DrumEdit");
    Vol3 = Named(new QLabel(BrzmieniaGrp), "Vol3");
    VolDrumBar = Bar(BrzmieniaGrp, "VolDrumBar", Qt::Horizontal, -100, 100);
    VolDrumLbl = ValueLabel(BrzmieniaGrp, "VolDrumLbl");
    // The voice fields are read-only and act as buttons. eventFilter turns a left-button release
    // on one of them into a voice choice.
    for (QLineEdit* e : {Voice1Edit, Voice2Edit, DrumEdit}) {
        e->setReadOnly(true);
        e->setCursor(Qt::PointingHandCursor);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
        e->installEventFilter(this);
    }
    auto* voices = new QGridLayout(BrzmieniaGrp);
    voices->addWidget(VoiceChck, 0, 0);
    voices->addWidget(RodzinaLbl, 0, 1);
    voices->addWidget(GMFamilyCmb, 0, 2);
    voices->addWidget(Stopien1Lbl, 1, 1);
    voices->addWidget(Voice1Edit, 1, 2);
    voices->addWidget(Vol1, 1, 3);
    voices->addWidget(Vol1Bar, 1, 4);
    voices->addWidget(Vol1Lbl, 1, 5);
    voices->addWidget(Stopien2Lbl, 2, 1);
    voices->addWidget(Voice2Edit, 2, 2);
    voices->addWidget(Vol2, 2, 3);
    voices->addWidget(Vol2Bar, 2, 4);
    voices->addWidget(Vol2Lbl, 2, 5);
    voices->addWidget(DrumFamilyCmb, 3, 1);
    voices->addWidget(DrumEdit, 3, 2);
    voices->addWidget(Vol3, 3, 3);
    voices->addWidget(VolDrumBar, 3, 4);
    voices->addWidget(VolDrumLbl, 3, 5);
    voices->setColumnStretch(2, 1);

    // Target volume and the effect ranges: vertical bars at -127..0.
    VolGrp = Named(new QGroupBox(this), "VolGrp");
    VolChck = Named(new QCheckBox(VolGrp), "VolChck");
    VolumeBar = Bar(VolGrp, "VolumeBar", Qt::Vertical, -127, 0);
    VolumeLbl = ValueLabel(VolGrp, "VolumeLbl");
    auto* vol = new QGridLayout(VolGrp);
    vol->addWidget(VolChck, 0, 0, Qt::AlignHCenter);
    vol->addWidget(VolumeBar, 1, 0, Qt::AlignHCenter);
    vol->addWidget(VolumeLbl, 2, 0);

    // Builds one group for the min/max range of an effect: a check box and two vertical bars from
    // -127 to 0, each with its label.
    auto range = [this](QGroupBox*& grp, const char* grpName, QCheckBox*& chck, const char* chckName, QSlider*& min,
                        const char* minName, QSlider*& max, const char* maxName, QLabel*& minLbl,
                        const char* minLblName, QLabel*& maxLbl, const char* maxLblName) {
        grp = Named(new QGroupBox(this), grpName);
        chck = Named(new QCheckBox(grp), chckName);
        min = Bar(grp, minName, Qt::Vertical, -127, 0);
        max = Bar(grp, maxName, Qt::Vertical, -127, 0);
        minLbl = ValueLabel(grp, minLblName);
        maxLbl = ValueLabel(grp, maxLblName);
        auto* g = new QGridLayout(grp);
        g->addWidget(chck, 0, 0, 1, 2, Qt::AlignHCenter);
        g->addWidget(min, 1, 0, Qt::AlignHCenter);
        g->addWidget(max, 1, 1, Qt::AlignHCenter);
        g->addWidget(minLbl, 2, 0);
        g->addWidget(maxLbl, 2, 1);
    };
    range(MinMaxRevGrp, "MinMaxRevGrp", RevChck, "RevChck", RevMinBar, "RevMinBar", RevMaxBar, "RevMaxBar", RevMinLbl,
          "RevMinLbl", RevMaxLbl, "RevMaxLbl");
    range(MinMaxChoGrp, "MinMaxChoGrp", ChrChck, "ChrChck", ChoMinBar, "ChoMinBar", ChoMaxBar, "ChoMaxBar", ChoMinLbl,
          "ChoMinLbl", ChoMaxLbl, "ChoMaxLbl");

    // Absolute sends of the drum and bass channels.
    auto sends = [this](QGroupBox*& grp, const char* grpName, QSlider*& rev, const char* revName, QSlider*& cho,
                        const char* choName, QLabel*& revLbl, const char* revLblName, QLabel*& choLbl,
                        const char* choLblName, QLabel*& abs1, const char* abs1Name, QLabel*& abs2,
                        const char* abs2Name) {
        // Builds one group of absolute sends: two horizontal bars from 0 to 127, the reverb send
        // on top, each with a value label and a caption label.
        grp = Named(new QGroupBox(this), grpName);
        rev = Bar(grp, revName, Qt::Horizontal, 0, 127);
        cho = Bar(grp, choName, Qt::Horizontal, 0, 127);
        revLbl = ValueLabel(grp, revLblName);
        choLbl = ValueLabel(grp, choLblName);
        abs1 = Named(new QLabel(grp), abs1Name);
        abs2 = Named(new QLabel(grp), abs2Name);
        auto* g = new QGridLayout(grp);
        g->addWidget(rev, 0, 0);
        g->addWidget(revLbl, 0, 1);
        g->addWidget(abs1, 0, 2);
        g->addWidget(cho, 1, 0);
        g->addWidget(choLbl, 1, 1);
        g->addWidget(abs2, 1, 2);
        g->setColumnStretch(0, 1);
    };
    sends(DrumGrp, "DrumGrp", RevDrumBar, "RevDrumBar", ChoDrumBar, "ChoDrumBar", RevDrumLbl, "RevDrumLbl", ChoDrumLbl,
          "ChoDrumLbl", Abs1, "Abs1", Abs2, "Abs2");
    sends(BasGrp, "BasGrp", RevBasBar, "RevBasBar", ChoBasBar, "ChoBasBar", RevBasLbl, "RevBasLbl", ChoBasLbl,
          "ChoBasLbl", Abs3, "Abs3", Abs4, "Abs4");
    DrumBassChck = Named(new QCheckBox(this), "DrumBassChck");

    OpcjeGrp = Named(new QGroupBox(this), "OpcjeGrp");
    // The button ids 0..2 are what OpcjeGrpClick stores in Settings.oSRV and what FormShow
    // selects.
    OpcjeItems = new QButtonGroup(OpcjeGrp);
    auto* options = new QVBoxLayout(OpcjeGrp);
    for (int i = 0; i < 3; ++i) {
        auto* r = Named(new QRadioButton(OpcjeGrp), QStringLiteral("OpcjeGrp%1").arg(i));
        OpcjeItems->addButton(r, i);
        options->addWidget(r);
    }

    ImpExpGrp = Named(new QGroupBox(this), "ImpExpGrp");
    ImportBtn = Named(new QPushButton(QIcon(QStringLiteral(":/pictures/OtwrzBtn")), QString(), ImpExpGrp), "ImportBtn");
    ExportBtn =
        Named(new QPushButton(QIcon(QStringLiteral(":/pictures/ZapiszBtn")), QString(), ImpExpGrp), "ExportBtn");
    ImportBtn->setToolTip(QStringLiteral("Import"));
    ExportBtn->setToolTip(QStringLiteral("Export"));
    for (QPushButton* b : {ImportBtn, ExportBtn}) {
        b->setAutoDefault(false);
        // Without the resource icon, the button shows its tooltip text so it is not blank.
        if (b->icon().isNull()) b->setText(b->toolTip());
    }
    auto* impExp = new QHBoxLayout(ImpExpGrp);
    impExp->addWidget(ImportBtn);
    impExp->addWidget(ExportBtn);
    ZamknijBtn = Named(new QPushButton(this), "ZamknijBtn");
    ZamknijBtn->setDefault(true);

    // Both file choosers are replaceable functions, and the Import and Export handlers call
    // whatever is set here.
    ChooseImportFile = [this] { return Hooks().OpenFile(this, QString(), kFilter, 0); };
    ChooseExportFile = [this] {
        QString path = Hooks().SaveFile(this, QString(), kFilter);
        // A name with no suffix gets ".srv", so "profile" becomes "profile.srv". "profile.txt" is
        // left as it is.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".srv");
        return path;
    };

    auto* effects = new QHBoxLayout;
    effects->addWidget(VolGrp);
    effects->addWidget(MinMaxRevGrp);
    effects->addWidget(MinMaxChoGrp);
    auto* sendsColumn = new QVBoxLayout;
    sendsColumn->addWidget(DrumGrp);
    sendsColumn->addWidget(BasGrp);
    sendsColumn->addWidget(DrumBassChck);
    effects->addLayout(sendsColumn, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(OpcjeGrp, 1);
    bottom->addWidget(ImpExpGrp);
    bottom->addWidget(ZamknijBtn, 0, Qt::AlignBottom);
    auto* main = new QVBoxLayout(this);
    main->addWidget(BrzmieniaGrp);
    main->addLayout(effects);
    main->addLayout(bottom);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(GMFamilyCmb, &QComboBox::currentIndexChanged, this, [this] { GMFamilyCmbChange(); });
    connect(DrumFamilyCmb, &QComboBox::currentIndexChanged, this, [this] { DrumFamilyCmbChange(); });
    // Every bar goes to BarChange with itself as the argument, and BarChange picks the entry to
    // write by comparing pointers.
    for (QSlider* b : {Vol1Bar, Vol2Bar, VolDrumBar, VolumeBar, RevMinBar, RevMaxBar, ChoMinBar, ChoMaxBar, RevDrumBar,
                       ChoDrumBar, RevBasBar, ChoBasBar})
        connect(b, &QSlider::valueChanged, this, [this, b] { BarChange(b); });
    // clicked fires only for user clicks, so the setChecked calls in FormShow write nothing.
    // CheckClick uses the object name as the GLOBAL key.
    for (QCheckBox* c : {VolChck, RevChck, ChrChck, DrumBassChck, VoiceChck})
        connect(c, &QCheckBox::clicked, this, [this, c] { CheckClick(c); });
    connect(OpcjeItems, &QButtonGroup::idClicked, this, [this] { OpcjeGrpClick(); });
    connect(ImportBtn, &QPushButton::clicked, this, &TSetRevoiceDlg::ImportBtnClick);
    connect(ExportBtn, &QPushButton::clicked, this, &TSetRevoiceDlg::ExportBtnClick);
    connect(ZamknijBtn, &QPushButton::clicked, this, &QDialog::accept);

    // Each list starts at its first entry, and FormShow reads the values that go with it.
    GMFamilyCmb->setCurrentIndex(0);
    DrumFamilyCmb->setCurrentIndex(0);
    LoadTexts();
}

// Points the dialog at another profile file. An open dialog is refilled at once; a hidden one
// waits for its next showing.
void TSetRevoiceDlg::OpenSettings(const std::string& path) {
    RevoiceIni.Open(path);
    if (isVisible()) FormShow();
}

void TSetRevoiceDlg::LoadTexts() {
    const int b = Doc->LanguageBase;
    setWindowTitle(Tx(b, 780));
    BrzmieniaGrp->setTitle(Tx(b, 401));
    RodzinaLbl->setText(Tx(b, 422));
    Stopien1Lbl->setText(Tx(b, 781) + QLatin1Char('1'));
    Stopien2Lbl->setText(Tx(b, 781) + QLatin1Char('2'));
    for (QLabel* l : {Vol1, Vol2, Vol3}) l->setText(Tx(b, 782));
    // The stage boxes carry no text: the group they head names them.
    VolGrp->setTitle(Tx(b, 850));
    MinMaxRevGrp->setTitle(Tx(b, 851));
    MinMaxChoGrp->setTitle(Tx(b, 852));
    VoiceChck->setToolTip(Tx(b, 401));
    VolChck->setToolTip(Tx(b, 850));
    RevChck->setToolTip(Tx(b, 851));
    ChrChck->setToolTip(Tx(b, 852));
    for (QSlider* s : {RevDrumBar, RevBasBar}) s->setToolTip(Tx(b, 851));
    for (QSlider* s : {ChoDrumBar, ChoBasBar}) s->setToolTip(Tx(b, 852));
    DrumGrp->setTitle(Tx(b, 783));
    BasGrp->setTitle(Tx(b, 784));
    DrumBassChck->setToolTip(Tx(b, 783) + QStringLiteral(", ") + Tx(b, 784));
    for (QLabel* l : {Abs1, Abs2, Abs3, Abs4}) l->setText(Tx(b, 785));
    OpcjeGrp->setTitle(Tx(b, 441));
    const int items[] = {906, 773, 786};
    // The three option buttons follow the button ids 0, 1 and 2.
    for (int i = 0; i < 3; ++i) OpcjeItems->button(i)->setText(Tx(b, items[i]));
    ZamknijBtn->setText(Tx(b, 442));
}

void TSetRevoiceDlg::showEvent(QShowEvent* event) {
    // Spontaneous shows keep the controls as they are, and only a real showing reads the file
    // again.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

bool TSetRevoiceDlg::eventFilter(QObject* watched, QEvent* event) {
    // The base filter still gets every event, so the click also reaches the edit.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Voice1Edit) Voice1EditClick();
        if (watched == Voice2Edit) Voice2EditClick();
        if (watched == DrumEdit) DrumEditClick();
    }
    return QDialog::eventFilter(watched, event);
}

void TSetRevoiceDlg::FormShow() {
    // With loaded_ false, the bar changes below update only the labels. writeFailed_ is cleared so
    // a failed write is reported again in this showing.
    loaded_ = false;
    writeFailed_ = false;
    GMFamilyCmbChange();
    DrumFamilyCmbChange();
    // Entry default, then the fallback when the text is no hexadecimal number.
    auto global = [this](const char* key, const char* def, int fallback) {
        // Values above 32 bits also take the fallback, and each result is clamped to 127 before it
        // reaches a bar.
        const std::optional<long long> v = ParseHex(RevoiceIni.ReadString("GLOBAL", key, def));
        return v && *v <= 0xFFFFFFFFLL ? *v : fallback;
    };
    RevDrumBar->setValue(static_cast<int>(std::min(global("DRUMREV", "24", 36), 127LL)));
    ChoDrumBar->setValue(static_cast<int>(std::min(global("DRUMCHO", "0", 0), 127LL)));
    RevBasBar->setValue(static_cast<int>(std::min(global("BASREV", "0", 0), 127LL)));
    ChoBasBar->setValue(static_cast<int>(std::min(global("BASCHO", "0A", 10), 127LL)));
    // Vertical bars hold the negated value, so a stored 40 hex (64) sits at position -64.
    VolumeBar->setValue(-static_cast<int>(std::min(global("VOLUME", "40", 64), 127LL)));
    const long long chorus = global("CHORUS", "0C20", 3104);
    // The low byte is the maximum and the next byte the minimum. A stored 1A30 puts ChoMaxBar at
    // -48 and ChoMinBar at -26.
    ChoMaxBar->setValue(-static_cast<int>(std::min(chorus % 256, 127LL)));
    ChoMinBar->setValue(-static_cast<int>(std::min(chorus / 256, 127LL)));
    const long long reverb = global("REVERB", "2850", 10320);
    RevMaxBar->setValue(-static_cast<int>(std::min(reverb % 256, 127LL)));
    RevMinBar->setValue(-static_cast<int>(std::min(reverb / 256, 127LL)));
    ShowLabels();
    // From here on, bar moves write to the file. The check boxes below are set with setChecked,
    // which does not emit clicked.
    loaded_ = true;

    VolChck->setChecked(RevoiceIni.ReadBool("GLOBAL", "VolChck", true));
    RevChck->setChecked(RevoiceIni.ReadBool("GLOBAL", "RevChck", true));
    ChrChck->setChecked(RevoiceIni.ReadBool("GLOBAL", "ChrChck", true));
    DrumBassChck->setChecked(RevoiceIni.ReadBool("GLOBAL", "DrumBassChck", true));
    VoiceChck->setChecked(RevoiceIni.ReadBool("GLOBAL", "VoiceChck", true));
    const int o = Doc->Settings.oSRV;
    // button() returns null for an id with no button, such as -1 or 3.
    if (QAbstractButton* item = OpcjeItems->button(o)) {
        item->setChecked(true);
    } else {
        // A stored choice out of range shows no item.
        OpcjeItems->setExclusive(false);
        for (QAbstractButton* r : OpcjeItems->buttons()) r->setChecked(false);
        OpcjeItems->setExclusive(true);
    }
}

namespace {

// VVMMLLPP of `key` in `section`; `def` when absent or not a 32-bit
// hexadecimal number.
uint32_t Replacement(const IniFile& ini, const char* section, int key, uint32_t def) {
    // The key is six hex digits, so program 5 is looked up as "000005". An absent entry gives the
    // default, so volume 0 and the voice itself, or the 0x80 value for kits.
    const std::optional<long long> v = ParseHex(ini.ReadString(section, Hex(key, 6), Hex(def, 8)));
    return v && *v <= 0xFFFFFFFFLL ? static_cast<uint32_t>(*v) : def;
}

}  // namespace

void TSetRevoiceDlg::GMFamilyCmbChange() {
    // A combo with no selection (-1) is treated as entry 0.
    const int p = std::max(GMFamilyCmb->currentIndex(), 0);
    // Browsing the list shows values; it writes none.
    const bool loaded = std::exchange(loaded_, false);
    // The default keeps the top three bytes zero, so a program with no entry maps to the same
    // program in bank 0 at volume 0.
    L1 = Replacement(RevoiceIni, "STOPIEN1", p, static_cast<uint32_t>(p));
    L2 = Replacement(RevoiceIni, "STOPIEN2", p, static_cast<uint32_t>(p));
    // Setting the bars fires BarChange, which only updates the labels while loaded_ is false. The
    // flag taken above is put back at the end, so a call from FormShow leaves it false.
    Vol1Bar->setValue(VolumeOf(L1));
    Vol2Bar->setValue(VolumeOf(L2));
    // A long name shows its start.
    Voice1Edit->setText(VoiceName(L1));
    Voice1Edit->setCursorPosition(0);
    Voice2Edit->setText(VoiceName(L2));
    Voice2Edit->setCursorPosition(0);
    ShowLabels();
    loaded_ = loaded;
}

void TSetRevoiceDlg::DrumFamilyCmbChange() {
    const int k = std::max(DrumFamilyCmb->currentIndex(), 0);
    const bool loaded = std::exchange(loaded_, false);
    // The key is the list index, one less than the kit number shown.
    D = Replacement(RevoiceIni, "DRUM", k, 0x80);
    VolDrumBar->setValue(VolumeOf(D));
    DrumEdit->setText(VoiceName(D));
    DrumEdit->setCursorPosition(0);
    ShowLabels();
    loaded_ = loaded;
}

// The bytes below the volume give MSB, LSB and program, so 0xEC051A03 names MSB 5, LSB 26, program
// 3. Unknown voices show dashes.
QString TSetRevoiceDlg::VoiceName(uint32_t value) const {
    const int msb = static_cast<int>((value >> 16) & 0xFF), lsb = static_cast<int>((value >> 8) & 0xFF),
              program = static_cast<int>(value & 0xFF);
    return QString::fromStdString(Doc->Voices.voiceName(msb, lsb, program, "-------------"));
}

void TSetRevoiceDlg::ShowLabels() {
    Vol1Lbl->setText(QStringLiteral("%1%").arg(Vol1Bar->value()));
    Vol2Lbl->setText(QStringLiteral("%1%").arg(Vol2Bar->value()));
    VolDrumLbl->setText(QStringLiteral("%1%").arg(VolDrumBar->value()));
    // Vertical bars show their position negated, so position -64 reads 64. The send bars below
    // show their position as it is.
    for (auto [bar, label] :
         {std::pair{VolumeBar, VolumeLbl}, std::pair{RevMinBar, RevMinLbl}, std::pair{RevMaxBar, RevMaxLbl},
          std::pair{ChoMinBar, ChoMinLbl}, std::pair{ChoMaxBar, ChoMaxLbl}})
        label->setText(QString::number(-bar->value()));
    for (auto [bar, label] : {std::pair{RevDrumBar, RevDrumLbl}, std::pair{ChoDrumBar, ChoDrumLbl},
                              std::pair{RevBasBar, RevBasLbl}, std::pair{ChoBasBar, ChoBasLbl}})
        label->setText(QString::number(bar->value()));
}

void TSetRevoiceDlg::Write(const char* section, const std::string& key, const std::string& value) {
    // A failed write is reported only while writeFailed_ is clear. FormShow clears it at each
    // showing.
    if (!RevoiceIni.WriteString(section, key, value) && !writeFailed_) {
        // Told once per showing: every further drag would fail alike.
        writeFailed_ = true;
        WriteFailed(QString::fromStdString(RevoiceIni.Path()));
    }
}

void TSetRevoiceDlg::WriteFailed(const QString& path) {
    RefuseWrite(this, Doc->LanguageBase, path);
}

void TSetRevoiceDlg::BarChange(QSlider* bar) {
    ShowLabels();
    // Labels follow every move, but nothing is written while the dialog is still filling its
    // controls.
    if (!loaded_) return;
    auto volume = [this, bar](uint32_t& value, const char* section, int key) {
        // The bar value goes into the top byte as a signed byte and the voice bytes stay. Vol1Bar
        // at -20 turns 0x00051A03 into 0xEC051A03.
        value =
            (static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(bar->value()))) << 24) | (value & 0xFFFFFF);
        Write(section, Hex(key, 6), Hex(value, 8));
    };
    if (bar == Vol1Bar) volume(L1, "STOPIEN1", std::max(GMFamilyCmb->currentIndex(), 0));
    if (bar == Vol2Bar) volume(L2, "STOPIEN2", std::max(GMFamilyCmb->currentIndex(), 0));
    if (bar == VolDrumBar) volume(D, "DRUM", std::max(DrumFamilyCmb->currentIndex(), 0));
    // Send bars write their position, 0..127, as two hex digits.
    if (bar == RevDrumBar) Write("GLOBAL", "DRUMREV", Hex(bar->value(), 2));
    if (bar == ChoDrumBar) Write("GLOBAL", "DRUMCHO", Hex(bar->value(), 2));
    if (bar == RevBasBar) Write("GLOBAL", "BASREV", Hex(bar->value(), 2));
    if (bar == ChoBasBar) Write("GLOBAL", "BASCHO", Hex(bar->value(), 2));
    // VolumeBar holds the negated value, so position -64 is stored as "40".
    if (bar == VolumeBar) Write("GLOBAL", "VOLUME", Hex(-bar->value(), 2));
    if (bar == RevMinBar || bar == RevMaxBar) RangeChange(bar, RevMinBar, RevMaxBar, "REVERB");
    if (bar == ChoMinBar || bar == ChoMaxBar) RangeChange(bar, ChoMinBar, ChoMaxBar, "CHORUS");
}

void TSetRevoiceDlg::RangeChange(QSlider* changed, QSlider* min, QSlider* max, const char* key) {
    // Positions are negated values: a minimum above the maximum has the
    // lower position. The other bar follows without writing on its own.
    if (changed == min && min->value() < max->value()) {
        const QSignalBlocker quiet(max);
        max->setValue(min->value());
    } else if (changed == max && max->value() > min->value()) {
        const QSignalBlocker quiet(min);
        min->setValue(max->value());
    }
    ShowLabels();
    // Minimum times 256 plus maximum. Both at 90 give 90*256+90 = 0x5A5A, written as "5A5A".
    Write("GLOBAL", key, Hex(-min->value() * 256 + -max->value(), 4));
}

void TSetRevoiceDlg::CheckClick(QCheckBox* box) {
    // Stored as "1" or "0" under the box's object name, which FormShow reads back with ReadBool.
    Write("GLOBAL", box->objectName().toStdString(), box->isChecked() ? "1" : "0");
}

void TSetRevoiceDlg::OpcjeGrpClick() {
    // The choice goes to the document's settings, not to the profile file. -1 (nothing checked)
    // leaves it unchanged.
    if (OpcjeItems->checkedId() >= 0) Doc->Settings.oSRV = OpcjeItems->checkedId();
}

// Opens the voice chooser on the current voice of `value`. When it is accepted, the low three
// bytes are replaced and the entry is written. The chooser is made once and kept.
void TSetRevoiceDlg::ChooseVoice(uint32_t& value, const char* section, int key, int channel, bool drum) {
    if (!ChoseVoice) ChoseVoice = new TChoseVoiceDlg(Doc, this);
    ChoseVoice->CaptionSuffix = QStringLiteral(" revoice setup");
    ChoseVoice->Channel = channel;
    // Kits always open the chooser at MSB 120, whatever MSB the stored value holds.
    ChoseVoice->MSB = drum ? 120 : static_cast<int>((value >> 16) & 0xFF);
    ChoseVoice->LSB = static_cast<int>((value >> 8) & 0xFF);
    ChoseVoice->Program = static_cast<int>(value & 0xFF);
    if (ChoseVoice->exec() != QDialog::Accepted) return;
    // The top byte (the volume change) is kept, and only the MSB, LSB and program come from the
    // chooser.
    value = (value & 0xFF000000u) | static_cast<uint32_t>(ChoseVoice->MSB & 0xFF) << 16 |
            static_cast<uint32_t>(ChoseVoice->LSB & 0xFF) << 8 | static_cast<uint32_t>(ChoseVoice->Program & 0xFF);
    Write(section, Hex(key, 6), Hex(value, 8));
}

void TSetRevoiceDlg::Voice1EditClick() {
    // Channel 0 for the two stages. Rereading the family afterwards shows the new name even when
    // the choice was cancelled.
    ChooseVoice(L1, "STOPIEN1", std::max(GMFamilyCmb->currentIndex(), 0), 0, false);
    GMFamilyCmbChange();
}

void TSetRevoiceDlg::Voice2EditClick() {
    ChooseVoice(L2, "STOPIEN2", std::max(GMFamilyCmb->currentIndex(), 0), 0, false);
    GMFamilyCmbChange();
}

void TSetRevoiceDlg::DrumEditClick() {
    // Channel 9 for kits, then the kit line is reread so the edit shows the stored voice.
    ChooseVoice(D, "DRUM", std::max(DrumFamilyCmb->currentIndex(), 0), 9, true);
    DrumFamilyCmbChange();
}

void TSetRevoiceDlg::ExportBtnClick() {
    const QString path = ChooseExportFile ? ChooseExportFile() : QString();
    if (path.isEmpty()) return;
    std::string text;
    // Only the four profile sections are exported, as INI text with CRLF line ends. A section
    // missing from the profile is written as an empty heading.
    for (const char* s : kSections) {
        text += std::string("[") + s + "]\r\n";
        for (const auto& [key, value] : RevoiceIni.SectionValues(s)) text += key + "=" + value + "\r\n";
    }
    WriteExportFile(this, Doc->LanguageBase, path, text);
}

// Imports a chosen file. It must be readable within kMaxImport and must hold at least one of the
// four sections, or the import is refused.
void TSetRevoiceDlg::ImportBtnClick() {
    const QString path = ChooseImportFile ? ChooseImportFile() : QString();
    if (path.isEmpty()) return;
    const int b = Doc->LanguageBase;
    const std::optional<IniFile> read = ReadImportFile(this, b, path, kMaxImport);
    if (!read) return;
    const IniFile& source = *read;
    if (std::none_of(std::begin(kSections), std::end(kSections), [&](const char* s) { return source.HasSection(s); }))
        return RefuseImport(this, b, path, Tx(b, 113));

    // The new profile is built in memory and written once, so a failure
    // leaves the old file whole.
    IniFile next;
    // The copy starts from the current profile, so sections other than the four survive the
    // import.
    next.OpenBytes(RevoiceIni.Text());
    for (const char* s : kSections) {
        // Each of the four sections is cleared first, so a section the imported file lacks ends up
        // empty.
        next.EraseSection(s);
        // Values longer than eight characters are cut to eight, the width of a VVMMLLPP value.
        for (const auto& [key, value] : source.SectionValues(s)) next.WriteString(s, key, value.substr(0, 8));
    }
    // A failed save leaves both the file and RevoiceIni unchanged.
    if (!next.SaveAs(RevoiceIni.Path())) return WriteFailed(QString::fromStdString(RevoiceIni.Path()));
    // RevoiceIni takes the saved bytes under its old path, and FormShow then shows the imported
    // values and clears writeFailed_.
    RevoiceIni.OpenBytes(next.Text(), RevoiceIni.Path());
    FormShow();
}

}  // namespace sonaro::ui
