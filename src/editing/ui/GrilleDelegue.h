#pragma once

#include <QStyledItemDelegate>

// Paints the record grid's rows in their colour: white, yellow for the
// selected row, red for a row marked faulty.
class GrilleDelegue : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
