#pragma once

#include "store/searchdatabase.h"

#include <QList>
#include <QPair>

// A search's tables as stored, for tests that look at rows the program's own
// operations do not show, or put rows in that no run would.
class SearchTables
{
public:
    explicit SearchTables(SearchDatabase &db) : m_db(db) {}

    TinyDatabase &database() { return m_db.m_db; }
    TinyTable &searchInformation() { return m_db.m_searchInformation; }
    TinyTable &pageQueue() { return m_db.m_pageQueue; }
    TinyTable &pictureQueue() { return m_db.m_pictureQueue; }
    TinyTable &visitedPages() { return m_db.m_visitedPages; }
    TinyTable &linkRows() { return m_db.m_linkRows; }
    TinyTable &pictureRows() { return m_db.m_pictureRows; }
    TinyTable &running() { return m_db.m_running; }
    TinyTable &failed() { return m_db.m_failed; }

private:
    SearchDatabase &m_db;
};

// Every picture row of the search in saving order.
inline QList<PictureRow> picturesOf(SearchDatabase &db)
{
    QList<PictureRow> rows;
    db.forEachPicture([&rows](const PictureRow &row) { rows << row; });
    return rows;
}

// The same, each with the text of its link row.
inline QList<QPair<PictureRow, QString>> picturesWithLinksOf(SearchDatabase &db)
{
    QList<QPair<PictureRow, QString>> rows;
    db.forEachPictureWithLink([&rows](const PictureRow &row, const QString &link) {
        rows.append({row, link});
    });
    return rows;
}
