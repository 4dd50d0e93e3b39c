/*
 * Builds the system exclusive editor: a five-page tab widget over one working copy of the event,
 * Work. The hex page shows Work as text and re-parses each user edit back into it. The other pages
 * (scale/octave tuning, global reverb, global chorus, master value) are views of Work: FillPage
 * loads them, and PageMessage writes them into a copy. ChoosePage keeps the hex tab visible plus
 * only the page that ChooseSysexPage picks for Work. The filling_ flag stops the text and tab
 * signals from feeding back while code sets the widgets. OkBtnClick checks the message with
 * CheckSysexRecord and replaces the event in one document edit. TestBtnClick sends it to the
 * player's output without touching the song.
 */
#include "EditSysexFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>

#include "MidiSink.h"
#include "Named.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// A value label that keeps its width whatever the number shows.
QLabel* ValueLabel(QWidget* parent, const char* name) {
    auto* l = Named(new QLabel(parent), name);
    l->setAlignment(Qt::AlignCenter);
    // The widest text is a sign and three digits, as an offset bar such as a tuning bar at 0 shows
    // "-64".
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("-000")) + 4);
    return l;
}

QSlider* Bar(QWidget* parent, const char* name, Qt::Orientation orientation) {
    auto* s = Named(new QSlider(orientation, parent), name);
    // A seven-bit data range, the most a system exclusive data byte holds.
    s->setRange(0, 127);
    s->setPageStep(8);
    return s;
}

// The label of a bar shows its value less `offset`.
void Follow(QSlider* bar, QLabel* label, int offset) {
    // The slot turns every later change into text, and the line after it fills the label once for
    // the bar's current value.
    QObject::connect(bar, &QSlider::valueChanged, label,
                     [label, offset](int v) { label->setText(QString::number(v - offset)); });
    label->setText(QString::number(bar->value() - offset));
}

QString HexByte(int value) {
    // Two uppercase hex digits with a leading zero; for example, 10 gives "0A".
    return QStringLiteral("%1").arg(value, 2, 16, QChar('0')).toUpper();
}

}  // namespace

