/*
 * A modal dialog with five pages (copy, gate time, transpose, delete, quantize) and a key-range
 * panel shared by all of them. Each Ask method sets DataEnterPage, runs exec(), and on acceptance
 * builds its parameter struct from the widgets. showEvent shows only that page's tab and resets
 * its widgets. OkBtnClick checks the page's entries, stores the values it derives (GateValue,
 * LongestGate, GridTicks, ChannelFlags) and accepts only when they pass. TQuanPreview draws the
 * quantize window and its tolerance and reports drags to the window slider. Paired sliders keep
 * their low end at or below their high end.
 */
#include "GetDaneFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Karaoke.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The bar-beat shown at first, and used when the target mask is left incomplete.
const QString kFirstBeat = QStringLiteral("001-01");
constexpr int kOutsideRange = 81;  // "The value %s is outside the range %d..%d."
constexpr int kNoPosition = 85;    // "The position %s does not exist."

// A key's note name after ": ", shown beside its number.
QString KeyName(int key) {
    return QStringLiteral(": ") + QString::fromStdString(NoteName(key));
}

}  // namespace

// ------------------------------------------------------------ quantize preview

TQuanPreview::TQuanPreview(QWidget* parent) : QWidget(parent) {
    // The fixed size matches the pixel coordinates that paintEvent and the mouse handlers use.
    setFixedSize(220, 50);
}

void TQuanPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    p.setPen(QPen(Qt::black, 2));
    // The two thick lines at x 29 and 188 are neighbouring grid lines.
    p.drawLine(29, 0, 29, 49);
    p.drawLine(188, 0, 188, 49);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawLine(0, 44, 219, 44);
    // The window's marker: the notes from here on go to the later line.
    const int x = 10 * Window + 45;
    // Window 1..9 places the 30-pixel marker at x 55..135; Window 5 draws it from 95 to 125.
    p.fillRect(x, 20, 30, 10, QColor(0, 84, 223));
    if (Tolerance > 0) {
        p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        // Tolerance pixels (0..9 from LibUpDn) marked on each side of both grid lines.
        for (int lx : {29 - Tolerance, 29 + Tolerance, 188 - Tolerance, 188 + Tolerance}) p.drawLine(lx, 0, lx, 49);
    }
}

void TQuanPreview::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x()), y = static_cast<int>(event->position().y());
    const int left = 10 * Window + 45;
    // A press inside the marker, y 5..45, starts a drag. The offset keeps the marker where it was
    // grabbed.
    if (x >= left && x <= left + 30 && y >= 5 && y <= 45) GrabOffset = x - left;
}

void TQuanPreview::mouseMoveEvent(QMouseEvent* event) {
    // A negative offset means no drag is on; mouseReleaseEvent sets -1.
    if (GrabOffset < 0) return;
    const int x = static_cast<int>(event->position().x());
    // Inverts x = 10 * Window + 45. Example: pointer at 120 with offset 10 gives (120 - 10 - 45) /
    // 10 = 6, clamped to 1..9.
    emit WindowDragged(std::clamp((x - GrabOffset - 45) / 10, 1, 9));
}

void TQuanPreview::mouseReleaseEvent(QMouseEvent*) {
    GrabOffset = -1;
}

// ------------------------------------------------------------------- dialog

