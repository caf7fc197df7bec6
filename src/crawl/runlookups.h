#pragma once

#include "crawl/addressset.h"

#include <QString>

class SearchDatabase;

// The addresses a run has queued, the pages it has fetched, the pictures the
// search has saved and the addresses that failed in this run, kept at hand
// for admission, which asks about every link of every page. They are read
// from the search's tables once, when first asked, and kept in step with
// them by the run; forget() makes the next question read them again.
//
// Memory stays bounded however many addresses a site offers: each set holds
// hashes up to AddressSet::Limit, and beyond that a question the set cannot
// answer goes to the database's indexes (the failed set, which has no table
// of its own, then lets the address be tried again).
class RunLookups
{
public:
    explicit RunLookups(SearchDatabase &db) : m_db(db) {}

    bool isQueued(const QString &address);
    bool isVisited(const QString &address);
    // A picture row of the address's web folder and name exists.
    bool isSaved(const QString &address);
    // Fetched in this run and failed: not queued again from the next page
    // that links it.
    bool hasFailed(const QString &address) const;

    void queued(const QString &address);
    void taken(const QString &address);
    void visited(const QString &address);
    void saved(const QString &address);
    void failed(const QString &address);
    void forget();

private:
    void loadQueued();
    void loadVisited();
    void loadSaved();

    SearchDatabase &m_db;
    AddressSet m_queued;
    AddressSet m_visited;
    AddressSet m_saved; // SearchDatabase::savedPictureKeyOf
    AddressSet m_failed;
    bool m_queuedLoaded = false;
    bool m_visitedLoaded = false;
    bool m_savedLoaded = false;
};
