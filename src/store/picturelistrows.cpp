/*
 * Reads and changes the rows of T_Listview1 by their position in a PictureOrder, where a
 * descending order is the ascending one read backwards. removeAt deletes a picture row together
 * with the T_Listbox2 row that holds the same place in saving order.
 */
#include "store/picturelistrows.h"

#include "platform/tinydatabase.h"

#include <algorithm>

PictureListRows::PictureListRows(TinyDatabase &db) : m_db(db) {}

bool PictureListRows::open(TinyTable &rows, const PictureOrder &order)
{
    rows.setDatabase(&m_db);
    return rows.open(QStringLiteral("T_Listview1"), order.field());
}

namespace {

// The cursor on the row at the position of the order.
bool seek(TinyTable &rows, const PictureOrder &order, int position)
{
    // The descending order is the ascending one read backwards.
    if (order.descending)
        position = rows.recordCount() - 1 - position;
    if (position < 0 || !rows.first())
        return false;
    for (int i = 0; i < position; ++i) {
        if (!rows.next())
            return false;
    }
    return true;
}

} // namespace

QList<PictureRow> PictureListRows::rows(const PictureOrder &order, int from, int count)
{
    QList<PictureRow> out;
    TinyTable rows;
    if (count <= 0 || from < 0 || !open(rows, order))
        return out;
    const int n = rows.recordCount();
    // The count is clipped to the rows left: with n 10, from 8 and count 5 it becomes 2, and a
    // from of n or more returns nothing.
    count = std::min(count, n - from);
    if (count <= 0)
        return out;
    // With n 10, from 2 and count 3 descending, start is 5: ascending rows 5, 6, 7 are read and
    // then reversed to 7, 6, 5, which are descending positions 2, 3, 4.
    const int start = order.descending ? n - from - count : from;
    if (!rows.first())
        return out;
    for (int i = 0; i < start; ++i) {
        if (!rows.next())
            return out;
    }
    for (int i = 0; i < count && !rows.eof(); ++i) {
        out << PictureRow::fromTable(rows);
        rows.next();
    }
    if (order.descending)
        std::reverse(out.begin(), out.end());
    return out;
}

bool PictureListRows::setTicked(const PictureOrder &order, int position, bool ticked)
{
    TinyTable rows;
    return open(rows, order) && seek(rows, order, position) &&
           rows.setField(QStringLiteral("Checked"), ticked ? 1 : 0);
}

bool PictureListRows::removeAt(const PictureOrder &order, int position)
{
    TinyTable rows;
    if (!open(rows, order) || !seek(rows, order, position))
        return false;
    // The row is found in the chosen order, and its rowid is then looked up in the unordered table
    // to get its place in saving order.
    const qint64 target = rows.rowId();
    // Its place in saving order is the place of its link row.
    TinyTable saved(&m_db);
    if (!saved.open(QStringLiteral("T_Listview1")))
        return false;
    int place = 0;
    bool found = false;
    for (bool more = saved.first(); more; more = saved.next(), ++place) {
        if (saved.rowId() == target) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    m_db.beginWrite();
    bool ok = saved.deleteCurrent();
    TinyTable links(&m_db);
    bool onLink = links.open(QStringLiteral("T_Listbox2")) && links.first();
    // The link row is taken to be the one at the same place in T_Listbox2.
    for (int i = 0; i < place && onLink; ++i)
        onLink = links.next();
    if (ok && onLink)
        ok = links.deleteCurrent();
    // The commit runs whatever the deletions gave; a failed commit or a failed deletion makes the
    // result false.
    return m_db.commit() && ok;
}
