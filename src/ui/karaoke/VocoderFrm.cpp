/*
 * Builds and drives the vocal harmony dialog's two tabs. The constructor creates both tabs and
 * then lets LoadTexts fill the captions and channel lists. Each show, each tab switch and each
 * SongChanged while visible goes through Refresh, which reads the song again only for the current
 * tab. Every action goes through Act as one document edit, and the page learns of the result
 * through SongChanged rather than redrawing itself. DiffFromFreshRead compares what the visible
 * page shows with a fresh reading and names the first part that differs.
 */
#include "VocoderFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ChannelSplit.h"
#include "MultiEditFrm.h"
#include "Named.h"
#include "SongDocument.h"
#include "UiCommon.h"
#include "VoiceIcon.h"

namespace sonaro::ui {

namespace {

// "Channel 01" for channel 0, as the channel lists show it.
QString ChannelEntry(int languageBase, int channel) {
    // The channel is shown one-based and padded to two digits, so channel 0 shows "01" and channel
    // 15 shows "16", inside text 873.
    return Fmt(Tx(languageBase, 873), QStringLiteral("%1").arg(channel + 1, 2, 10, QLatin1Char('0')));
}

// The pictures of the five note values of the pause threshold.
const char* const kPausePictures[] = {"PAUZA06", "PAUZA12", "PAUZA24", "PAUZA48", "PAUZA96"};

}  // namespace

TVocoderDlg::TVocoderDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("VocoderDlg"));
    setModal(true);
    CreateControls();
    LoadTexts();
    // Its own actions, the windows it opens and Undo all reach the page this way.
    connect(Doc, &TSongDocument::SongChanged, this, [this] {
        if (isVisible()) Refresh();
    });
}

