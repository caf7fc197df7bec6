#pragma once

#include <QString>

// An order the picture list shows a search's picture rows in: saving order,
// or one column's order, ascending or descending. The descending order is
// the ascending one (the column, then saving order) read backwards.
struct PictureOrder
{
    static constexpr int SavingOrder = -1;
    // Columns 0 to 5 of the list can order it; "Height" cannot.
    static constexpr int OrderedColumns = 6;

    int column = SavingOrder;
    bool descending = false;

    // A column the list cannot order by means saving order, never descending.
    static PictureOrder of(int column, bool descending);
    bool isSavingOrder() const { return column < 0 || column >= OrderedColumns; }
    // The field of the picture rows the order follows; empty for saving order.
    QString field() const;
    // "Listview1_<field>Index", with "Descend" appended for the second order;
    // empty for saving order.
    QString indexName() const;
};
