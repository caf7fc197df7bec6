/*
 * Passes each picture-list request to SearchDatabase together with the current PictureOrder, so
 * the list's positions are read, ticked and removed in that order. pageCount is static and needs
 * no database.
 */
#include "views/picturepages.h"

#include <algorithm>

int PicturePages::pageCount(int rows, int pageSize)
{
    if (rows <= 0)
        return 1;
    // 250 rows with pageSize 100 give 249 / 100 + 1 = 3, and a pageSize below 1 counts as 1.
    return (rows - 1) / std::max(1, pageSize) + 1;
}

void PicturePages::setOrder(int column, bool descending)
{
    m_order = PictureOrder::of(column, descending);
}

int PicturePages::count()
{
    // The search may have been reopened or renamed since the last call.
    return m_db.isOpen() ? m_db.pictureCount() : 0;
}

QList<PictureRow> PicturePages::rows(int from, int count)
{
    return m_db.pictureRows(m_order, from, count);
}

bool PicturePages::setChecked(int position, bool ticked)
{
    return m_db.setTicked(m_order, position, ticked);
}

bool PicturePages::setCheckedAll(bool ticked, const QString *webDirectory)
{
    return m_db.setTicks([&](const PictureRow &row) -> std::optional<bool> {
        // nullopt leaves a row of another folder untouched; a null webDirectory ticks every row.
        if (webDirectory && row.WebDirectory != *webDirectory)
            return std::nullopt;
        return ticked;
    });
}

bool PicturePages::remove(int position)
{
    return m_db.removePictureAt(m_order, position);
}