TGetDaneDlg::TGetDaneDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("GetDaneDlg"));
    // Sets the object name and returns the widget with its own type.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    PageControl = named(new QTabWidget(this), "PageControl");

    // Copy.
    KopiowaTab = named(new QWidget, "KopiowaTab");
    ChanCelGrp = named(new QGroupBox(KopiowaTab), "ChanCelGrp");
    CelChanCmb = named(new QComboBox(ChanCelGrp), "CelChanCmb");
    // Item index equals channel 0..15; labels are 1-based and two digits.
    for (int i = 1; i <= 16; ++i) CelChanCmb->addItem(QStringLiteral("Channel %1").arg(i, 2, 10, QLatin1Char('0')));
    (new QVBoxLayout(ChanCelGrp))->addWidget(CelChanCmb);
    TaktCelGrp = named(new QGroupBox(KopiowaTab), "TaktCelGrp");
    CelTaktMsk = named(new QLineEdit(TaktCelGrp), "CelTaktMsk");
    // Bar-beat mask "999-99" with '_' for blanks; OkBtnClick looks for '_' to detect an incomplete
    // entry.
    CelTaktMsk->setInputMask(QStringLiteral("999-99;_"));
    CelTaktMsk->setText(kFirstBeat);
    // The filter keeps Backspace and Delete from erasing digits.
    CelTaktMsk->installEventFilter(this);
    (new QVBoxLayout(TaktCelGrp))->addWidget(CelTaktMsk);
    OpcjeGrp = named(new QGroupBox(KopiowaTab), "OpcjeGrp");
    CtrlChck = named(new QCheckBox(OpcjeGrp), "CtrlChck");
    (new QVBoxLayout(OpcjeGrp))->addWidget(CtrlChck);
    auto* copy = new QVBoxLayout(KopiowaTab);
    for (QWidget* w :
         {static_cast<QWidget*>(ChanCelGrp), static_cast<QWidget*>(TaktCelGrp), static_cast<QWidget*>(OpcjeGrp)})
        copy->addWidget(w);

    // Gate time.
    GTTab = named(new QWidget, "GTTab");
    WarGTGrp = named(new QGroupBox(GTTab), "WarGTGrp");
    // Each note button writes its note's length in ticks, at the song's Ppqn, into WarGTEdit;
    // choice 0..5 runs from 1/32 to 1/1.
    auto note = [&](const char* name, const char* caption, int choice) {
        auto* b = named(new QToolButton(WarGTGrp), name);
        b->setText(QString::fromLatin1(caption));
        connect(b, &QToolButton::clicked, this,
                [this, choice] { WarGTEdit->setText(QString::number(GateNoteTicks(Ppqn(), choice))); });
        return b;
    };
    TrzyDwaBtn = note("TrzyDwaBtn", "1/32", 0);
    SzesnBtn = note("SzesnBtn", "1/16", 1);
    OsiemBtn = note("OsiemBtn", "1/8", 2);
    CwiercBtn = note("CwiercBtn", "1/4", 3);
    PolBtn = note("PolBtn", "1/2", 4);
    CalaBtn = note("CalaBtn", "1/1", 5);
    WarGTEdit = named(new QLineEdit(QStringLiteral("0"), WarGTGrp), "WarGTEdit");
    // The length cap also limits the keystroke editing in eventFilter.
    WarGTEdit->setMaxLength(6);
    WarGTEdit->installEventFilter(this);
    AbsChck = named(new QCheckBox(WarGTGrp), "AbsChck");
    LegatoChck = named(new QCheckBox(QStringLiteral("Legato"), WarGTGrp), "LegatoChck");
    // Legato takes no value, so the value and the absolute box are disabled, and OkBtnClick skips
    // checking them.
    connect(LegatoChck, &QCheckBox::toggled, this, [this](bool on) {
        WarGTEdit->setEnabled(!on);
        AbsChck->setEnabled(!on);
    });
    auto* gtv = new QGridLayout(WarGTGrp);
    int col = 0;
    for (QToolButton* b : {TrzyDwaBtn, SzesnBtn, OsiemBtn, CwiercBtn, PolBtn, CalaBtn}) gtv->addWidget(b, 0, col++);
    gtv->addWidget(WarGTEdit, 1, 0, 1, 2);
    gtv->addWidget(AbsChck, 1, 2, 1, 2);
    gtv->addWidget(LegatoChck, 1, 4, 1, 2);
    GTFromThruGrp = named(new QGroupBox(GTTab), "GTFromThruGrp");
    LongTrk = named(new QSlider(Qt::Horizontal, GTFromThruGrp), "LongTrk");
    ShortTrk = named(new QSlider(Qt::Horizontal, GTFromThruGrp), "ShortTrk");
    LongLbl = named(new QLabel(GTFromThruGrp), "LongLbl");
    ShortLbl = named(new QLabel(GTFromThruGrp), "ShortLbl");
    for (QLabel* l : {LongLbl, ShortLbl}) l->setMinimumWidth(60);
    // Each handler keeps LongTrk at or above ShortTrk and updates both labels.
    connect(LongTrk, &QSlider::valueChanged, this, [this] { GateLimitsChanged(true); });
    connect(ShortTrk, &QSlider::valueChanged, this, [this] { GateLimitsChanged(false); });
    auto* gtl = new QGridLayout(GTFromThruGrp);
    gtl->addWidget(LongTrk, 0, 0);
    gtl->addWidget(LongLbl, 0, 1);
    gtl->addWidget(ShortTrk, 1, 0);
    gtl->addWidget(ShortLbl, 1, 1);
    auto* gt = new QVBoxLayout(GTTab);
    gt->addWidget(WarGTGrp);
    gt->addWidget(GTFromThruGrp);

    // Channel boxes of the transpose and delete pages.
    auto channels = [&](QGroupBox* box, std::array<QCheckBox*, 16>& boxes, const char* prefix, QPushButton*& all,
                        QPushButton*& rev, const char* allName, const char* revName) {
        // Sixteen boxes in two rows of eight, All and Rev below. All and Rev touch only enabled
        // boxes, so the told channel's disabled box keeps what showEvent set.
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 16; ++i) {
            const QString n = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            boxes[static_cast<std::size_t>(i)] = new QCheckBox(n, box);
            boxes[static_cast<std::size_t>(i)]->setObjectName(QString::fromLatin1(prefix) + n);
            grid->addWidget(boxes[static_cast<std::size_t>(i)], i / 8, i % 8);
        }
        all = named(new QPushButton(QStringLiteral("All"), box), allName);
        rev = named(new QPushButton(QStringLiteral("Rev"), box), revName);
        for (QPushButton* b : {all, rev}) b->setAutoDefault(false);
        grid->addWidget(all, 2, 0, 1, 2);
        grid->addWidget(rev, 2, 2, 1, 2);
        // boxes refers to the member array tCh or uCh, which lives as long as the dialog.
        connect(all, &QPushButton::clicked, this, [&boxes] {
            for (QCheckBox* c : boxes)
                if (c->isEnabled()) c->setChecked(true);
        });
        connect(rev, &QPushButton::clicked, this, [&boxes] {
            for (QCheckBox* c : boxes)
                if (c->isEnabled()) c->setChecked(!c->isChecked());
        });
    };

    // Transpose.
    TransTab = named(new QWidget, "TransTab");
    WarTransGrp = named(new QGroupBox(TransTab), "WarTransGrp");
    TransEdit = named(new QLineEdit(QStringLiteral("0"), WarTransGrp), "TransEdit");
    TransEdit->setMaxLength(3);
    TransEdit->setFixedWidth(60);
    TransEdit->installEventFilter(this);
    // An up-down beside the entry: the up arrow raises the value.
    TransUpDn = named(new QScrollBar(Qt::Vertical, WarTransGrp), "TransUpDn");
    // The appearance is inverted so the upper arrow raises the value within ±kMaxTranspose.
    TransUpDn->setRange(-kMaxTranspose, kMaxTranspose);
    TransUpDn->setInvertedAppearance(true);
    TransUpDn->setInvertedControls(false);
    TransUpDn->setFixedHeight(TransEdit->sizeHint().height());
    // The bar rewrites the text. Typing updates the bar in eventFilter, with its signals blocked.
    connect(TransUpDn, &QScrollBar::valueChanged, this, [this](int v) { TransEdit->setText(QString::number(v)); });
    auto* tv = new QHBoxLayout(WarTransGrp);
    tv->addWidget(TransEdit);
    tv->addWidget(TransUpDn);
    tv->addStretch(1);
    ChanTranGrp = named(new QGroupBox(TransTab), "ChanTranGrp");
    channels(ChanTranGrp, tCh, "tCh", tAllBtn, tRevBtn, "tAllBtn", "tRevBtn");
    auto* tr = new QVBoxLayout(TransTab);
    tr->addWidget(WarTransGrp);
    tr->addWidget(ChanTranGrp);

    // Delete.
    UsunTab = named(new QWidget, "UsunTab");
    OpcjeUsGrp = named(new QGroupBox(UsunTab), "OpcjeUsGrp");
    CtrlUsChck = named(new QCheckBox(OpcjeUsGrp), "CtrlUsChck");
    (new QVBoxLayout(OpcjeUsGrp))->addWidget(CtrlUsChck);
    ChanUsunGrp = named(new QGroupBox(UsunTab), "ChanUsunGrp");
    channels(ChanUsunGrp, uCh, "uCh", uAllBtn, uRevBtn, "uAllBtn", "uRevBtn");
    auto* us = new QVBoxLayout(UsunTab);
    us->addWidget(OpcjeUsGrp);
    us->addWidget(ChanUsunGrp);

    // Quantize.
    QuanTab = named(new QWidget, "QuanTab");
    OpcjeQnGrp = named(new QGroupBox(QuanTab), "OpcjeQnGrp");
    SelektorLbl = named(new QLabel(OpcjeQnGrp), "SelektorLbl");
    TolerancjaLbl = named(new QLabel(OpcjeQnGrp), "TolerancjaLbl");
    QuanPBox = named(new TQuanPreview(OpcjeQnGrp), "QuanPBox");
    QuanWindowTrk = named(new QSlider(Qt::Horizontal, OpcjeQnGrp), "QuanWindowTrk");
    QuanWindowTrk->setRange(1, 9);
    QuanWindowTrk->setValue(5);
    LibUpDn = named(new QSpinBox(OpcjeQnGrp), "LibUpDn");
    LibUpDn->setRange(0, 9);
    SiatkaCmb = named(new QComboBox(OpcjeQnGrp), "SiatkaCmb");
    SiatkaCmb->setToolTip(QStringLiteral("Grid note"));
    SiatkaCmb->addItems({QStringLiteral("Quarter"), QStringLiteral("8th note"), QStringLiteral("16th note"),
                         QStringLiteral("8th triples"), QStringLiteral("16th triples")});
    // The grid starts at index 2, the 16th note.
    SiatkaCmb->setCurrentIndex(2);
    connect(QuanWindowTrk, &QSlider::valueChanged, this, [this](int v) {
        QuanPBox->Window = v;
        QuanPBox->update();
    });
    connect(LibUpDn, &QSpinBox::valueChanged, this, [this](int v) {
        QuanPBox->Tolerance = v;
        QuanPBox->update();
    });
    // A drag sets the slider, whose valueChanged redraws the preview.
    connect(QuanPBox, &TQuanPreview::WindowDragged, QuanWindowTrk, &QSlider::setValue);
    auto* qg = new QGridLayout(OpcjeQnGrp);
    qg->addWidget(SelektorLbl, 0, 0);
    qg->addWidget(TolerancjaLbl, 0, 1);
    qg->addWidget(QuanPBox, 1, 0);
    qg->addWidget(LibUpDn, 1, 1, Qt::AlignTop);
    qg->addWidget(QuanWindowTrk, 2, 0);
    qg->addWidget(SiatkaCmb, 3, 0, 1, 2);
    (new QVBoxLayout(QuanTab))->addWidget(OpcjeQnGrp);

    // Tab order 0..4 matches the DataEnterPage values used by showEvent and OkBtnClick.
    for (QWidget* page : {KopiowaTab, GTTab, TransTab, UsunTab, QuanTab}) PageControl->addTab(page, QString());

    // Key range.
    LoHiNotePnl = named(new QWidget(this), "LoHiNotePnl");
    NoteFrTh1Grp = named(new QGroupBox(LoHiNotePnl), "NoteFrTh1Grp");
    HiNoteTrk = named(new QSlider(Qt::Horizontal, NoteFrTh1Grp), "HiNoteTrk");
    LoNoteTrk = named(new QSlider(Qt::Horizontal, NoteFrTh1Grp), "LoNoteTrk");
    WysEdt = named(new QLineEdit(NoteFrTh1Grp), "WysEdt");
    NisEdt = named(new QLineEdit(NoteFrTh1Grp), "NisEdt");
    WysLbl = named(new QLabel(NoteFrTh1Grp), "WysLbl");
    NisLbl = named(new QLabel(NoteFrTh1Grp), "NisLbl");
    for (QSlider* s : {HiNoteTrk, LoNoteTrk}) s->setRange(0, 127);
    for (QLineEdit* e : {WysEdt, NisEdt}) {
        e->setMaxLength(4);
        e->setFixedWidth(50);
        // Only digits and dots can be typed; text that is no number is handled by the textEdited
        // slots below.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    }
    for (QLabel* l : {WysLbl, NisLbl}) l->setMinimumWidth(50);
    HiNoteTrk->setValue(127);
    LoNoteTrk->setValue(0);
    connect(HiNoteTrk, &QSlider::valueChanged, this, [this] { KeysChanged(true); });
    connect(LoNoteTrk, &QSlider::valueChanged, this, [this] { KeysChanged(false); });
    // A typed key moves its track bar; what is not a number counts as the end.
    connect(WysEdt, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        HiNoteTrk->setValue(ok ? v : 127);
    });
    connect(NisEdt, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        LoNoteTrk->setValue(ok ? v : 0);
    });
    auto* kg = new QGridLayout(NoteFrTh1Grp);
    kg->addWidget(HiNoteTrk, 0, 0);
    kg->addWidget(WysEdt, 0, 1);
    kg->addWidget(WysLbl, 0, 2);
    kg->addWidget(LoNoteTrk, 1, 0);
    kg->addWidget(NisEdt, 1, 1);
    kg->addWidget(NisLbl, 1, 2);
    (new QVBoxLayout(LoHiNotePnl))->addWidget(NoteFrTh1Grp);
    // Fills both labels and entries for the starting values 127 and 0.
    KeysChanged(true);
    KeysChanged(false);

    OkBtn = named(new QPushButton(this), "OkBtn");
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TGetDaneDlg::OkBtnClick);
    AnulujBtn = named(new QPushButton(this), "AnulujBtn");
    connect(AnulujBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(AnulujBtn);

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl);
    main->addWidget(LoHiNotePnl);
    main->addLayout(buttons);
    // A fixed size lets the dialog fit its contents whichever tab is shown.
    main->setSizeConstraint(QLayout::SetFixedSize);
    LoadTexts();
}

void TGetDaneDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    setWindowTitle(Tx(lb, 600));
    // Text ids of the tabs, in page order.
    const std::array<int, 5> tabs = {601, 602, 603, 607, 569};
    for (int i = 0; i < 5; ++i) PageControl->setTabText(i, Tx(lb, tabs[static_cast<std::size_t>(i)]));
    ChanCelGrp->setTitle(Tx(lb, 606));
    TaktCelGrp->setTitle(Tx(lb, 605));
    OpcjeGrp->setTitle(Tx(lb, 604));
    CtrlChck->setText(Tx(lb, 608));
    WarGTGrp->setTitle(Tx(lb, 611));
    AbsChck->setText(Tx(lb, 612));
    GTFromThruGrp->setTitle(Tx(lb, 610));
    WarTransGrp->setTitle(Tx(lb, 613));
    ChanTranGrp->setTitle(Tx(lb, 960));
    OpcjeUsGrp->setTitle(Tx(lb, 604));
    CtrlUsChck->setText(Tx(lb, 608));
    ChanUsunGrp->setTitle(Tx(lb, 960));
    OpcjeQnGrp->setTitle(Tx(lb, 604));
    SelektorLbl->setText(Tx(lb, 558));
    TolerancjaLbl->setText(Tx(lb, 559));
    NoteFrTh1Grp->setTitle(Tx(lb, 609));
    OkBtn->setText(Tx(lb, 441));
    AnulujBtn->setText(Tx(lb, 413));
}

