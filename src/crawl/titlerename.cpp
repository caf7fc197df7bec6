/*
 * Keeps a start page's title while the search awaits one, shows it in the caption, and renames the
 * search with it at a later event-loop turn.
 */
#include "crawl/titlerename.h"

#include "crawl/crawlhost.h"
#include "html/pagescanner.h"
#include "settings/textrules.h"
#include "store/currentsearch.h"

#include <QTimer>

TitleRename::TitleRename(CurrentSearch &search, CrawlHost &host, QObject *parent)
    : QObject(parent), m_search(search), m_host(host)
{
}

void TitleRename::clear()
{
    m_renameDue = false;
    m_title.clear();
}

void TitleRename::takeTitle(const ScanResult &result)
{
    if (m_awaitsTitle && result.searchName)
        m_title = *result.searchName;
}

void TitleRename::showTitle()
{
    m_host.setCaption(m_search.captionFor(fileNameSafe(m_title)));
    m_host.setCommandGroup(CommandGroup::AddFavourite, true);
}

void TitleRename::renameSoon()
{
    m_awaitsTitle = false;
    m_renameDue = true;
    // A finish calling applyDue first clears the flag, so this deferred call then returns early
    // and the rename happens once.
    QTimer::singleShot(0, this, [this]() { applyDue(); });
}

void TitleRename::applyDue()
{
    if (!m_renameDue)
        return;
    m_renameDue = false;
    if (const Result renamed = m_search.rename(m_title); !renamed)
        m_host.showError(renamed.message);
    m_search.showCaption();
    m_host.setCommandGroup(CommandGroup::AddFavourite, true);
}
