#pragma once

#include "store/pictureorder.h"
#include "store/searchdatabase.h"

#include <QList>
#include <QString>

// The picture rows of the open search in the order the picture list shows
// them: saving order, or one column's order, ascending or descending.
// Positions are 0-based in that order. The database's own picture rows stay
// in saving order, because the crawl and the big-picture pass pair them
// with the link rows by position.
class PicturePages
{
public:
    static constexpr int SavingOrder = PictureOrder::SavingOrder;
    static constexpr int OrderedColumns = PictureOrder::OrderedColumns;

    explicit PicturePages(SearchDatabase &db) : m_db(db) {}

    // (n - 1) / s + 1, and 1 for an empty search.
    static int pageCount(int rows, int pageSize);

    // The order outlives the search: the next search opens in it too.
    void setOrder(int column, bool descending);
    int orderColumn() const { return m_order.column; }
    bool descending() const { return m_order.descending; }
    QString indexName() const { return m_order.indexName(); }

    int count();
    QList<PictureRow> rows(int from, int count);
    bool setChecked(int position, bool ticked);
    // Every row, or every row of this web folder (exact comparison).
    bool setCheckedAll(bool ticked, const QString *webDirectory = nullptr);
    // Deletes the picture row at the position and its link row, in one transaction.
    bool remove(int position);

private:
    SearchDatabase &m_db;
    PictureOrder m_order;
};
