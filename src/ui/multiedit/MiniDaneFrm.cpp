/*
 * Collects one value for a tool on one of three tab pages: a bar-beat target, a shift in ticks
 * stepped by note lengths, or a lyric formatting mode. Each Ask method sets MiniPage and Ppqn,
 * prepares its own entry and runs exec(). The non-spontaneous show then shows only the tab for
 * MiniPage, resets the spin box range from Ppqn and puts focus on that page's entry. Every close
 * goes through done(), which settles the bar entry, and the event filter limits what can be typed
 * into the bar entry and the shift box.
 */
#include "MiniDaneFrm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The bar entry's starting text and its fallback; it fills every position of the mask, so
// ValidateTakt leaves it as it is.
const QString kFirstBeat = QStringLiteral("001-01");

}  // namespace

TMiniDaneDlg::TMiniDaneDlg(int languageBase, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MiniDaneDlg"));
    setWindowTitle(Tx(languageBase, 600));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Target bar: three digits of bar, two of beat, nothing else can be typed.
    TaktTab = new QWidget;
    TaktTab->setObjectName(QStringLiteral("TaktTab"));
    CelTaktMsk = new QLineEdit(TaktTab);
    CelTaktMsk->setObjectName(QStringLiteral("CelTaktMsk"));
    // Each 9 requires a digit and '_' is the blank shown in displayText. ValidateTakt relies on
    // that character to find an entry that is not complete.
    CelTaktMsk->setInputMask(QStringLiteral("999-99;_"));
    CelTaktMsk->setText(kFirstBeat);
    CelTaktMsk->setAlignment(Qt::AlignCenter);
    // Sized to a sample a little longer than the six-digit entry, plus 16 pixels for the frame.
    CelTaktMsk->setFixedWidth(CelTaktMsk->fontMetrics().horizontalAdvance(QStringLiteral("0000-000")) + 16);
    // The filter settles the entry when it loses focus and turns Backspace and Delete into cursor
    // moves.
    CelTaktMsk->installEventFilter(this);
    auto* takt = new QHBoxLayout(TaktTab);
    takt->addStretch(1);
    takt->addWidget(CelTaktMsk);
    takt->addStretch(1);

    // Shift: the value, and steps of one note length down or up.
    ShiftTab = new QWidget;
    ShiftTab->setObjectName(QStringLiteral("ShiftTab"));
    UpDn = new QSpinBox(ShiftTab);
    UpDn->setObjectName(QStringLiteral("UpDn"));
    // This uses the default Ppqn of 96, so ±960. showEvent sets the range again from the Ppqn a
    // caller passes in.
    UpDn->setRange(-10 * Ppqn, 10 * Ppqn);
    UpDn->setAlignment(Qt::AlignRight);
    UpDn->setMinimumWidth(80);
    // The spin box's own text field, reached with findChild. Both it and the box are filtered,
    // because a key can arrive at either one.
    ValueEdit = UpDn->findChild<QLineEdit*>();
    ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    UpDn->installEventFilter(this);
    ValueEdit->installEventFilter(this);
    MinusBtn = new QPushButton(QStringLiteral("-"), ShiftTab);
    MinusBtn->setObjectName(QStringLiteral("MinusBtn"));
    PlusBtn = new QPushButton(QStringLiteral("+"), ShiftTab);
    PlusBtn->setObjectName(QStringLiteral("PlusBtn"));
    for (QPushButton* b : {MinusBtn, PlusBtn}) {
        b->setAutoDefault(false);
        b->setFixedWidth(36);
    }
    // NoteStep gives the step, and setValue clamps it to the range. With Ppqn 96 and the value at
    // 900, a quarter-note Plus gives 996, which clamps to 960.
    connect(MinusBtn, &QPushButton::clicked, this, [this] { UpDn->setValue(UpDn->value() - NoteStep()); });
    connect(PlusBtn, &QPushButton::clicked, this, [this] { UpDn->setValue(UpDn->value() + NoteStep()); });

    notes_ = new QButtonGroup(this);
    notes_->setExclusive(true);
    auto note = [this](const char* name, const char* caption) {
        auto* b = new QToolButton(ShiftTab);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        b->setCheckable(true);
        b->setMinimumWidth(40);
        notes_->addButton(b);
        return b;
    };
    TrzyDwaBtn = note("TrzyDwaBtn", "1/32");
    SzesnBtn = note("SzesnBtn", "1/16");
    OsiemBtn = note("OsiemBtn", "1/8");
    CwiercBtn = note("CwiercBtn", "1/4");
    PolBtn = note("PolBtn", "1/2");
    CalaBtn = note("CalaBtn", "1/1");
    // The quarter note is down at first. No later step resets the choice, so it carries over
    // between uses.
    CwiercBtn->setChecked(true);

    auto* value = new QHBoxLayout;
    value->addStretch(1);
    value->addWidget(MinusBtn);
    value->addWidget(UpDn);
    value->addWidget(PlusBtn);
    value->addStretch(1);
    auto* lengths = new QHBoxLayout;
    lengths->setSpacing(2);
    for (QToolButton* b : {TrzyDwaBtn, SzesnBtn, OsiemBtn, CwiercBtn, PolBtn, CalaBtn}) lengths->addWidget(b);
    auto* shift = new QVBoxLayout(ShiftTab);
    shift->addLayout(value);
    shift->addLayout(lengths);

    // Lyric formatting: the mode of the formatting run.
    FormLyricTab = new QWidget;
    FormLyricTab->setObjectName(QStringLiteral("FormLyricTab"));
    TrybLyricCmb = new QComboBox(FormLyricTab);
    TrybLyricCmb->setObjectName(QStringLiteral("TrybLyricCmb"));
    // Three modes; AskLyricFormat returns the chosen row as 0..2.
    for (int id : {594, 595, 596}) TrybLyricCmb->addItem(Tx(languageBase, id));
    TrybLyricCmb->setCurrentIndex(0);
    auto* lyric = new QVBoxLayout(FormLyricTab);
    lyric->addWidget(TrybLyricCmb);
    lyric->addStretch(1);

    // The tab order must match MiniPage - 1: the target bar is index 0, the shift is 1 and the
    // lyric mode is 2.
    PageControl->addTab(TaktTab, Tx(languageBase, 605));
    PageControl->addTab(ShiftTab, Tx(languageBase, 614));
    PageControl->addTab(FormLyricTab, Tx(languageBase, 593));

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // As the default button, OK takes Enter from the entries.
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    AnulujBtn = new QPushButton(Tx(languageBase, 413), this);
    AnulujBtn->setObjectName(QStringLiteral("AnulujBtn"));
    connect(AnulujBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(AnulujBtn);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(10);
    main->addWidget(PageControl);
    main->addLayout(buttons);
    // The dialog's size follows its layout, so it fits whichever single page is showing.
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void TMiniDaneDlg::showEvent(QShowEvent* event) {
    // Spontaneous shows, such as the window system restoring the dialog, skip this. Only the show
    // started by exec() sets up the page again.
    if (!event->spontaneous()) {
        // The range follows the caller's Ppqn: 480 gives ±4800.
        UpDn->setRange(-10 * Ppqn, 10 * Ppqn);
        // Only the page asked for shows; an unknown page shows none.
        for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabVisible(i, i == MiniPage - 1);
        // With MiniPage 2, only tab 1 stays visible and becomes current. With MiniPage 0 or 4,
        // every tab is hidden, the tab widget disappears and only OK and Cancel remain.
        const bool known = MiniPage >= 1 && MiniPage <= PageControl->count();
        if (known) PageControl->setCurrentIndex(MiniPage - 1);
        PageControl->setVisible(known);
        // The value of the page takes the keys at once.
        if (MiniPage == 1) CelTaktMsk->setFocus();
        if (MiniPage == 2) UpDn->setFocus();
        if (MiniPage == 3) TrybLyricCmb->setFocus();
    }
    // The base handler runs after the page is set up.
    QDialog::showEvent(event);
}

std::optional<QString> TMiniDaneDlg::AskTargetBar(int ppqn, const QString& preset) {
    MiniPage = 1;
    Ppqn = ppqn;
    // A non-empty preset replaces the entry and is settled at once, so a preset with blanks
    // becomes 001-01. An empty preset keeps the text from the last use.
    if (!preset.isEmpty()) {
        CelTaktMsk->setText(preset);
        ValidateTakt();
    }
    // done() has already settled the entry by now, so an accepted result never contains a blank.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return CelTaktMsk->text();
}

std::optional<int> TMiniDaneDlg::AskShift(int ppqn) {
    MiniPage = 2;
    Ppqn = ppqn;
    // Only the shift starts from zero each time; the bar entry and the lyric mode keep their last
    // values.
    UpDn->setValue(0);
    if (exec() != QDialog::Accepted) return std::nullopt;
    return UpDn->value();
}

std::optional<int> TMiniDaneDlg::AskLyricFormat(int ppqn) {
    MiniPage = 3;
    Ppqn = ppqn;
    if (exec() != QDialog::Accepted) return std::nullopt;
    return TrybLyricCmb->currentIndex();
}

// Accept and reject both end here, and so does Escape through reject. The bar entry is settled
// whichever page was showing.
void TMiniDaneDlg::done(int result) {
    ValidateTakt();
    QDialog::done(result);
}

int TMiniDaneDlg::NoteStep() const {
    // With Ppqn 96: 1/32 is 12, 1/16 is 24, 1/8 is 48, 1/4 is 96, 1/2 is 192 and 1/1 is 384 ticks.
    // The divisions truncate, so Ppqn 100 gives a 1/32 step of 12.
    if (TrzyDwaBtn->isChecked()) return Ppqn / 8;
    if (SzesnBtn->isChecked()) return Ppqn / 4;
    if (OsiemBtn->isChecked()) return Ppqn / 2;
    if (CwiercBtn->isChecked()) return Ppqn;
    if (PolBtn->isChecked()) return 2 * Ppqn;
    if (CalaBtn->isChecked()) return 4 * Ppqn;
    return 0;
}

void TMiniDaneDlg::ValidateTakt() {
    // One blank anywhere resets the whole entry, not just the blank position.
    if (CelTaktMsk->displayText().contains(QLatin1Char('_'))) CelTaktMsk->setText(kFirstBeat);
}

bool TMiniDaneDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CelTaktMsk) {
        if (event->type() == QEvent::FocusOut) ValidateTakt();
        if (event->type() == QEvent::KeyPress) {
            // Backspace and Delete only move the cursor: the entry never
            // loses a digit to them.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
                // The replacement key is sent to the same entry and passes through this filter as
                // Left or Right, which the filter lets through, so the call does not loop.
                QKeyEvent move(QEvent::KeyPress, key->key() == Qt::Key_Backspace ? Qt::Key_Left : Qt::Key_Right,
                               key->modifiers());
                QCoreApplication::sendEvent(CelTaktMsk, &move);
                // Returning true drops the original Backspace or Delete.
                return true;
            }
        }
    } else if ((watched == UpDn || watched == ValueEdit) && event->type() == QEvent::KeyPress) {
        // Typed characters: digits and Backspace only. A negative value comes
        // from the buttons and arrows; its sign stays on show.
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Printable non-digits are dropped, including '-' and '+'. Arrows, Backspace, Enter and
        // keys with no text still reach the spin box.
        if (!text.isEmpty() && text[0].isPrint() && (text[0] < u'0' || text[0] > u'9')) return true;
    }
    // Every other event takes its normal course.
    return QDialog::eventFilter(watched, event);
}

}  // namespace sonaro::ui
