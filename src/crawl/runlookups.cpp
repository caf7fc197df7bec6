/*
 * Answers admission's questions about an address from in-memory sets, each filled from the
 * search's table at its first question and then kept current by the run's notifications. A set
 * answers Yes, No or Unknown, and only Unknown costs a database query. The notification methods
 * change a set only once it is loaded, because an unloaded set is read whole from its table at the
 * first question anyway. forget() empties all four sets and clears the load flags, so the next
 * question reads each table again, while the failed set, having no table, just starts empty.
 */
#include "crawl/runlookups.h"

#include "store/searchdatabase.h"

bool RunLookups::isQueued(const QString &address)
{
    loadQueued();
    // A No from the set is final here; only Unknown falls through to the database's index.
    const AddressSet::Answer held = m_queued.contains(address);
    return held == AddressSet::Answer::Yes ||
           (held == AddressSet::Answer::Unknown && m_db.isQueuedUrl(address));
}

bool RunLookups::isVisited(const QString &address)
{
    loadVisited();
    const AddressSet::Answer held = m_visited.contains(address);
    return held == AddressSet::Answer::Yes ||
           (held == AddressSet::Answer::Unknown && m_db.isVisitedUrl(address));
}

bool RunLookups::isSaved(const QString &address)
{
    loadSaved();
    // Saved pictures are held by savedPictureKeyOf rather than by address, so any two addresses
    // with the same key both count as saved.
    const AddressSet::Answer held = m_saved.contains(SearchDatabase::savedPictureKeyOf(address));
    return held == AddressSet::Answer::Yes ||
           (held == AddressSet::Answer::Unknown && m_db.isSavedAddress(address));
}

bool RunLookups::hasFailed(const QString &address) const
{
    // With no table behind it, Unknown counts the same as No here.
    return m_failed.contains(address) == AddressSet::Answer::Yes;
}

void RunLookups::queued(const QString &address)
{
    // Before the first load nothing is recorded; that load reads the table whole instead.
    if (m_queuedLoaded)
        m_queued.insert(address);
}

void RunLookups::taken(const QString &address)
{
    if (m_queuedLoaded)
        m_queued.remove(address);
}

void RunLookups::visited(const QString &address)
{
    if (m_visitedLoaded)
        m_visited.insert(address);
}

void RunLookups::saved(const QString &address)
{
    if (m_savedLoaded)
        m_saved.insert(SearchDatabase::savedPictureKeyOf(address));
}

void RunLookups::failed(const QString &address)
{
    m_failed.insert(address);
}

void RunLookups::forget()
{
    m_queued.clear();
    m_visited.clear();
    m_saved.clear();
    m_failed.clear();
    m_queuedLoaded = false;
    m_visitedLoaded = false;
    m_savedLoaded = false;
}

void RunLookups::loadQueued()
{
    if (m_queuedLoaded)
        return;
    m_queued.clear();
    const auto take = [this](const QString &url) { m_queued.insert(url); };
    m_db.forEachQueuedUrl(take);
    m_queuedLoaded = true;
}

void RunLookups::loadVisited()
{
    if (m_visitedLoaded)
        return;
    m_visited.clear();
    m_db.forEachVisitedUrl([this](const QString &url) { m_visited.insert(url); });
    m_visitedLoaded = true;
}

void RunLookups::loadSaved()
{
    if (m_savedLoaded)
        return;
    m_saved.clear();
    m_db.forEachSavedPictureKey([this](const QString &key) { m_saved.insert(key); });
    m_savedLoaded = true;
}