QWidget* TVocoderDlg::CreateVocoderTab() {
    VocoderTab = Named(new QWidget, "VocoderTab");
    auto* v = new QVBoxLayout(VocoderTab);

    auto* head = new QGridLayout;
    ChanelVCmb = Named(new QComboBox(VocoderTab), "ChanelVCmb");
    ChanelBtn = Named(new QToolButton(VocoderTab), "ChanelBtn");
    ChanelBtn->setIconSize(QSize(32, 32));
    ChanelBtn->setFixedSize(40, 40);
    // The filter lets a right press act as a click (eventFilter).
    ChanelBtn->installEventFilter(this);
    PBWCaptionLbl = Named(new QLabel(VocoderTab), "PBWCaptionLbl");
    PBWLbl = Named(new QLabel(VocoderTab), "PBWLbl");
    IloscNutLbl = Named(new QLabel(VocoderTab), "IloscNutLbl");
    IleNutLbl = Named(new QLabel(VocoderTab), "IleNutLbl");
    head->addWidget(ChanelVCmb, 0, 0);
    // The voice button spans both head rows, between the channel combo and the labels.
    head->addWidget(ChanelBtn, 0, 1, 2, 1);
    head->addWidget(PBWCaptionLbl, 0, 2);
    head->addWidget(PBWLbl, 0, 3);
    head->addWidget(IloscNutLbl, 1, 2);
    head->addWidget(IleNutLbl, 1, 3);
    head->setColumnStretch(3, 1);
    v->addLayout(head);

    LegatoGrp = Named(new QGroupBox(VocoderTab), "LegatoGrp");
    auto* lg = new QGridLayout(LegatoGrp);
    LegatoLbl = Named(new QLabel(LegatoGrp), "LegatoLbl");
    LegatoLbl->setWordWrap(true);
    PauzaImg = Named(new QLabel(LegatoGrp), "PauzaImg");
    PauzaImg->setFixedSize(36, 36);
    PauzaImg->setAlignment(Qt::AlignCenter);
    PauzaUpDn = Named(new QSpinBox(LegatoGrp), "PauzaUpDn");
    // The range 1..5 matches the five entries of kPausePictures.
    PauzaUpDn->setRange(1, 5);
    PauzaUpDn->setValue(3);
    // A multiplication sign stands between the note-value counter and the multiplier.
    auto* times = new QLabel(QStringLiteral("\u00D7"), LegatoGrp);
    MnozUpDn = Named(new QSpinBox(LegatoGrp), "MnozUpDn");
    MnozUpDn->setRange(1, 10);
    MnozUpDn->setValue(2);
    // The counter's own entry: digits only, the range keeps it at 1..10.
    MnoznikEdit = MnozUpDn->findChild<QLineEdit*>();
    MnoznikEdit->setObjectName(QStringLiteral("MnoznikEdit"));
    PauzaTickLbl = Named(new QLabel(LegatoGrp), "PauzaTickLbl");
    DopelniajChck = Named(new QCheckBox(LegatoGrp), "DopelniajChck");
    WykLegatoBtn = Named(new QPushButton(LegatoGrp), "WykLegatoBtn");
    lg->addWidget(LegatoLbl, 0, 0, 1, 5);
    lg->addWidget(PauzaImg, 1, 0);
    lg->addWidget(PauzaUpDn, 1, 1);
    lg->addWidget(times, 1, 2);
    lg->addWidget(MnozUpDn, 1, 3);
    lg->addWidget(PauzaTickLbl, 1, 4);
    lg->setColumnStretch(4, 1);
    lg->addWidget(DopelniajChck, 2, 0, 1, 5);
    lg->addWidget(WykLegatoBtn, 3, 4, Qt::AlignRight);
    v->addWidget(LegatoGrp);

    SklejanieGrp = Named(new QGroupBox(VocoderTab), "SklejanieGrp");
    auto* sg = new QHBoxLayout(SklejanieGrp);
    SklejLbl = Named(new QLabel(SklejanieGrp), "SklejLbl");
    SklejLbl->setWordWrap(true);
    WykLaczenBtn = Named(new QPushButton(SklejanieGrp), "WykLaczenBtn");
    sg->addWidget(SklejLbl, 1);
    sg->addWidget(WykLaczenBtn);
    v->addWidget(SklejanieGrp);

    CtrlGrp = Named(new QGroupBox(VocoderTab), "CtrlGrp");
    auto* cg = new QGridLayout(CtrlGrp);
    InfoCtrlLbl = Named(new QLabel(CtrlGrp), "InfoCtrlLbl");
    InfoCtrlLbl->setWordWrap(true);
    PAFlbl = Named(new QLabel(CtrlGrp), "PAFlbl");
    CAFlbl = Named(new QLabel(CtrlGrp), "CAFlbl");
    CCmodLbl = Named(new QLabel(CtrlGrp), "CCmodLbl");
    WykCCusunBtn = Named(new QPushButton(CtrlGrp), "WykCCusunBtn");
    cg->addWidget(InfoCtrlLbl, 0, 0, 1, 4);
    cg->addWidget(new QLabel(QStringLiteral("PAF"), CtrlGrp), 1, 0);
    cg->addWidget(PAFlbl, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("CAF"), CtrlGrp), 2, 0);
    cg->addWidget(CAFlbl, 2, 1);
    cg->addWidget(new QLabel(QStringLiteral("CC 1, 2, 76, 77, 78"), CtrlGrp), 3, 0);
    cg->addWidget(CCmodLbl, 3, 1);
    cg->setColumnStretch(2, 1);
    cg->addWidget(WykCCusunBtn, 3, 3);
    v->addWidget(CtrlGrp);
    v->addStretch(1);

    // This also fires while LoadTexts clears and refills the combo; ChanelVCmbChange ignores the
    // -1 that clear() gives.
    connect(ChanelVCmb, &QComboBox::currentIndexChanged, this, &TVocoderDlg::ChanelVCmbChange);
    connect(ChanelBtn, &QToolButton::clicked, this, &TVocoderDlg::ChanelBtnClick);
    // Either counter changing redraws the picture and the tick count.
    connect(PauzaUpDn, &QSpinBox::valueChanged, this, &TVocoderDlg::ShowThreshold);
    connect(MnozUpDn, &QSpinBox::valueChanged, this, &TVocoderDlg::ShowThreshold);
    connect(WykLegatoBtn, &QPushButton::clicked, this, &TVocoderDlg::WykLegatoBtnClick);
    connect(WykLaczenBtn, &QPushButton::clicked, this, &TVocoderDlg::WykLaczenBtnClick);
    connect(WykCCusunBtn, &QPushButton::clicked, this, &TVocoderDlg::WykCCusunBtnClick);
    return VocoderTab;
}

