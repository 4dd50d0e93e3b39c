/*
 * The shared base sets the object name and modality in its constructor. Its two helpers pass this
 * dialog's OkBtn and AnulujBtn to UiCommon's row and caption functions.
 */
#include "EventDialog.h"

#include <QBoxLayout>
#include <QPushButton>

#include "ChannelBox.h"
#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

TEventDialog::TEventDialog(TSongDocument* doc, const char* name, QWidget* parent) : QDialog(parent), Doc(doc) {
    setObjectName(QString::fromLatin1(name));
    setModal(true);
}

QBoxLayout* TEventDialog::MakeApplyRow() {
    return ui::MakeApplyRow(this, OkBtn, AnulujBtn);
}

void TEventDialog::LoadCaption(int captionId) {
    const int lb = Doc->LanguageBase;
    setWindowTitle(Tx(lb, captionId));
    LoadApplyRow(OkBtn, AnulujBtn, lb);
}

}  // namespace sonaro::ui
