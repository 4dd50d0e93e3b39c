/*
 * Builds the widgets the channel-message editors share and writes their result. The Make functions
 * create widgets with empty texts and return the new box, bar, label or buttons through reference
 * parameters. The Load functions fill in the texts afterwards, so a dialog calls Make in its
 * constructor and Load in its LoadTexts. ApplyChannelMessage is an editor's last step: one edit
 * through the document, then accept or reject.
 */
#include "ChannelBox.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "ChannelEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

QGroupBox* MakeChannelGroup(QWidget* parent, QComboBox*& box, const char* boxName) {
    auto* group = new QGroupBox(parent);
    box = new QComboBox(group);
    box->setObjectName(QString::fromLatin1(boxName));
    // Sixteen items with no text, one for each channel at index 0..15; the box reads empty until
    // LoadChannelGroup names them.
    for (int c = 0; c < 16; ++c) box->addItem(QString());
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(box);
    return group;
}

void LoadChannelGroup(QGroupBox* group, QComboBox* box, int languageBase) {
    const QString channel = Tx(languageBase, 960);
    group->setTitle(channel);
    for (int c = 0; c < box->count(); ++c)
        box->setItemText(c, QStringLiteral("%1 %2").arg(channel).arg(c + 1, 2, 10, QChar('0')));
}

QString NoteLabelText(int key) {
    return QStringLiteral("[%1] %2").arg(key).arg(QString::fromStdString(NoteName(key)));
}

QSlider* MakeValueBar(QWidget* parent, const char* name, int low, int high) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(low, high);
    bar->setMinimumWidth(256);
    return bar;
}

QGroupBox* MakeBarGroup(QWidget* parent, const char* groupName, QSlider*& bar, const char* barName, QLabel*& label,
                        const char* labelName, const QString& widest) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(groupName));
    bar = MakeValueBar(group, barName, 0, 127);
    label = MakeValueLabel(group, labelName, widest);
    auto* row = new QHBoxLayout(group);
    // The bar takes the stretch, so a wider group lengthens the bar and the label keeps its
    // minimum width.
    row->addWidget(bar, 1);
    row->addWidget(label);
    return group;
}

void LayOutChannelDialog(QDialog* dialog, const std::vector<QWidget*>& top, QGroupBox* channel, QBoxLayout* buttons) {
    auto* main = new QVBoxLayout(dialog);
    for (QWidget* w : top) main->addWidget(w);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(channel);
    // The stretch keeps the channel group at its natural width on the left instead of filling the
    // row.
    channelRow->addStretch(1);
    main->addLayout(channelRow);
    main->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint: it follows the texts, and the user
    // cannot resize it.
    main->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& widest) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Four pixels beyond the advance of `widest` (for example "000" for values up to 127), so no
    // value of that width is clipped.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 4);
    return label;
}

QBoxLayout* MakeApplyRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(dialog);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    cancel = new QPushButton(dialog);
    cancel->setObjectName(QStringLiteral("AnulujBtn"));
    // qobject_cast yields null for a widget that is not a QDialog; Cancel then stays unconnected.
    if (auto* d = qobject_cast<QDialog*>(dialog)) QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void LoadApplyRow(QPushButton* ok, QPushButton* cancel, int languageBase) {
    ok->setText(Tx(languageBase, 412));
    cancel->setText(Tx(languageBase, 413));
}

void ApplyChannelMessage(QDialog* dialog, TSongDocument* doc, int index, int32_t status, int channel,
                         const std::vector<int>& data) {
    // Stays false unless the write inside the edit runs and succeeds; the lambda captures it by
    // reference.
    bool written = false;
    doc->Edit(StepName(dialog->windowTitle()), TEditGuard::StopFirst,
              [&](TGMidi2& song) { written = WriteChannelMessage(song, index, status, channel, data); });
    // A failed write means no message of that status is at index any more: the user is told, and
    // the dialog closes as rejected.
    if (!written) {
        Info(dialog, doc->LanguageBase, Tx(doc->LanguageBase, 802));
        dialog->reject();
        return;
    }
    dialog->accept();
}

}  // namespace sonaro::ui
