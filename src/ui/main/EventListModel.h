// The event list grid's model: a view over the main window's row index that
// reads the song on every paint, so the grid never holds a copy of an event.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "EventListRows.h"

namespace sonaro::ui {

class TSongDocument;

class TEventListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TEventListModel(TSongDocument* document, const TEventListRows* rows, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The row index was rebuilt.
    void Reset();

private:
    TSongDocument* doc_;
    const TEventListRows* rows_;
};

// Paints a cell as the list always looked: the text 2 pixels in from the
// corner, lime green on the selected row.
class TEventListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TEventListDelegate(TSongDocument* document, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TSongDocument* doc_;
};

}  // namespace sonaro::ui
