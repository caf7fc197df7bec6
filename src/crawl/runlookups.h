#pragma once

#include <QSet>
#include <QString>

class SearchDatabase;

// The addresses a run has queued, the pages it has fetched and the pictures
// the search has saved, kept at hand
// for admission, which asks about every link of every page. They are read
// from the search's tables once, when first asked, and kept in step with
// them by the run; forget() makes the next question read them again.
class RunLookups
{
public:
    explicit RunLookups(SearchDatabase &db) : m_db(db) {}

    bool isQueued(const QString &address);
    bool isVisited(const QString &address);
    // A picture row of the address's web folder and name exists.
    bool isSaved(const QString &address);

    void queued(const QString &address);
    void taken(const QString &address);
    void visited(const QString &address);
    void saved(const QString &address);
    void forget();

private:
    void loadQueued();
    void loadVisited();
    void loadSaved();

    SearchDatabase &m_db;
    QSet<QString> m_queued;
    QSet<QString> m_visited;
    QSet<QString> m_saved; // SearchDatabase::savedPictureKeyOf
    bool m_queuedLoaded = false;
    bool m_visitedLoaded = false;
    bool m_savedLoaded = false;
};