QWidget* TVocoderDlg::CreateChordalTab() {
    ChordalTab = Named(new QWidget, "ChordalTab");
    auto* v = new QVBoxLayout(ChordalTab);

    auto* source = new QGridLayout;
    ZrodloAkdCmb = Named(new QComboBox(ChordalTab), "ZrodloAkdCmb");
    IloscAkdLbl = Named(new QLabel(ChordalTab), "IloscAkdLbl");
    IleAkdLbl = Named(new QLabel(ChordalTab), "IleAkdLbl");
    source->addWidget(ZrodloAkdCmb, 0, 0);
    source->addWidget(IloscAkdLbl, 0, 1);
    source->addWidget(IleAkdLbl, 0, 2);
    source->setColumnStretch(2, 1);
    v->addLayout(source);

    auto* channels = new QGridLayout;
    channels->setSpacing(2);
    for (int c = 0; c < 16; ++c) {
        auto* b = Named(new QToolButton(ChordalTab), QStringLiteral("Ch%1Btn").arg(c + 1, 2, 10, QLatin1Char('0')));
        b->setText(QString::number(c + 1));
        b->setMinimumWidth(28);
        // Every channel button starts disabled; ZrodloAkdCmbChange enables those whose bit is in
        // SourceMask.
        b->setEnabled(false);
        // c is captured by value, so each button opens the multi-editor on its own channel.
        connect(b, &QToolButton::clicked, this, [this, c] { ChBtnClick(c); });
        ChBtn[static_cast<std::size_t>(c)] = b;
        channels->addWidget(b, c / 8, c % 8);
    }
    v->addLayout(channels);

    KompilacjaGrp = Named(new QGroupBox(ChordalTab), "KompilacjaGrp");
    auto* kg = new QHBoxLayout(KompilacjaGrp);
    WolneChanCmb = Named(new QComboBox(KompilacjaGrp), "WolneChanCmb");
    WolneChanCmb->setMinimumContentsLength(12);
    MgrTrkBtn = Named(new QPushButton(KompilacjaGrp), "MgrTrkBtn");
    MgrTrkBtn->setIcon(QIcon(QStringLiteral(":/pictures/MgrSciezekBtn")));
    WykAkordyBtn = Named(new QPushButton(KompilacjaGrp), "WykAkordyBtn");
    kg->addWidget(WolneChanCmb, 1);
    kg->addWidget(MgrTrkBtn);
    kg->addWidget(WykAkordyBtn);
    v->addWidget(KompilacjaGrp);

    ChordNameGrp = Named(new QGroupBox(ChordalTab), "ChordNameGrp");
    auto* ng = new QHBoxLayout(ChordNameGrp);
    ChordNameBtn = Named(new QPushButton(ChordNameGrp), "ChordNameBtn");
    ng->addStretch(1);
    ng->addWidget(ChordNameBtn);
    v->addWidget(ChordNameGrp);
    v->addStretch(1);

    // activated is sent only for a user's choice, so the refill in LoadTexts and setCurrentIndex
    // in WykAkordyBtnClick do not call this; WykAkordyBtnClick calls ZrodloAkdCmbChange itself.
    connect(ZrodloAkdCmb, &QComboBox::activated, this, &TVocoderDlg::ZrodloAkdCmbChange);
    // Picking a free channel enables compiling; RefreshChordal disables the button again along
    // with clearing the choice.
    connect(WolneChanCmb, &QComboBox::activated, this, [this] { WykAkordyBtn->setEnabled(true); });
    connect(MgrTrkBtn, &QPushButton::clicked, this, &TVocoderDlg::MgrTrkBtnClick);
    connect(WykAkordyBtn, &QPushButton::clicked, this, &TVocoderDlg::WykAkordyBtnClick);
    connect(ChordNameBtn, &QPushButton::clicked, this, &TVocoderDlg::ChordNameBtnClick);
    return ChordalTab;
}