// Derives from QDialog itself, so it keeps its own Doc and builds its own Ok, Cancel and Test
// buttons.
TEditSysexDlg::TEditSysexDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("EditSysexDlg"));

    Pages = Named(new QTabWidget(this), "Pages");

    // Page 0: the bytes as text, and the ready-made messages.
    HexTab = Named(new QWidget, "HexTab");
    WarEdit = Named(new QLineEdit(HexTab), "WarEdit");
    WarEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A long dump must never be cut short by the edit's default limit.
    WarEdit->setMaxLength(std::numeric_limits<int>::max());
    WarEdit->setMinimumWidth(WarEdit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 62);
    // The filter in eventFilter enforces which keys may type into the hex text.
    WarEdit->installEventFilter(this);
    // textChanged also fires on setText from code, which is why every setText made by code is
    // wrapped in filling_.
    connect(WarEdit, &QLineEdit::textChanged, this, &TEditSysexDlg::WarEditChange);
    SysExList = Named(new QListWidget(HexTab), "SysExList");
    SysExList->setMinimumHeight(SysExList->fontMetrics().height() * 8);
    connect(SysExList, &QListWidget::itemDoubleClicked, this, &TEditSysexDlg::SysExListDblClick);
    auto* hex = new QVBoxLayout(HexTab);
    hex->addWidget(WarEdit);
    hex->addWidget(SysExList, 1);

    // Page 1: the channels a scale/octave tuning applies to and its twelve notes.
    ScaleTab = Named(new QWidget, "ScaleTab");
    ChannelGrp = Named(new QGroupBox(QStringLiteral("Channel"), ScaleTab), "ChannelGrp");
    auto* channelGrid = new QGridLayout(ChannelGrp);
    // Pointers to the named members, so the loop fills each named checkbox and channels_ at the
    // same index. Index c is channel c + 1.
    QCheckBox** channelMembers[16] = {&Ch01Chck, &Ch02Chck, &Ch03Chck, &Ch04Chck, &Ch05Chck, &Ch06Chck,
                                      &Ch07Chck, &Ch08Chck, &Ch09Chck, &Ch10Chck, &Ch11Chck, &Ch12Chck,
                                      &Ch13Chck, &Ch14Chck, &Ch15Chck, &Ch16Chck};
    for (int c = 0; c < 16; ++c) {
        const QString number = QStringLiteral("%1").arg(c + 1, 2, 10, QChar('0'));
        auto* box = new QCheckBox(number, ChannelGrp);
        // The object names run "Ch01Chck" to "Ch16Chck", matching the member names.
        box->setObjectName(QStringLiteral("Ch%1Chck").arg(number));
        *channelMembers[c] = box;
        channels_[static_cast<std::size_t>(c)] = box;
        // Two rows of eight channels.
        channelGrid->addWidget(box, c / 8, c % 8);
    }
    ValueGrp = Named(new QGroupBox(QStringLiteral("Value - cents"), ScaleTab), "ValueGrp");
    auto* valueGrid = new QGridLayout(ValueGrp);
    // kNotes builds the object names such as "CisTrk", and kNoteNames gives the captions shown
    // above the bars.
    static const char* const kNotes[12] = {"C", "Cis", "D", "Dis", "E", "F", "Fis", "G", "Gis", "A", "Ais", "B"};
    static const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    QSlider** tuningMembers[12] = {&CTrk,   &CisTrk, &DTrk,   &DisTrk, &ETrk,   &FTrk,
                                   &FisTrk, &GTrk,   &GisTrk, &ATrk,   &AisTrk, &BTrk};
    QLabel** labelMembers[12] = {&CLbl,   &CisLbl, &DLbl,   &DisLbl, &ELbl,   &FLbl,
                                 &FisLbl, &GLbl,   &GisLbl, &ALbl,   &AisLbl, &BLbl};
    for (int k = 0; k < 12; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        auto* name = new QLabel(QString::fromLatin1(kNoteNames[k]), ValueGrp);
        name->setAlignment(Qt::AlignCenter);
        const QByteArray trk = QByteArray(kNotes[k]) + "Trk";
        const QByteArray lbl = QByteArray(kNotes[k]) + "Lbl";
        QSlider* bar = Bar(ValueGrp, trk.constData(), Qt::Vertical);
        bar->setMinimumHeight(bar->fontMetrics().height() * 8);
        // 64 is the centre. The label subtracts 64, so the bars read -64..63; for example, a bar
        // at 70 shows "6".
        bar->setValue(64);
        QLabel* label = ValueLabel(ValueGrp, lbl.constData());
        Follow(bar, label, 64);
        *tuningMembers[k] = bar;
        *labelMembers[k] = label;
        tunings_[i] = bar;
        tuningLabels_[i] = label;
        valueGrid->addWidget(name, 0, k);
        valueGrid->addWidget(bar, 1, k, Qt::AlignHCenter);
        valueGrid->addWidget(label, 2, k);
    }
    auto* scale = new QVBoxLayout(ScaleTab);
    scale->addWidget(ChannelGrp);
    scale->addWidget(ValueGrp, 1);

    // Page 2: global reverb type and time.
    ReverbTab = Named(new QWidget, "ReverbTab");
    ReverbTypeCap = Named(new QLabel(ReverbTab), "ReverbTypeCap");
    ReverbTypeBox = Named(new QComboBox(ReverbTab), "ReverbTypeBox");
    // FillPage and PageMessage use the combo index as the type value itself, so the dashes hold
    // positions 5 to 7 and "Hall GM" sits at 8.
    ReverbTypeBox->addItems({QStringLiteral("Room S"), QStringLiteral("Room M"), QStringLiteral("Room L"),
                             QStringLiteral("Hall M"), QStringLiteral("Hall L"), QStringLiteral("-"),
                             QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("Hall GM")});
    TimeCap = Named(new QLabel(ReverbTab), "TimeCap");
    TimeBar = Bar(ReverbTab, "TimeBar", Qt::Horizontal);
    TimeLbl = ValueLabel(ReverbTab, "TimeLbl");
    Follow(TimeBar, TimeLbl, 0);
    auto* reverb = new QGridLayout(ReverbTab);
    reverb->addWidget(ReverbTypeCap, 0, 0);
    reverb->addWidget(ReverbTypeBox, 0, 1, 1, 2);
    reverb->addWidget(TimeCap, 1, 0);
    reverb->addWidget(TimeBar, 1, 1);
    reverb->addWidget(TimeLbl, 1, 2);
    reverb->setColumnStretch(1, 1);
    reverb->setRowStretch(2, 1);

    // Page 3: global chorus type and its four parameters.
    ChorusTab = Named(new QWidget, "ChorusTab");
    ChorusTypeCap = Named(new QLabel(ChorusTab), "ChorusTypeCap");
    ChorusTypeBox = Named(new QComboBox(ChorusTab), "ChorusTypeBox");
    // Six chorus types, indices 0..5, used as type values the same way.
    ChorusTypeBox->addItems({QStringLiteral("GM Chorus1"), QStringLiteral("GM Chorus2"), QStringLiteral("GM Chorus3"),
                             QStringLiteral("GM Chorus4"), QStringLiteral("FB Chorus"), QStringLiteral("GM Flanger")});
    auto* chorus = new QGridLayout(ChorusTab);
    chorus->addWidget(ChorusTypeCap, 0, 0);
    chorus->addWidget(ChorusTypeBox, 0, 1, 1, 2);
    struct Row {
        QLabel** cap;
        const char* capName;
        QSlider** bar;
        const char* barName;
        QLabel** label;
        const char* labelName;
    };
    // Each row ties a caption, a bar and a value label to their members and object names, so one
    // loop lays out all four chorus parameters.
    const Row rows[] = {{&RateCap, "RateCap", &RateBar, "RateBar", &RateLbl, "RateLbl"},
                        {&DepthCap, "DepthCap", &DepthBar, "DepthBar", &DepthLbl, "DepthLbl"},
                        {&FeedbackCap, "FeedbackCap", &FeedbackBar, "FeedbackBar", &FeedbackLbl, "FeedbackLbl"},
                        {&SendCap, "SendCap", &SendBar, "SendBar", &SendLbl, "SendLbl"}};
    int row = 1;
    for (const Row& r : rows) {
        *r.cap = Named(new QLabel(ChorusTab), r.capName);
        *r.bar = Bar(ChorusTab, r.barName, Qt::Horizontal);
        *r.label = ValueLabel(ChorusTab, r.labelName);
        Follow(*r.bar, *r.label, 0);
        chorus->addWidget(*r.cap, row, 0);
        chorus->addWidget(*r.bar, row, 1);
        chorus->addWidget(*r.label, row, 2);
        ++row;
    }
    // LoadTexts, called at the end of the constructor, replaces this with the translated caption.
    SendCap->setText(QStringLiteral("Send to Reverb"));
    chorus->setColumnStretch(1, 1);
    chorus->setRowStretch(row, 1);

    // Page 4: master volume, fine or coarse tuning; the message says which.
    MasterTab = Named(new QWidget, "MasterTab");
    auto* master = new QVBoxLayout(MasterTab);
    struct Group {
        QGroupBox** group;
        const char* groupName;
        const char* caption;
        QSlider** bar;
        const char* barName;
        QLabel** label;
        const char* labelName;
        int offset;
    };
    // Volume shows the raw value, while fine and coarse tuning show their distance from the
    // centre, 64.
    const Group groups[] = {{&VolumGrp, "VolumGrp", "Volume", &VolumBar, "VolumBar", &VolumLbl, "VolumLbl", 0},
                            {&FineGrp, "FineGrp", "Fine Tune", &FineBar, "FineBar", &FineLbl, "FineLbl", 64},
                            {&CoarsGrp, "CoarsGrp", "Coarse Tune", &CoarsBar, "CoarsBar", &CoarsLbl, "CoarsLbl", 64}};
    for (const Group& g : groups) {
        *g.group = Named(new QGroupBox(QString::fromLatin1(g.caption), MasterTab), g.groupName);
        *g.bar = Bar(*g.group, g.barName, Qt::Horizontal);
        *g.label = ValueLabel(*g.group, g.labelName);
        Follow(*g.bar, *g.label, g.offset);
        auto* line = new QHBoxLayout(*g.group);
        line->addWidget(*g.bar, 1);
        line->addWidget(*g.label);
        // All three groups are laid out, and FillPage later shows only the one that MasterKind
        // names.
        master->addWidget(*g.group);
    }
    master->addStretch(1);

    // FillPage and PageMessage cast the tab index to TSysexPage, so this order must match the
    // enum's order.
    Pages->addTab(HexTab, QStringLiteral("Sysex Hex"));
    Pages->addTab(ScaleTab, QStringLiteral("Scale/Octave"));
    Pages->addTab(ReverbTab, QStringLiteral("Global Reverb"));
    Pages->addTab(ChorusTab, QStringLiteral("Global Chorus"));
    Pages->addTab(MasterTab, QStringLiteral("Master"));
    // Switches made by code happen inside filling_, so only a tab switch by the user reloads a
    // page here.
    connect(Pages, &QTabWidget::currentChanged, this, &TEditSysexDlg::PagesChange);

    TestBtn = Named(new QPushButton(this), "TestBtn");
    // A focused Test button does not take Enter away from Ok.
    TestBtn->setAutoDefault(false);
    connect(TestBtn, &QPushButton::clicked, this, &TEditSysexDlg::TestBtnClick);
    StatusLbl = Named(new QLabel(this), "StatusLbl");
    StatusLbl->setWordWrap(true);
    // The status text can be selected with the mouse, so an error can be copied.
    StatusLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OkBtn = Named(new QPushButton(this), "OkBtn");
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TEditSysexDlg::OkBtnClick);
    AnulujBtn = Named(new QPushButton(this), "AnulujBtn");
    AnulujBtn->setAutoDefault(false);
    connect(AnulujBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TestBtn);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(AnulujBtn);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(8);
    main->addWidget(Pages, 1);
    main->addWidget(StatusLbl);
    main->addLayout(buttons);

    LoadTexts();
    FillList();
}

void TEditSysexDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    setWindowTitle(Tx(lb, 720));
    OkBtn->setText(Tx(lb, 412));
    AnulujBtn->setText(Tx(lb, 413));
    TestBtn->setText(Tx(lb, 820));
    TestBtn->setToolTip(Tx(lb, 834));
    ReverbTypeCap->setText(Tx(lb, 829));
    ChorusTypeCap->setText(Tx(lb, 829));
    TimeCap->setText(Tx(lb, 830));
    RateCap->setText(Tx(lb, 831));
    DepthCap->setText(Tx(lb, 832));
    FeedbackCap->setText(Tx(lb, 833));
    // The not-editable notice survives a language change while the dialog is open. It is cleared
    // whenever the dialog is not showing.
    StatusLbl->setText(isVisible() && !editable_ ? Tx(lb, 824) : QString());
    const int tabs[] = {889, 890, 891, 892, 893};
    // At most five tab captions are set, one for each page built above.
    for (int i = 0; i < Pages->count() && i < 5; ++i) Pages->setTabText(i, Tx(lb, tabs[i]));
    ChannelGrp->setTitle(Tx(lb, 960));
    ValueGrp->setTitle(Tx(lb, 894));
    SendCap->setText(Tx(lb, 895));
    VolumGrp->setTitle(Tx(lb, 896));
    FineGrp->setTitle(Tx(lb, 897));
    CoarsGrp->setTitle(Tx(lb, 898));
}

