/*
 * Edits one text meta event. showEvent reads the event at Index into bytes_ and the text shown,
 * fills the edit box and the kind buttons, and disables the controls when Index names no text
 * event. OkBtnClick re-encodes the text into the song's code page only when it was changed, then
 * writes kind and bytes through Doc->Edit and accepts. The constructor builds the controls and
 * ends with LoadTexts, so the captions are set before the first showing.
 */
#include "EditTekstFrm.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <limits>

#include "EventDialogControls.h"
#include "MetaEdits.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TEditTekstDlg::TEditTekstDlg(TSongDocument* doc, QWidget* parent) : TEventDialog(doc, "EditTekstDlg", parent) {
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    // A long copyright or marker must not be cut to the box's default length.
    Edit->setMaxLength(std::numeric_limits<int>::max());
    // About 48 average characters wide.
    Edit->setMinimumWidth(Edit->fontMetrics().averageCharWidth() * 48);
    NextBtn = new QPushButton(QString::fromUtf8(kLineBreakMark.data(), kLineBreakMark.size()), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setAutoDefault(false);
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        // The button's own caption, the line-break mark, is appended at the end of the text, not
        // at the cursor.
        Edit->setText(Edit->text() + NextBtn->text());
        Edit->setFocus();
    });

    // The meta event names stay as the event list shows them.
    TekstKind = new TRadioGroupBox(QStringLiteral("TekstKind"), 2, this);
    // Seven items in two columns; an item's index plus one is the meta type written on Apply, so
    // the order must follow meta types 1 to 7.
    TekstKind->SetItems({QStringLiteral("Text"), QStringLiteral("Copyright"), QStringLiteral("Sequence Name"),
                         QStringLiteral("Instrument"), QStringLiteral("Lyric"), QStringLiteral("Marker"),
                         QStringLiteral("Cue Point")});

    auto* buttons = MakeApplyRow();
    // Neither Cancel nor NextBtn becomes the default button when focused.
    AnulujBtn->setAutoDefault(false);
    connect(OkBtn, &QPushButton::clicked, this, &TEditTekstDlg::OkBtnClick);

    auto* text = new QHBoxLayout;
    text->addWidget(Edit, 1);
    text->addWidget(NextBtn);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(12, 12, 12, 12);
    main->setSpacing(10);
    main->addLayout(text);
    main->addWidget(TekstKind);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetMinimumSize);

    LoadTexts();
}

void TEditTekstDlg::LoadTexts() {
    const int base = Doc->LanguageBase;
    LoadCaption(620);
    TekstKind->setTitle(Tx(base, 621));
}

bool TEditTekstDlg::EventValid() const {
    // Bounds are checked before indexing: no loaded song or Index -1 gives false.
    return Doc->SongLoaded() && Index >= 0 && static_cast<std::size_t>(Index) < Doc->Song->Events.size() &&
           IsTextMeta(Doc->Song->Events[static_cast<std::size_t>(Index)]);
}

void TEditTekstDlg::showEvent(QShowEvent* event) {
    // A spontaneous show, such as the window coming back from the window system, skips the refill
    // so that text typed so far survives.
    if (!event->spontaneous()) {
        const bool valid = EventValid();
        bytes_.clear();
        shown_.clear();
        int kind = -1;
        if (valid) {
            const TEventTab& e = Doc->Song->Events[static_cast<std::size_t>(Index)];
            bytes_ = TextMetaBytes(e);
            shown_ = QString::fromStdString(TextForEdit(bytes_, Doc->CodePage));
            // For a code of kMetaText + 4 the kind is 4, the fifth item; -1 on an invalid event
            // clears every button.
            kind = e.Code() - kMetaText;
        }
        Edit->setText(shown_);
        TekstKind->SetItemIndex(kind);
        for (QWidget* w : {static_cast<QWidget*>(Edit), static_cast<QWidget*>(NextBtn),
                           static_cast<QWidget*>(TekstKind), static_cast<QWidget*>(OkBtn)})
            w->setEnabled(valid);
        if (valid) {
            Edit->setFocus();
            // The cursor goes to the end with nothing selected.
            Edit->end(false);
        }
    }
    QDialog::showEvent(event);
}

void TEditTekstDlg::OkBtnClick() {
    // With no kind chosen, the dialog stays open and nothing is written.
    if (!EventValid() || TekstKind->ItemIndex() < 0) return;
    std::string bytes = bytes_;
    // An untouched text keeps its original bytes rather than going through a conversion back and
    // forth.
    if (Edit->text() != shown_) {
        std::string refused;
        // On refusal, `refused` names what the code page cannot hold. The message takes the code
        // page's name from CodePages(), leaving it empty if the page is not listed, and the dialog
        // stays open.
        if (!TextFromEdit(Edit->text().toStdString(), Doc->CodePage, bytes, &refused)) {
            QString page;
            for (const TCodePageInfo& info : CodePages())
                if (info.page == Doc->CodePage) page = QString::fromUtf8(info.name);
            Info(this, Doc->LanguageBase, Fmt(Tx(Doc->LanguageBase, 985), {page.toStdString(), refused}));
            return;
        }
    }
    // For example, "Marker" is item 5, so the type is 6.
    const int type = TekstKind->ItemIndex() + 1;
    const auto index = static_cast<std::size_t>(Index);
    // The write goes through Doc->Edit, with the dialog's caption as the step's name.
    Doc->Edit(StepName(windowTitle()), TEditGuard::StopFirst,
              [&](TGMidi2& song) { SetTextMeta(song.Events[index], type, bytes); });
    accept();
}

}  // namespace sonaro::ui
