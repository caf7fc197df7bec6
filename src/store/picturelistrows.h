#pragma once

#include "platform/tinytable.h"
#include "store/pictureorder.h"
#include "store/picturerow.h"

#include <QList>

class TinyDatabase;

// The picture rows as the picture list reads them: by their position in one
// of the list's orders, a page at a time. Each call opens cursors of its own,
// so the search's own cursors stay where a run left them.
class PictureListRows
{
public:
    explicit PictureListRows(TinyDatabase &db);

    // `count` rows from the 0-based position `from` of that order.
    QList<PictureRow> rows(const PictureOrder &order, int from, int count);
    bool setTicked(const PictureOrder &order, int position, bool ticked);
    // Deletes the picture row at the position and its link row, which sits
    // at the picture row's place in saving order, in one transaction.
    bool removeAt(const PictureOrder &order, int position);

private:
    bool open(TinyTable &rows, const PictureOrder &order);
    TinyDatabase &m_db;
};