void TEditSysexDlg::FillList() {
    SysExList->clear();
    // Each entry of the "UNIVERSAL" section becomes a list item named by its key. The hex text is
    // kept in the item's user data for a double-click.
    for (const auto& [name, value] : Doc->SysexIni.SectionValues("UNIVERSAL")) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), SysExList);
        item->setData(Qt::UserRole, QString::fromStdString(value));
    }
}

void TEditSysexDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        const auto& events = Doc->Song->Events;
        // Only an in-range index that points at a system exclusive record can be edited.
        editable_ = Index >= 0 && static_cast<std::size_t>(Index) < events.size() &&
                    IsSysexRecord(events[static_cast<std::size_t>(Index)]);
        // A record that cannot be edited leaves Work empty, so nothing from an earlier event
        // lingers in it.
        Work = editable_ ? events[static_cast<std::size_t>(Index)] : TEventTab{};
        FillList();
        // No list entry starts selected, so nothing is marked as chosen before the user picks one.
        SysExList->setCurrentRow(-1);
        SysExList->clearSelection();
        // Without filling_, this setText would trigger WarEditChange and parse the text straight
        // back into Work.
        filling_ = true;
        WarEdit->setText(QString::fromStdString(SysexHexText(Work)));
        filling_ = false;
        for (QWidget* w : {static_cast<QWidget*>(Pages), static_cast<QWidget*>(OkBtn), static_cast<QWidget*>(TestBtn)})
            w->setEnabled(editable_);
        StatusLbl->setText(editable_ ? QString() : Tx(Doc->LanguageBase, 824));
        // Shows the page that matches Work, makes it current and fills it.
        ChoosePage(true);
        if (editable_) WarEdit->setFocus();
    }
    QDialog::showEvent(event);
}