int TGetDaneDlg::Ppqn() const {
    // 0 when no song is loaded; the gate-note buttons and the grid size are computed from this.
    return Doc->Song ? Doc->Song->Ppqn : 0;
}

TKeyRange TGetDaneDlg::Keys() const {
    // The high key comes first, then the low key.
    return {HiNoteTrk->value(), LoNoteTrk->value()};
}

void TGetDaneDlg::KeysChanged(bool high) {
    QSlider* moved = high ? HiNoteTrk : LoNoteTrk;
    // The other end follows, so low never passes high.
    if (high && HiNoteTrk->value() < LoNoteTrk->value()) LoNoteTrk->setValue(HiNoteTrk->value());
    if (!high && LoNoteTrk->value() > HiNoteTrk->value()) HiNoteTrk->setValue(LoNoteTrk->value());
    (high ? WysLbl : NisLbl)->setText(KeyName(moved->value()));
    QLineEdit* edit = high ? WysEdt : NisEdt;
    // The entry is left alone while the user is typing the value it already shows, so typing is
    // not disturbed. Otherwise, e.g. for "1.5", which reads as no number, the entry is reset to
    // the slider's value.
    if (!edit->hasFocus() || edit->text().toInt() != moved->value()) edit->setText(QString::number(moved->value()));
}

