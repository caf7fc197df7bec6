#pragma once

#include <QObject>
#include <QString>

class CrawlHost;
class CurrentSearch;
struct ScanResult;

// A new search is named after its start page's title. The rename closes,
// moves and reopens the search's database (a few syncs), so it is done at
// the next turn of the event loop, once the page's links are out, and the
// connections do not wait for it; a run's finish applies one still due.
class TitleRename : public QObject
{
    Q_OBJECT
public:
    TitleRename(CurrentSearch &search, CrawlHost &host, QObject *parent = nullptr);

    // A fresh start: no title is known and no rename is due.
    void clear();
    // The search waits for a title (a fresh start, or a start page scanned
    // again once its substrings were cleared).
    void setAwaitsTitle(bool on) { m_awaitsTitle = on; }
    bool awaitsTitle() const { return m_awaitsTitle; }
    // Keeps the title a scan found, while the search waits for one.
    void takeTitle(const ScanResult &result);
    // Shows the title kept in the caption before the search takes it.
    void showTitle();
    // The search takes the title kept at the next turn of the event loop.
    void renameSoon();
    // Renames the search now when a rename is due.
    void applyDue();

private:
    CurrentSearch &m_search;
    CrawlHost &m_host;
    bool m_awaitsTitle = false;
    bool m_renameDue = false;
    QString m_title;
};