void TEditSysexDlg::ChoosePage(bool activate) {
    // A record that cannot be edited always gets the hex page.
    const int page = static_cast<int>(editable_ ? ChooseSysexPage(Work) : TSysexPage::Hex);
    // Hiding and showing tabs can change the current index and emit currentChanged. filling_ keeps
    // PagesChange from filling pages halfway through.
    filling_ = true;
    Pages->setTabVisible(0, true);
    // Besides hex, only the page chosen for Work stays visible; pages 1..4 are hidden otherwise.
    for (int i = 1; i < Pages->count(); ++i) Pages->setTabVisible(i, i == page);
    if (activate) Pages->setCurrentIndex(page);
    filling_ = false;
    // Hiding the page that was current moves the tabs to another one.
    if (activate || Pages->currentIndex() != 0) FillPage(Pages->currentIndex());
}

void TEditSysexDlg::PagesChange() {
    // A tab the user opens is filled from Work, so it shows the bytes as they are now.
    if (!filling_) FillPage(Pages->currentIndex());
}

void TEditSysexDlg::FillPage(int page) {
    // Guards the hex case, where setText would otherwise run WarEditChange, parse, and call
    // ChoosePage and FillPage again.
    filling_ = true;
    switch (static_cast<TSysexPage>(page)) {
        case TSysexPage::Hex:
            // What the slider pages showed is gone: the text is the working copy.
            WarEdit->setText(QString::fromStdString(SysexHexText(Work)));
            break;
        case TSysexPage::ScaleOctave: {
            const TScaleOctave v = ReadScaleOctave(Work);
            // Each of the sixteen channel boxes and each of the twelve note bars takes its value
            // from the decoded message.
            for (std::size_t c = 0; c < 16; ++c) channels_[c]->setChecked(v.Channels[c]);
            for (std::size_t k = 0; k < 12; ++k) tunings_[k]->setValue(v.Tuning[k]);
            break;
        }
        case TSysexPage::Reverb: {
            const TGlobalReverb v = ReadGlobalReverb(Work);
            // A type the list does not name shows no choice and stays as it is.
            ReverbTypeBox->setCurrentIndex(v.Type < ReverbTypeBox->count() ? v.Type : -1);
            TimeBar->setValue(v.Time);
            break;
        }
        case TSysexPage::Chorus: {
            const TGlobalChorus v = ReadGlobalChorus(Work);
            // A type outside the list shows no choice, the same rule as for reverb above.
            ChorusTypeBox->setCurrentIndex(v.Type < ChorusTypeBox->count() ? v.Type : -1);
            RateBar->setValue(v.Rate);
            DepthBar->setValue(v.Depth);
            FeedbackBar->setValue(v.Feedback);
            SendBar->setValue(v.Send);
            break;
        }
        case TSysexPage::Master: {
            // Only the group of the kind that Work holds is shown. An unknown kind hides all
            // three.
            const int kind = MasterKind(Work);
            VolumGrp->setVisible(kind == kMasterVolume);
            FineGrp->setVisible(kind == kMasterFine);
            CoarsGrp->setVisible(kind == kMasterCoarse);
            // When the kind is unknown there is no bar, and nothing is read.
            if (QSlider* bar = MasterBar()) bar->setValue(ReadMasterValue(Work));
            break;
        }
    }
    filling_ = false;
}

