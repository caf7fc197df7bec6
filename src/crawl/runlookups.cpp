#include "crawl/runlookups.h"

#include "store/searchdatabase.h"

bool RunLookups::isQueued(const QString &address)
{
    loadQueued();
    return m_queued.contains(address);
}

bool RunLookups::isVisited(const QString &address)
{
    loadVisited();
    return m_visited.contains(address);
}

bool RunLookups::isSaved(const QString &address)
{
    loadSaved();
    return m_saved.contains(SearchDatabase::savedPictureKeyOf(address));
}

void RunLookups::queued(const QString &address)
{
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

void RunLookups::forget()
{
    m_queued.clear();
    m_visited.clear();
    m_saved.clear();
    m_queuedLoaded = false;
    m_visitedLoaded = false;
    m_savedLoaded = false;
}

void RunLookups::loadQueued()
{
    if (m_queuedLoaded)
        return;
    m_queued = m_db.urls(QStringLiteral("T_Listbox1")) + m_db.urls(QStringLiteral("T_Listbox7"));
    m_queuedLoaded = true;
}

void RunLookups::loadVisited()
{
    if (m_visitedLoaded)
        return;
    m_visited = m_db.urls(QStringLiteral("T_Listbox9"));
    m_visitedLoaded = true;
}

void RunLookups::loadSaved()
{
    if (m_savedLoaded)
        return;
    m_saved = m_db.savedPictureKeys();
    m_savedLoaded = true;
}
