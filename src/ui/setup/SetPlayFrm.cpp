/*
 * A modal dialog for the playback setup. The caller fills the public fields. Prepare copies them
 * into the controls, and exec or the first non-spontaneous show runs it. ZastosujBtnClick copies
 * the controls back into the same fields and closes with accept. prepared_ stops exec and the show
 * that follows from filling the controls twice. hideEvent clears it, so the next showing reads the
 * fields again.
 */
#include "SetPlayFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "MidiSink.h"
#include "UiCommon.h"
#include "VoiceMap.h"

namespace sonaro::ui {

namespace {

// Paths of instrument files compare without regard to letter case, whichever
// separators they were written with.
bool SamePath(const std::string& a, const std::string& b) {
    // Both paths get forward slashes before a case-blind compare, so "D:\data\instrdef\X.idl" and
    // "d:/DATA/instrdef/x.IDL" count as the same file.
    return QDir::fromNativeSeparators(QString::fromStdString(a))
               .compare(QDir::fromNativeSeparators(QString::fromStdString(b)), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Every caption comes from Tx with the language base, which is also kept for the messages
// ZastosujBtnClick shows.
TSetPlayDlg::TSetPlayDlg(int languageBase, QWidget* parent) : QDialog(parent), languageBase_(languageBase) {
    setObjectName(QStringLiteral("SetPlayDlg"));
    setWindowTitle(Tx(languageBase, 660));

    // Gives each widget its object name and returns it, so creation and naming stay next to each
    // other.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    InstrumentGrp = new QGroupBox(Tx(languageBase, 661), this);
    named(InstrumentGrp, "InstrumentGrp");
    MapaLbl = new QLabel(Tx(languageBase, 662), InstrumentGrp);
    named(MapaLbl, "MapaLbl");
    MapaCmb = new QComboBox(InstrumentGrp);
    named(MapaCmb, "MapaCmb");

    DeviceGrp = new QGroupBox(Tx(languageBase, 663), this);
    named(DeviceGrp, "DeviceGrp");
    PortLbl = new QLabel(Tx(languageBase, 664), DeviceGrp);
    named(PortLbl, "PortLbl");
    MidiDevCmb = new QComboBox(DeviceGrp);
    named(MidiDevCmb, "MidiDevCmb");

    ControlGrp = new QGroupBox(Tx(languageBase, 665), this);
    named(ControlGrp, "ControlGrp");
    PetlaLbl = new QLabel(Tx(languageBase, 666), ControlGrp);
    named(PetlaLbl, "PetlaLbl");
    UpDn = new QSpinBox(ControlGrp);
    named(UpDn, "UpDn");
    // Values typed or set outside 2..28 are clamped by the spin box.
    UpDn->setRange(2, 28);
    // findChild returns the spin box's own text field, so SkokEdit edits the same value that UpDn
    // holds.
    SkokEdit = UpDn->findChild<QLineEdit*>();
    named(SkokEdit, "SkokEdit");
    MutePauseChck = new QCheckBox(Tx(languageBase, 667), ControlGrp);
    named(MutePauseChck, "MutePauseChck");

    ZastosujBtn = new QPushButton(Tx(languageBase, 412), this);
    named(ZastosujBtn, "ZastosujBtn");
    // Enter anywhere in the dialog runs ZastosujBtnClick.
    ZastosujBtn->setDefault(true);
    connect(ZastosujBtn, &QPushButton::clicked, this, &TSetPlayDlg::ZastosujBtnClick);

    MapaLbl->setBuddy(MapaCmb);
    PortLbl->setBuddy(MidiDevCmb);
    PetlaLbl->setBuddy(UpDn);
    MapaCmb->setMinimumWidth(220);
    MidiDevCmb->setMinimumWidth(220);
    MapaCmb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    MidiDevCmb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    UpDn->setMinimumWidth(64);

    // The labels of the three groups share one width so the fields line up.
    const int labelWidth =
        std::max({MapaLbl->sizeHint().width(), PortLbl->sizeHint().width(), PetlaLbl->sizeHint().width()});
    for (QLabel* l : {MapaLbl, PortLbl, PetlaLbl}) l->setMinimumWidth(labelWidth);

    auto* instrument = new QHBoxLayout(InstrumentGrp);
    instrument->addWidget(MapaLbl);
    instrument->addWidget(MapaCmb, 1);

    auto* device = new QHBoxLayout(DeviceGrp);
    device->addWidget(PortLbl);
    device->addWidget(MidiDevCmb, 1);

    auto* control = new QGridLayout(ControlGrp);
    control->addWidget(PetlaLbl, 0, 0);
    control->addWidget(UpDn, 0, 1);
    // The stretch in column 2 keeps UpDn at its own width, and the check box below spans all three
    // columns.
    control->setColumnStretch(2, 1);
    control->addWidget(MutePauseChck, 1, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ZastosujBtn);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(10);
    main->addWidget(InstrumentGrp);
    main->addWidget(DeviceGrp);
    main->addWidget(ControlGrp);
    main->addLayout(buttons);
    // The dialog takes the size of its layout and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void TSetPlayDlg::Prepare() {
    prepared_ = true;

    // The instrument files, sorted by name without regard to case; the active
    // one is found by its file name alone.
    MapaCmb->clear();
    QDir dir(QString::fromStdString(InstrumentFolder()));
    // The sort ignores case, so "b.idl" comes after "A.idl".
    const QStringList files = dir.entryList({QStringLiteral("*.idl")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    MapaCmb->addItems(files);
    const QString active = QFileInfo(QDir::fromNativeSeparators(QString::fromStdString(InstrumentDefPath))).fileName();
    int found = -1;
    // An empty or unmatched active path leaves found at -1, so the combo shows no entry and
    // ZastosujBtnClick keeps InstrumentDefPath.
    if (!active.isEmpty())
        for (int i = 0; i < files.size() && found < 0; ++i)
            if (files[i].compare(active, Qt::CaseInsensitive) == 0) found = i;
    MapaCmb->setCurrentIndex(found);

    // The outputs keep their exact bytes in the item data: the active one is
    // matched on them, letter case included.
    MidiDevCmb->clear();
    // Null Devices leaves the list empty. Each entry with an error shows its own message and gets
    // no item.
    if (Devices)
        for (const TOutputEntry& e : Devices->List()) {
            if (!e.Error.empty()) {
                Plain(this, QString::fromStdString(e.Error));
                continue;
            }
            MidiDevCmb->addItem(QString::fromStdString(e.Name), QByteArray::fromStdString(e.Name));
        }
    // The first item whose stored bytes equal midiNameOut exactly is selected. Otherwise nothing
    // is selected and the output stays unchanged on apply.
    found = -1;
    for (int i = 0; i < MidiDevCmb->count() && found < 0; ++i)
        if (MidiDevCmb->itemData(i).toByteArray().toStdString() == midiNameOut) found = i;
    MidiDevCmb->setCurrentIndex(found);

    UpDn->setValue(SkokWstecz);
    MutePauseChck->setChecked(bCichaPauza);
}

// An empty ProgramFolder gives the relative "instrdef/". A folder already ending in '/' or '\'
// gets no second separator, so "D:\app" gives "D:\app/instrdef/".
std::string TSetPlayDlg::InstrumentFolder() const {
    std::string folder = ProgramFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + "instrdef/";
}

// Prepare runs before the modal loop, and the show that follows sees prepared_ set and skips a
// second fill.
int TSetPlayDlg::exec() {
    Prepare();
    return QDialog::exec();
}

void TSetPlayDlg::showEvent(QShowEvent* event) {
    // Spontaneous shows, such as a restore from minimized, keep what the user has changed in the
    // controls.
    if (!event->spontaneous() && !prepared_) Prepare();
    QDialog::showEvent(event);
}

void TSetPlayDlg::hideEvent(QHideEvent* event) {
    // Only a hide the program asks for clears the flag, so the next showing refills from the
    // fields.
    if (!event->spontaneous()) prepared_ = false;
    QDialog::hideEvent(event);
}

// The two playback options are always taken. The instrument file and the output are taken only
// when an entry is selected and it differs from the stored one.
void TSetPlayDlg::ZastosujBtnClick() {
    SkokWstecz = UpDn->value();
    bCichaPauza = MutePauseChck->isChecked();

    bool changed = false;
    if (MapaCmb->currentIndex() >= 0) {
        // encodeName turns the shown file name into local 8-bit bytes, the form the stored path
        // uses.
        const std::string path = InstrumentFolder() + QFile::encodeName(MapaCmb->currentText()).toStdString();
        if (!SamePath(path, InstrumentDefPath)) {
            // A file that VoiceMap rejects is reported, and the previous path stays.
            if (VoiceMap::isValid(path)) {
                InstrumentDefPath = path;
                changed = true;
            } else {
                Info(this, languageBase_, Tx(languageBase_, 669));
            }
        }
    }
    if (MidiDevCmb->currentIndex() >= 0) {
        const std::string name = MidiDevCmb->currentData().toByteArray().toStdString();
        if (name != midiNameOut) {
            midiNameOut = name;
            changed = true;
        }
    }
    // One notice covers a new instrument file, a new output, or both.
    if (changed) Info(this, languageBase_, Tx(languageBase_, 668));
    // The dialog is accepted even when the instrument file was rejected.
    accept();
}

}  // namespace sonaro::ui