// The one bar that matches the message's master kind. nullptr lets FillPage and PageMessage skip
// kinds they cannot show.
QSlider* TEditSysexDlg::MasterBar() const {
    switch (MasterKind(Work)) {
        case kMasterVolume:
            return VolumBar;
        case kMasterFine:
            return FineBar;
        case kMasterCoarse:
            return CoarsBar;
        default:
            return nullptr;
    }
}

void TEditSysexDlg::WarEditChange() {
    // Edits are re-parsed only when the user typed them, and only into an event that can be
    // edited.
    if (filling_ || !editable_) return;
    ParseSysexHex(WarEdit->text().toStdString(), Work);
    // Work may now decode as another kind, so the visible second tab changes while the hex page
    // stays current.
    ChoosePage(false);
}

void TEditSysexDlg::SysExListDblClick() {
    QListWidgetItem* item = SysExList->currentItem();
    // Needs a selected item and an event that can be edited.
    if (!item || !editable_) return;
    // The file may leave out the closing F7: the edit shows the message whole.
    TEventTab chosen{0, kSysEx};
    ParseSysexHex(item->data(Qt::UserRole).toString().toStdString(), chosen);
    // setText triggers WarEditChange, so a double-click replaces Work through the same path as
    // typing.
    WarEdit->setText(QString::fromStdString(SysexHexText(chosen)));
}

// Returns a copy of Work with the current page's controls written into it; Work itself is not
// changed. On the hex page the copy is Work unchanged.
TEventTab TEditSysexDlg::PageMessage() const {
    TEventTab m = Work;
    switch (static_cast<TSysexPage>(Pages->currentIndex())) {
        case TSysexPage::Hex:
            break;
        case TSysexPage::ScaleOctave: {
            TScaleOctave v;
            for (std::size_t c = 0; c < 16; ++c) v.Channels[c] = channels_[c]->isChecked();
            for (std::size_t k = 0; k < 12; ++k) v.Tuning[k] = tunings_[k]->value();
            WriteScaleOctave(m, v);
            break;
        }
        case TSysexPage::Reverb:
            WriteGlobalReverb(m, {ReverbTypeBox->currentIndex(), TimeBar->value()});
            break;
        case TSysexPage::Chorus:
            WriteGlobalChorus(m, {ChorusTypeBox->currentIndex(), RateBar->value(), DepthBar->value(),
                                  FeedbackBar->value(), SendBar->value()});
            break;
        case TSysexPage::Master:
            if (QSlider* bar = MasterBar()) WriteMasterValue(m, bar->value());
            break;
    }
    return m;
}

// Turns a failed check into a translated message. A check with no fault gives an empty string.
QString TEditSysexDlg::FaultText(const TSysexCheck& check) const {
    const int lb = Doc->LanguageBase;
    switch (check.Fault) {
        case TSysexFault::OddDigits:
            return Fmt(Tx(lb, 825), QString::fromStdString(check.Digits));
        case TSysexFault::HighByte:
            // The position of the offending byte, and the byte itself in two hex digits.
            return Fmt(Tx(lb, 826), {int64_t{check.Position}, HexByte(check.Value).toStdString()});
        case TSysexFault::NoF7:
            return Tx(lb, 827);
        case TSysexFault::None:
            break;
    }
    return {};
}