void TGetDaneDlg::GateLimitsChanged(bool longer) {
    if (longer && LongTrk->value() < ShortTrk->value()) ShortTrk->setValue(LongTrk->value());
    if (!longer && ShortTrk->value() > LongTrk->value()) LongTrk->setValue(ShortTrk->value());
    // LongTrk reaches 10 above ShortTrk's maximum. Any value past that means no upper limit, shown
    // as "thru max" and stored as INT32_MAX by OkBtnClick.
    LongLbl->setText(LongTrk->value() > ShortTrk->maximum() ? QStringLiteral("thru max")
                                                            : QString::number(LongTrk->value()));
    ShortLbl->setText(QString::number(ShortTrk->value()));
}

void TGetDaneDlg::showEvent(QShowEvent* event) {
    // A show from code, such as exec(), resets the page; a window-system show does not.
    if (!event->spontaneous()) {
        ChannelFlags.fill(false);
        for (QCheckBox* c : tCh) c->setEnabled(true);
        for (QCheckBox* c : uCh) c->setEnabled(true);
        // Only the requested page's tab stays visible.
        for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabVisible(i, i == DataEnterPage);
        PageControl->setCurrentIndex(std::clamp(DataEnterPage, 0, 4));
        const int told = std::clamp(ToldChannel, 0, 15);
        switch (DataEnterPage) {
            case 0:
                CtrlChck->setChecked(true);
                break;
            case 1: {
                WarGTEdit->setText(QStringLiteral("0"));
                AbsChck->setChecked(false);
                // The ceiling is 40 quarter notes in ticks, at least 1: Ppqn 480 gives 19200 for
                // ShortTrk and 19210 for LongTrk.
                const int top = std::max(1, 40 * Ppqn());
                ShortTrk->setRange(1, top);
                LongTrk->setRange(1, top + 10);
                ShortTrk->setValue(1);
                LongTrk->setValue(LongTrk->maximum());
                // Called directly, because the setValue calls above may change nothing and then
                // emit no signal.
                GateLimitsChanged(true);
                break;
            }
            case 2:
            case 3: {
                auto& boxes = DataEnterPage == 2 ? tCh : uCh;
                if (DataEnterPage == 2) TransUpDn->setValue(0), TransEdit->setText(QStringLiteral("0"));
                if (DataEnterPage == 3) CtrlUsChck->setChecked(true);
                // ChannelFlags was cleared above, so the told channel starts as the only checked
                // box, and its box is locked.
                ChannelFlags[static_cast<std::size_t>(told)] = true;
                boxes[static_cast<std::size_t>(told)]->setEnabled(false);
                for (int i = 0; i < 16; ++i)
                    boxes[static_cast<std::size_t>(i)]->setChecked(ChannelFlags[static_cast<std::size_t>(i)]);
                break;
            }
            default:
                break;
        }
    }
    QDialog::showEvent(event);
}

