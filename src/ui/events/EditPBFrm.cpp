#include "EditPBFrm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ChannelBox.h"
#include "ChannelEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TEditPBDlg::TEditPBDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditPBDlg", parent) {
    PBTrk = MakeValueBar(this, "PBTrk", kPitchBendMin, kPitchBendMax);
    PBTrk->setMinimumWidth(320);
    PBTrk->setPageStep(512);
    PBTrk->setTickPosition(QSlider::TicksBelow);
    PBTrk->setTickInterval(1024);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    UpDn = new QSpinBox(this);
    UpDn->setObjectName(QStringLiteral("UpDn"));
    UpDn->setRange(kPitchBendMin, kPitchBendMax);
    UpDn->setLocale(QLocale::c());  // a plain '-' and no group separators: the typing rules rely on it
    UpDn->setAlignment(Qt::AlignRight);
    UpDn->setContextMenuPolicy(Qt::NoContextMenu);
    WarEdit = UpDn->findChild<QLineEdit*>();
    WarEdit->setObjectName(QStringLiteral("WarEdit"));
    WarEdit->setContextMenuPolicy(Qt::NoContextMenu);
    UpDn->installEventFilter(this);
    WarEdit->installEventFilter(this);
    Label1->setBuddy(UpDn);

    // The bar moves the box and the box the bar; setting the same value again
    // sends nothing, so the two do not chase each other.
    connect(PBTrk, &QSlider::valueChanged, UpDn, &QSpinBox::setValue);
    connect(UpDn, &QSpinBox::valueChanged, PBTrk, &QSlider::setValue);

    auto* buttons = MakeApplyRow();
    connect(OkBtn, &QPushButton::clicked, this, &TEditPBDlg::OkBtnClick);

    auto* valueRow = new QHBoxLayout;
    valueRow->addStretch(1);
    valueRow->addWidget(Label1);
    valueRow->addWidget(UpDn);
    valueRow->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PBTrk);
    main->addLayout(valueRow);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    LoadTexts();
}

void TEditPBDlg::LoadTexts() {
    const int lb = Doc->LanguageBase;
    LoadCaption(590);
    Label1->setText(Tx(lb, 591));
}

void TEditPBDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) ReadEvent();
    QDialog::showEvent(event);
}

void TEditPBDlg::ReadEvent() {
    const bool valid = Doc->SongLoaded() && IsChannelMessageAt(*Doc->Song, Index, kPitchBend);
    for (QWidget* w : {static_cast<QWidget*>(PBTrk), static_cast<QWidget*>(UpDn), static_cast<QWidget*>(OkBtn)})
        w->setEnabled(valid);
    if (!valid) return;
    const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
    PBTrk->setValue(PitchBendValue(e[2], e[3]));
    UpDn->setValue(PBTrk->value());
    WarEdit->setText(QString::number(UpDn->value()));  // also when the value was already there
    UpDn->setFocus();
}

bool TEditPBDlg::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == UpDn || watched == WarEdit) && event->type() == QEvent::KeyPress &&
        WarEditKeyPress(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TEditPBDlg::WarEditKeyPress(QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Backspace:
            UpDn->setValue(0);
            WarEdit->setText(QStringLiteral("0"));
            return true;
        case Qt::Key_Delete:
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;  // the dialog's keys
        default:
            break;
    }
    const QString text = key->text();
    if (text.isEmpty()) return false;  // arrows and the like step or move the cursor
    bool ok = false;
    const qint64 shown = WarEdit->text().toLongLong(&ok);
    const qint64 current = ok ? shown : UpDn->value();
    if (text == QLatin1String("-")) {
        TypeValue(-current);
    } else if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') {
        // A digit goes at the end; a box showing 0 starts afresh.
        const QString typed = (current == 0 ? QString() : QString::number(current)) + text;
        TypeValue(typed.toLongLong());
    }
    return true;  // every other character is ignored
}

void TEditPBDlg::TypeValue(qint64 value) {
    if (value < kPitchBendMin || value > kPitchBendMax) {
        RefuseValue();
        return;
    }
    UpDn->setValue(static_cast<int>(value));
    WarEdit->setText(QString::number(value));
}

void TEditPBDlg::RefuseValue() {
    Info(this, Doc->LanguageBase,
         Fmt(Tx(Doc->LanguageBase, 801), std::vector<MessageArg>{int64_t{kPitchBendMin}, int64_t{kPitchBendMax}}));
}

void TEditPBDlg::OkBtnClick() {
    if (!OkBtn->isEnabled()) return;
    // Text that the box could not take (left half typed) is not applied as
    // the value the box still holds.
    bool ok = false;
    const int typed = WarEdit->text().trimmed().toInt(&ok);
    if (!ok || typed != UpDn->value()) {
        RefuseValue();
        return;
    }
    const auto [lsb, msb] = PitchBendBytes(UpDn->value());
    ApplyChannelMessage(this, Doc, Index, kPitchBend, -1, {lsb, msb});
}

}  // namespace sonaro::ui
