/*
 * This dialog asks for a tempo change, between kSongTempoMin and kSongTempoMax, on a spin box with
 * a "faster" label above it and a "slower" label below. Typing is blocked by making the spin box's
 * own line edit read-only, so the value changes only by stepping. Each programmatic showing resets
 * the value to 0 and focuses the spin box. OK accepts, Cancel rejects, and the caller reads Delta
 * afterwards.
 */
#include "SongTempoFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "MetaEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TSongTempoDlg::TSongTempoDlg(TSongDocument* doc, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QStringLiteral("SongTempoDlg"));
    setModal(true);

    FasterLbl = new QLabel(this);
    FasterLbl->setObjectName(QStringLiteral("FasterLbl"));
    FasterLbl->setAlignment(Qt::AlignCenter);
    TempoUpDn = new QSpinBox(this);
    TempoUpDn->setObjectName(QStringLiteral("TempoUpDn"));
    TempoUpDn->setRange(kSongTempoMin, kSongTempoMax);
    TempoUpDn->setAlignment(Qt::AlignRight);
    // findChild returns the line edit that the spin box uses for its text.
    WarEdit = TempoUpDn->findChild<QLineEdit*>();
    WarEdit->setObjectName(QStringLiteral("WarEdit"));
    WarEdit->setReadOnly(true);
    SlowerLbl = new QLabel(this);
    SlowerLbl->setObjectName(QStringLiteral("SlowerLbl"));
    SlowerLbl->setAlignment(Qt::AlignCenter);

    OkBtn = new QPushButton(this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TSongTempoDlg::OkBtnClick);
    AnulujBtn = new QPushButton(this);
    AnulujBtn->setObjectName(QStringLiteral("AnulujBtn"));
    AnulujBtn->setAutoDefault(false);
    connect(AnulujBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* value = new QHBoxLayout;
    value->addStretch(1);
    value->addWidget(TempoUpDn);
    value->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(AnulujBtn);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(6);
    main->addWidget(FasterLbl);
    main->addLayout(value);
    main->addWidget(SlowerLbl);
    main->addSpacing(6);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetMinimumSize);

    LoadTexts();
}

void TSongTempoDlg::LoadTexts() {
    const int base = Doc->LanguageBase;
    setWindowTitle(Tx(base, 705));
    FasterLbl->setText(Tx(base, 706));
    SlowerLbl->setText(Tx(base, 707));
    OkBtn->setText(Tx(base, 412));
    AnulujBtn->setText(Tx(base, 413));
}

int TSongTempoDlg::Delta() const {
    return TempoUpDn->value();
}

void TSongTempoDlg::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example on restore after
    // minimising; they keep the value the user had chosen.
    if (!event->spontaneous()) {
        TempoUpDn->setValue(0);
        TempoUpDn->setFocus();
    }
    QDialog::showEvent(event);
}

void TSongTempoDlg::OkBtnClick() {
    accept();
}

}  // namespace sonaro::ui