void TVocoderDlg::CreateControls() {
    PageControl = Named(new QTabWidget(this), "PageControl");
    PageControl->addTab(CreateVocoderTab(), QString());
    PageControl->addTab(CreateChordalTab(), QString());
    CofnijBtn = Named(new QPushButton(this), "CofnijBtn");
    CofnijBtn->setIcon(QIcon(QStringLiteral(":/pictures/CofnijBtn")));
    ZamknijBtn = Named(new QPushButton(this), "ZamknijBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CofnijBtn);
    buttons->addStretch(1);
    buttons->addWidget(ZamknijBtn);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl, 1);
    v->addLayout(buttons);

    // Connected after both tabs are added, so adding them calls no Refresh. Switching tabs reads
    // the song for the page that is now shown.
    connect(PageControl, &QTabWidget::currentChanged, this, &TVocoderDlg::Refresh);
    connect(CofnijBtn, &QPushButton::clicked, this, &TVocoderDlg::CofnijBtnClick);
    connect(ZamknijBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TVocoderDlg::LoadTexts() {
    const int b = Doc->LanguageBase;
    setWindowTitle(Tx(b, 500));
    PageControl->setTabText(0, Tx(b, 501));
    PageControl->setTabText(1, Tx(b, 510));
    CofnijBtn->setText(Tx(b, 556));
    ZamknijBtn->setText(Tx(b, 442));
    // All five action buttons share caption 441.
    for (QPushButton* e : {WykLegatoBtn, WykLaczenBtn, WykCCusunBtn, WykAkordyBtn, ChordNameBtn})
        e->setText(Tx(b, 441));

    // The index is saved first because clear() and the first addItem send currentIndexChanged.
    // That first item makes ChanelVCmbChange write 0 into VocalChannel, and setCurrentIndex below
    // puts the saved choice back. On the first call the combo is empty, so VocalChannel is used.
    const int vocal = ChanelVCmb->currentIndex();
    ChanelVCmb->clear();
    for (int c = 0; c < 16; ++c) ChanelVCmb->addItem(ChannelEntry(b, c));
    ChanelVCmb->setCurrentIndex(vocal < 0 ? VocalChannel : vocal);
    PBWCaptionLbl->setText(Tx(b, 936));
    IloscNutLbl->setText(Tx(b, 561));
    LegatoGrp->setTitle(QStringLiteral("Legato"));
    LegatoLbl->setText(Tx(b, 502));
    DopelniajChck->setText(Tx(b, 503));
    SklejanieGrp->setTitle(Tx(b, 504));
    SklejLbl->setText(Tx(b, 505));
    CtrlGrp->setTitle(Tx(b, 506));
    InfoCtrlLbl->setText(Tx(b, 507));

    const int source = ZrodloAkdCmb->currentIndex();
    ZrodloAkdCmb->clear();
    for (int c = 0; c < 16; ++c) ZrodloAkdCmb->addItem(ChannelEntry(b, c));
    ZrodloAkdCmb->addItem(Tx(b, 577));
    ZrodloAkdCmb->addItem(Tx(b, 578));
    // On the first call the combo is empty and the source starts at kSourceAuto, index 16, the
    // first entry after the sixteen channels; index 17 is the chord-name source.
    ZrodloAkdCmb->setCurrentIndex(source < 0 ? kSourceAuto : source);
    IloscAkdLbl->setText(Tx(b, 511));
    for (int c = 0; c < 16; ++c)
        ChBtn[static_cast<std::size_t>(c)]->setToolTip(Fmt(Tx(b, 873), QString::number(c + 1)));
    KompilacjaGrp->setTitle(Tx(b, 512));
    WykAkordyBtn->setToolTip(Tx(b, 579));
    MgrTrkBtn->setToolTip(Tx(b, 640));
    ChordNameGrp->setTitle(Tx(b, 514));
    ChordNameBtn->setToolTip(Tx(b, 682));
    // Refreshes the threshold tooltip and label, which use translated text 939.
    ShowThreshold();
}

void TVocoderDlg::showEvent(QShowEvent* event) {
    // Puts the combo back on the kept channel before Refresh reads the song for it.
    ChanelVCmb->setCurrentIndex(VocalChannel);
    Refresh();
    QDialog::showEvent(event);
}

bool TVocoderDlg::eventFilter(QObject* watched, QEvent* event) {
    // A right press on the voice opens the multi-editor as a click does.
    if (watched == ChanelBtn && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ChanelBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int TVocoderDlg::Threshold() const {
    // With no song loaded a PPQN of 0 is passed to PauseThreshold.
    return PauseThreshold(Doc->SongLoaded() ? Doc->Song->Ppqn : 0, PauzaUpDn->value(), MnozUpDn->value());
}

void TVocoderDlg::ShowThreshold() {
    // kPausePictures has five entries, so the value is held to 1..5 and used as an index 0..4.
    const int value = std::clamp(PauzaUpDn->value(), 1, 5);
    PauzaImg->setPixmap(
        QIcon(QStringLiteral(":/pictures/") + QString::fromLatin1(kPausePictures[value - 1])).pixmap(QSize(32, 32)));
    PauzaImg->setToolTip(Tx(Doc->LanguageBase, 939) + QString::number(Threshold()));
    // The tick label repeats the tooltip's text in parentheses.
    PauzaTickLbl->setText(QStringLiteral("(%1)").arg(PauzaImg->toolTip()));
}

void TVocoderDlg::Refresh() {
    // SnapshotUndoable gets this dialog, the same pointer Act passes to Edit with its snapshots.
    CofnijBtn->setEnabled(Doc->SongLoaded() && Doc->SnapshotUndoable(this));
    if (PageControl->currentWidget() == ChordalTab)
        RefreshChordal();
    else
        RefreshVocoder();
}

QString TVocoderDlg::DiffFromFreshRead() const {
    // Hidden, it holds nothing: showing reads the song again.
    if (!isVisible()) return {};
    // The Undo button is checked first, on either page, against the value Refresh would set now.
    if (CofnijBtn->isEnabled() != (Doc->SongLoaded() && Doc->SnapshotUndoable(this)))
        return QStringLiteral("Undo button");
    if (!Doc->SongLoaded()) return {};
    TGMidi2& song = *Doc->Song;
    // On the vocal page, the stored Analysis is compared as a whole with a fresh analysis of the
    // same channel.
    if (PageControl->currentWidget() != ChordalTab)
        return Analysis == AnalyseVocalChannel(song, VocalChannel) ? QString() : QStringLiteral("vocal channel");
    // The free-channel list matches only if it has the same length and the same channel in the
    // item data at each position, as RefreshChordal stores them.
    const std::vector<int> free = FreeChannels(song);
    bool same = static_cast<int>(free.size()) == WolneChanCmb->count();
    for (int i = 0; same && i < WolneChanCmb->count(); ++i)
        same = WolneChanCmb->itemData(i).toInt() == free[static_cast<std::size_t>(i)];
    if (!same) return QStringLiteral("free channels");
    const int source = ZrodloAkdCmb->currentIndex();
    // The chord-name source has no channel mask to compare.
    if (source == kSourceChordNames) return {};
    // Built as in ZrodloAkdCmbChange; source 3 gives 1 << 3 = 0x0008, and & 15 keeps the shift
    // within 0..15.
    uint16_t mask = source == kSourceAuto ? MelodicChannels(song) : static_cast<uint16_t>(1u << (source & 15));
    // The mask may narrow here just as it did when SourceMask was stored, so the two compare like
    // for like.
    song.ChooseChordChannels(mask);
    return mask == SourceMask ? QString() : QStringLiteral("chord source channels");
}

void TVocoderDlg::RefreshVocoder() {
    const int b = Doc->LanguageBase;
    ShowThreshold();
    const bool loaded = Doc->SongLoaded();
    // Analysis is kept for DiffFromFreshRead; with no song it is a default TVocalAnalysis.
    Analysis = loaded ? AnalyseVocalChannel(*Doc->Song, VocalChannel) : TVocalAnalysis{};
    const TVocalAnalysis& a = Analysis;
    // Negative bank or program values are shown as 0.
    ShowVoice(ChanelBtn, Doc->Voices, VocalChannel, std::max(a.msb, 0), std::max(a.lsb, 0), std::max(a.program, 0));
    PBWLbl->setText(Fmt(Tx(b, 937), std::vector<MessageArg>{int64_t{a.pitchMin}, int64_t{a.pitchMax}}));
    IleNutLbl->setText(QString::number(a.noteOns));
    PAFlbl->setText(Fmt(Tx(b, 938), std::vector<MessageArg>{int64_t{a.polyPressureMax}}));
    CAFlbl->setText(Fmt(Tx(b, 938), std::vector<MessageArg>{int64_t{a.channelPressureMax}}));
    CCmodLbl->setText(Tx(b, a.modulation ? 508 : 509));
    // The remove button is enabled only when the analysis says there is something to remove.
    WykCCusunBtn->setEnabled(loaded && a.CanRemove());
    WykLegatoBtn->setEnabled(loaded);
    WykLaczenBtn->setEnabled(loaded);
}

void TVocoderDlg::RefreshChordal() {
    const int b = Doc->LanguageBase;
    const bool loaded = Doc->SongLoaded();
    // The list is rebuilt from the song each time, with each entry's channel number kept as item
    // data for WykAkordyBtnClick.
    WolneChanCmb->clear();
    if (loaded)
        for (int c : FreeChannels(*Doc->Song)) WolneChanCmb->addItem(Fmt(Tx(b, 873), QString::number(c + 1)), c);
    // No entry is chosen, so compiling waits for the user to pick a free channel.
    WolneChanCmb->setCurrentIndex(-1);
    WykAkordyBtn->setEnabled(false);
    // Enabled only when the main window set a track manager and a song is loaded.
    MgrTrkBtn->setEnabled(ChannelsManager != nullptr && loaded);
    // Ends by counting the chord source and setting the channel buttons.
    ZrodloAkdCmbChange();
}

void TVocoderDlg::ZrodloAkdCmbChange() {
    const int source = ZrodloAkdCmb->currentIndex();
    int count = 0;
    // Reset first, so with the chord-name source or no song every channel button ends disabled.
    SourceMask = 0;
    if (Doc->SongLoaded()) {
        TGMidi2& song = *Doc->Song;
        if (source == kSourceChordNames) {
            count = CountChordNameEvents(song);
        } else {
            // A single channel source, such as entry 2, gives mask 1 << 2 = 0x0004; auto takes the
            // song's melodic channels.
            SourceMask = source == kSourceAuto ? MelodicChannels(song) : static_cast<uint16_t>(1u << (source & 15));
            // Reads the song only; the mask may narrow to the channels that carry the chords.
            count = song.ChooseChordChannels(SourceMask);
        }
    }
    IleAkdLbl->setText(QString::number(count));
    // Chord names cannot be written from the chord-name source itself, so the button is disabled
    // then.
    ChordNameBtn->setEnabled(Doc->SongLoaded() && source != kSourceChordNames);
    // Button c is enabled exactly when bit c of the possibly narrowed mask is set.
    for (int c = 0; c < 16; ++c) ChBtn[static_cast<std::size_t>(c)]->setEnabled((SourceMask & (1u << c)) != 0);
}

void TVocoderDlg::ChanelVCmbChange() {
    // clear() in LoadTexts passes -1 here, and that must not become the vocal channel.
    if (ChanelVCmb->currentIndex() < 0) return;
    VocalChannel = ChanelVCmb->currentIndex();
    // A hidden dialog reads the song when shown.
    if (isVisible()) RefreshVocoder();
}

void TVocoderDlg::OpenMultiEdit(int channel) {
    // With no multi-editor set, a channel outside 0..15 or no song, nothing opens.
    if (!MultiEdit || channel < 0 || channel > 15 || !Doc->SongLoaded()) return;
    MultiEdit->OpenOnChannel(channel);
}

void TVocoderDlg::ChanelBtnClick() {
    OpenMultiEdit(VocalChannel);
}

void TVocoderDlg::ChBtnClick(int channel) {
    OpenMultiEdit(channel);
}

void TVocoderDlg::MgrTrkBtnClick() {
    if (!ChannelsManager) return;
    // The manager runs modally; any change it makes reaches this dialog through SongChanged.
    ChannelsManager->exec();
}

void TVocoderDlg::Act(const QString& label, bool snapshot, const std::function<void(TGMidi2&)>& change) {
    // With no song, every action does nothing.
    if (!Doc->SongLoaded()) return;
    // The Undo button follows (Refresh): the snapshot stands even when the
    // change left the song as it was.
    Doc->Edit(StepName(label), TEditGuard::StopFirst, change, snapshot, this);
}

void TVocoderDlg::WykLegatoBtnClick() {
    // Channel, threshold and the fill choice are read at the click and copied into the lambda.
    const int channel = VocalChannel, pause = Threshold();
    const bool extend = DopelniajChck->isChecked();
    Act(QStringLiteral("Legato"), true, [=](TGMidi2& s) { VocalLegato(s, channel, pause, extend); });
}

void TVocoderDlg::WykLaczenBtnClick() {
    const int channel = VocalChannel;
    Act(Tx(Doc->LanguageBase, 504), true, [=](TGMidi2& s) { VocalGlue(s, channel); });
}

void TVocoderDlg::WykCCusunBtnClick() {
    const int channel = VocalChannel;
    Act(Tx(Doc->LanguageBase, 506), true, [=](TGMidi2& s) { s.RemoveModulators(channel); });
}

void TVocoderDlg::WykAkordyBtnClick() {
    const int b = Doc->LanguageBase;
    // With no free channel chosen there is no target.
    if (WolneChanCmb->currentIndex() < 0) return;
    const int target = WolneChanCmb->currentData().toInt();
    if (target < 0 || target > 15) return;
    const bool fromNames = ZrodloAkdCmb->currentIndex() == kSourceChordNames;
    const uint16_t mask = SourceMask;
    int count = 0;
    // count is captured by reference and stays 0 if the change does not run.
    Act(Tx(b, 512), true,
        [&](TGMidi2& s) { count = fromNames ? s.NotesFromChordNames(target) : s.AddChordChannel(mask, target); });
    // After compiling, the source moves to the target channel, whose combo index equals its
    // number, so the count and the channel buttons show the new chord channel.
    ZrodloAkdCmb->setCurrentIndex(target);
    ZrodloAkdCmbChange();
    // The message is shown only when something was written.
    if (count > 0) Info(this, b, Tx(b, 513));
}

void TVocoderDlg::ChordNameBtnClick() {
    const int b = Doc->LanguageBase;
    if (!Doc->SongLoaded() || ZrodloAkdCmb->currentIndex() == kSourceChordNames) return;
    bool replace = false, snapshot = false;
    // A song that already has chord events is asked: Yes deletes them first, No adds to them, and
    // a snapshot is taken only in this case.
    if (HasChordEvents(*Doc->Song)) {
        const auto answer = Confirm(this, b, Tx(b, 575), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel, or closing the question, leaves the song untouched.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
        replace = answer == QMessageBox::Yes;
        snapshot = true;
    }
    const uint16_t mask = SourceMask;
    int count = 0;
    // Without earlier chord events this edit runs with no snapshot.
    Act(Tx(b, 514), snapshot, [&](TGMidi2& s) {
        if (replace) DeleteAllChordEvents(s);
        count = s.ChordNamesFromNotes(mask);
    });
    if (count > 0) Info(this, b, Tx(b, 515));
}

void TVocoderDlg::CofnijBtnClick() {
    if (!Doc->SongLoaded() || !Doc->SnapshotUndoable(this)) return;
    // The restore runs as its own edit step and takes no snapshot of its own.
    Doc->Edit(Tx(Doc->LanguageBase, 556), TEditGuard::StopFirst, [](TGMidi2& s) { s.RestoreSnapshot(); });
}

}  // namespace sonaro::ui