bool TGetDaneDlg::CheckValue(QLineEdit* edit, int lo, int hi, int& value) {
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    // Text that is no number counts as 0 and is then range-checked; an empty gate entry is refused
    // when 0 is outside the range.
    value = ok ? v : 0;
    if (value >= lo && value <= hi) return true;
    Info(this, Doc->LanguageBase,
         Fmt(Tx(Doc->LanguageBase, kOutsideRange), {edit->text().toStdString(), int64_t{lo}, int64_t{hi}}));
    // Focus goes back to the entry so the user can correct it.
    edit->setFocus();
    return false;
}

void TGetDaneDlg::OkBtnClick() {
    // A typed key above 127 is refused, not cut down.
    for (QLineEdit* e : {WysEdt, NisEdt}) {
        bool ok = false;
        const int v = e->text().toInt(&ok);
        int dummy = 0;
        // Only values above 127 are checked, and CheckValue refuses them with its message.
        if (ok && v > 127 && !CheckValue(e, 0, 127, dummy)) return;
    }
    switch (DataEnterPage) {
        case 0: {
            if (CelTaktMsk->displayText().contains(QLatin1Char('_'))) CelTaktMsk->setText(kFirstBeat);
            const TBarBeat b = ParseBarBeat(CelTaktMsk->text().toStdString());
            // A bar or beat below 1, e.g. "000-01", is refused.
            if (b.bar < 1 || b.beat < 1) {
                Info(this, Doc->LanguageBase, Fmt(Tx(Doc->LanguageBase, kNoPosition), CelTaktMsk->text()));
                return;
            }
            break;
        }
        case 1: {
            int v = 0;
            if (!LegatoChck->isChecked() &&
                !CheckValue(WarGTEdit, AbsChck->isChecked() ? 1 : kMinGateValue, kMaxGateValue, v))
                return;
            GateValue = v;
            // Example: LongTrk at 19210 with ShortTrk's maximum 19200 gives INT32_MAX.
            LongestGate = LongTrk->value() > ShortTrk->maximum() ? INT32_MAX : LongTrk->value();
            break;
        }
        case 2: {
            int v = 0;
            if (!CheckValue(TransEdit, -kMaxTranspose, kMaxTranspose, v)) return;
            // AskTranspose reads TransUpDn, so it takes the checked value.
            TransUpDn->setValue(v);
            for (int i = 0; i < 16; ++i)
                ChannelFlags[static_cast<std::size_t>(i)] = tCh[static_cast<std::size_t>(i)]->isChecked();
            break;
        }
        case 3:
            for (int i = 0; i < 16; ++i)
                ChannelFlags[static_cast<std::size_t>(i)] = uCh[static_cast<std::size_t>(i)]->isChecked();
            break;
        case 4:
            GridTicks = QuantizeGridTicks(Ppqn(), SiatkaCmb->currentIndex());
            // A grid under one tick, e.g. with Ppqn 0, is refused.
            if (GridTicks < 1) {
                Info(this, Doc->LanguageBase,
                     Fmt(Tx(Doc->LanguageBase, kOutsideRange), {std::string("0"), int64_t{1}, int64_t{INT32_MAX}}));
                return;
            }
            break;
        default:
            // An unknown page never accepts.
            return;
    }
    accept();
}