void TEditSysexDlg::OkBtnClick() {
    if (!editable_) return;
    // Starts from a copy, so a refused message leaves Work as it was.
    TEventTab message = Work;
    TSysexCheck check;
    if (Pages->currentIndex() == static_cast<int>(TSysexPage::Hex)) {
        // The typing's parse: a lone digit is a whole byte and F7 closes the
        // message. A byte above 7F inside it is refused: it would end the
        // message early on the wire and corrupt the file.
        ParseSysexHex(WarEdit->text().toStdString(), message);
        // The text is parsed afresh here rather than trusting Work, so the check covers exactly
        // what the box shows.
        check = CheckSysexRecord(message);
    } else {
        // The slider pages are written over a copy of Work, then checked the same way.
        message = PageMessage();
        check = CheckSysexRecord(message);
    }
    // A faulty message is shown in a box, nothing is written, and the dialog stays open.
    if (!check.Ok()) {
        Info(this, Doc->LanguageBase, FaultText(check));
        return;
    }
    // The index is copied for the lambda, which runs inside the document's edit.
    const int index = Index;
    bool written = false;
    Doc->Edit(StepName(windowTitle()), TEditGuard::StopFirst, [&](TGMidi2& song) {
        // Inside the edit the song is checked once more: the target must still exist and still be
        // a system exclusive record.
        if (index < 0 || static_cast<std::size_t>(index) >= song.Events.size()) return;
        TEventTab& event = song.Events[static_cast<std::size_t>(index)];
        if (!IsSysexRecord(event)) return;
        // The event's own delta is kept; only the bytes after it are replaced.
        message[0] = event[0];
        event = message;
        written = true;
    });
    // If the target is gone, the not-editable message is shown and the dialog stays open.
    if (!written) {
        Info(this, Doc->LanguageBase, Tx(Doc->LanguageBase, 824));
        return;
    }
    accept();
}

// Sends what the current page shows and reports in the status label instead of a message box, so
// the dialog stays usable.
void TEditSysexDlg::TestBtnClick() {
    if (!editable_) return;
    const int lb = Doc->LanguageBase;
    // Unlike OkBtnClick, the hex page here sends Work, which the last user edit has already
    // parsed.
    const TEventTab message = PageMessage();
    const TSysexCheck check = CheckSysexRecord(message);
    if (!check.Ok()) {
        StatusLbl->setText(Fmt(Tx(lb, 828), FaultText(check)));
        return;
    }
    TPlayerBridge& player = Doc->Player();
    // Without an output port nothing is sent, and the status says so.
    if (!player.HasOutput()) {
        StatusLbl->setText(Tx(lb, 822));
        return;
    }
    // The record is converted to the bytes that go out on the wire before sending.
    const std::vector<uint8_t> wire = SysexWireBytes(message);
    // The port name is read before sending, so both the success and the failure text can name it.
    const std::string name = player.OutputName();
    // On failure, the status shows the port name together with the output's own error text.
    if (player.SendLong(wire.data(), wire.size()))
        StatusLbl->setText(Fmt(Tx(lb, 821), QString::fromStdString(name)));
    else
        StatusLbl->setText(Fmt(Tx(lb, 823), {name, player.OutputError()}));
}

// Returning true swallows the key, and returning false lets the edit handle it.
bool TEditSysexDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == WarEdit && event->type() == QEvent::KeyPress) {
        // Typed characters: hexadecimal digits and the blank; besides them only
        // Backspace, copy and paste among the keys that type.
        auto* key = static_cast<QKeyEvent*>(event);
        // Copy and Paste always go through to the edit.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) return false;
        if (key->key() == Qt::Key_Backspace) return false;
        const QString text = key->text();
        if (!text.isEmpty()) {
            const QChar c = text[0];
            const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
            // Printable characters are swallowed unless they are a hex digit in either case or a
            // blank.
            if (c.isPrint()) return !(hex || c == u' ');
            // Shortcuts such as Ctrl+X carry a control character as text and are swallowed here.
            // Non-printable keys without Ctrl or Meta, and keys with no text such as the arrows,
            // reach the edit as usual.
            if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace sonaro::ui
