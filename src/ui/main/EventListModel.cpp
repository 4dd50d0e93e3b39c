/*
 * These classes adapt the main window's row index to a Qt table of five columns: the row count and
 * each cell's text are requested from the index whenever the view asks. With no loaded song the
 * grid shows one empty row, and Reset tells the view that everything changed. The delegate paints
 * each cell itself, using the settings' background and font colours, the palette highlight with
 * green text for selected rows, and text cut off with an ellipsis.
 */
#include "EventListModel.h"

#include <QPainter>

#include "Settings.h"
#include "SongDocument.h"

namespace sonaro::ui {

TEventListModel::TEventListModel(TSongDocument* document, const TEventListRows* rows, QObject* parent)
    : QAbstractTableModel(parent), doc_(document), rows_(rows) {}

int TEventListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    if (parent.isValid()) return 0;
    // Without a song the grid keeps one empty row under its header.
    if (!doc_->Song || !doc_->Song->Loaded) return 1;
    return rows_->RowCount();
}

int TEventListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant TEventListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    if (!doc_->Song || !doc_->Song->Loaded) return {};
    return QString::fromStdString(rows_->Cell(index.row(), index.column()));
}

QVariant TEventListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QString::fromStdString(TEventListRows::HeaderText(section, doc_->LanguageBase));
}

void TEventListModel::Reset() {
    beginResetModel();
    endResetModel();
}

TEventListDelegate::TEventListDelegate(TSongDocument* document, QObject* parent)
    : QStyledItemDelegate(parent), doc_(document) {}

void TEventListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QColor background = ColourFromValue(doc_->Settings.KolorTla);
    painter->fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight) : background);
    const QString text = index.data(Qt::DisplayRole).toString();
    // An empty cell gets only its background.
    if (text.isEmpty()) return;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(selected ? QColor(0, 255, 0) : ColourFromValue(doc_->Settings.KolorCzcionki));
    const QRect r = option.rect.adjusted(2, 2, -1, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
    painter->restore();
}

}  // namespace sonaro::ui