std::optional<TCopyParams> TGetDaneDlg::AskCopy(int channel, const QString& targetBar) {
    DataEnterPage = 0;
    CelChanCmb->setCurrentIndex(std::clamp(channel, 0, 15));
    CelTaktMsk->setText(targetBar);
    if (exec() != QDialog::Accepted) return std::nullopt;
    TCopyParams p;
    p.keys = Keys();
    p.joinControllers = CtrlChck->isChecked();
    p.targetChannel = CelChanCmb->currentIndex();
    // The tick comes from the mask text after OkBtnClick made it a valid position.
    p.targetTick = BarBeatTextTick(*Doc->Song, CelTaktMsk->text().toStdString());
    return p;
}

std::optional<TGateTimeParams> TGetDaneDlg::AskGateTime() {
    DataEnterPage = 1;
    if (exec() != QDialog::Accepted) return std::nullopt;
    TGateTimeParams p;
    p.keys = Keys();
    p.legato = LegatoChck->isChecked();
    p.absolute = AbsChck->isChecked();
    p.value = GateValue;
    p.shortest = ShortTrk->value();
    p.longest = LongestGate;
    return p;
}

std::optional<TTransposeParams> TGetDaneDlg::AskTranspose(int channel) {
    DataEnterPage = 2;
    ToldChannel = channel;
    if (exec() != QDialog::Accepted) return std::nullopt;
    // ChannelFlags holds the checked boxes saved by OkBtnClick.
    return TTransposeParams{Keys(), TransUpDn->value(), ChannelFlags};
}

std::optional<TDeleteParams> TGetDaneDlg::AskDelete(int channel) {
    DataEnterPage = 3;
    ToldChannel = channel;
    if (exec() != QDialog::Accepted) return std::nullopt;
    return TDeleteParams{Keys(), CtrlUsChck->isChecked(), ChannelFlags};
}

std::optional<TQuantizeParams> TGetDaneDlg::AskQuantize() {
    DataEnterPage = 4;
    if (exec() != QDialog::Accepted) return std::nullopt;
    return TQuantizeParams{Keys(), LibUpDn->value(), QuanWindowTrk->value(), GridTicks};
}

bool TGetDaneDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == CelTaktMsk) {
        // Backspace and Delete only move the cursor: the entry keeps its digits.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            // Backspace becomes Left and Delete becomes Right, with the same modifiers.
            QKeyEvent move(QEvent::KeyPress, key->key() == Qt::Key_Backspace ? Qt::Key_Left : Qt::Key_Right,
                           key->modifiers());
            QCoreApplication::sendEvent(CelTaktMsk, &move);
            return true;
        }
    } else if (watched == WarGTEdit || watched == TransEdit) {
        // Typed key by key: Backspace leaves 0, "-" turns the sign, a digit
        // replaces a lone 0 or is added; nothing else is taken.
        auto* edit = static_cast<QLineEdit*>(watched);
        const QString t = edit->text();
        QString next = t;
        if (key->key() == Qt::Key_Backspace) {
            next = QStringLiteral("0");
        } else if (key->text() == QStringLiteral("-")) {
            next = t.startsWith(QLatin1Char('-')) ? t.mid(1) : QStringLiteral("-") + t;
            if (next == QStringLiteral("-0")) next = QStringLiteral("0");
        } else if (key->text().size() == 1 && key->text()[0].isDigit()) {
            // Examples: "0" then 5 gives "5"; "-0" then 5 gives "-5"; "12" then 3 gives "123".
            next = (t == QStringLiteral("0"))
                       ? key->text()
                       : (t == QStringLiteral("-0") ? QStringLiteral("-") + key->text() : t + key->text());
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab ||
                   key->key() == Qt::Key_Escape) {
            // Return, Enter, Tab and Escape go on unchanged to the dialog. Other keys, such as
            // letters or arrows, leave next equal to the text and are swallowed below.
            return QDialog::eventFilter(watched, event);
        }
        // A result longer than maxLength is dropped: TransEdit holds 3, so "-12" then 3 is
        // refused.
        if (next.size() <= edit->maxLength()) edit->setText(next);
        if (edit == TransEdit) {
            bool ok = false;
            const int v = next.toInt(&ok);
            if (ok && v >= -kMaxTranspose && v <= kMaxTranspose) {
                // The blocker keeps the bar's valueChanged from rewriting the text just set.
                const QSignalBlocker block(TransUpDn);
                TransUpDn->setValue(v);
            }
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace sonaro::ui
