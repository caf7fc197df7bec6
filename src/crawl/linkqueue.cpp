#include "crawl/linkqueue.h"

#include "crawl/dispatcher.h"
#include "crawl/renderqueue.h"
#include "crawl/retryqueue.h"
#include "crawl/rundisplay.h"
#include "crawl/runlookups.h"
#include "crawl/runtally.h"
#include "crawl/savepipeline.h"
#include "html/pagescanner.h"
#include "html/urlinfo.h"
#include "store/searchdatabase.h"
#include "store/searchtransaction.h"

#include <QCoreApplication>

LinkQueue::LinkQueue(SearchDatabase &db, RunLookups &lookups, RunTally &tally, RunDisplay &display,
                     const Dispatcher &dispatcher, const RetryQueue &retries)
    : m_db(db), m_lookups(lookups), m_tally(tally), m_display(display), m_dispatcher(dispatcher),
      m_retries(retries)
{
}

void LinkQueue::beginRun(const AdmissionRules &rules, const SavePipeline *pipeline,
                         const RenderQueue *renders)
{
    m_rules = rules;
    m_pipeline = pipeline;
    m_renders = renders;
}

void LinkQueue::queue(int slot, const QStringList &found, int level, const std::function<bool()> &stillWanted)
{
    const bool shown = slot > 0;
    if (shown)
        m_display.setSlotStatus(IconAnalysing, slot, " Analysing..");
    const int n = int(found.size());
    for (int i = 0; i < n; ++i) {
        // Other slots' events (and Stop) run during the yield below.
        if (!stillWanted())
            return;
        if (shown && i % 5 == 0) {
            m_display.showGauge(slot, GaugeColor::Grey, m_dispatcher.slot(slot).address);
            m_display.showProgress(slot, GaugeColor::Grey, i * 100 / n);
        }
        admit(found.at(i), level);
        yieldToEventLoop();
    }
    if (!stillWanted())
        return;
    if (n > 0)
        m_tally.show();
    if (shown)
        m_display.setSlotStatus(IconIdle, slot, " Start to connect..");
}

void LinkQueue::admit(const QString &text, int level)
{
    const urlinfo info = urlinfo::fromText(text);
    RunCounters &c = m_tally.counters();
    // The lookups and the append share one transaction, ended before the
    // yield: one lock round per link instead of one per statement.
    SearchTransaction transaction(m_db);
    Refusal refusal = Refusal::None;
    switch (admitLink(info, m_rules, *this, &refusal)) {
    case Admission::QueuePicture:
        if (m_db.queuePicture(info.address, text))
            m_lookups.queued(info.address);
        ++c.picturesPending;
        break;
    case Admission::CountPicture:
        m_tally.refused(info.address, Failure::TooLong);
        ++c.picturesPending;
        break;
    case Admission::QueuePage:
        if (m_db.queuePage(info.address, text, level))
            m_lookups.queued(info.address);
        ++c.pagesPending;
        break;
    case Admission::CountPage:
        m_tally.refused(info.address, Failure::TooLong);
        ++c.pagesPending;
        break;
    case Admission::Ignore:
        m_tally.linkRefused(info, refusal);
        break;
    }
    transaction.commit();
}

void LinkQueue::yieldToEventLoop()
{
    // Often enough that other connections and Stop are never kept waiting
    // (a millisecond), not at every link: each turn of the loop polls every
    // socket.
    if (m_sinceYield.isValid() && m_sinceYield.nsecsElapsed() < YieldIntervalNs)
        return;
    QCoreApplication::processEvents();
    m_sinceYield.start();
}

void LinkQueue::recordRefusedBySize(const ScanResult &result)
{
    for (const QString &address : result.refusedBySize) {
        // Saved or on its way from another page, where it was declared larger.
        if (!isSavedPicture(address) && !isRunning(address) && !isQueued(address))
            m_tally.refused(address, Failure::DeclaredSize);
    }
}

bool LinkQueue::isSavedPicture(const QString &address)
{
    return m_lookups.isSaved(address);
}

bool LinkQueue::isVisitedPage(const QString &address)
{
    return m_lookups.isVisited(address);
}

bool LinkQueue::isRunning(const QString &address)
{
    // An address that failed in this run counts as dealt with: every page
    // that links it would fetch it again.
    return m_dispatcher.isRunning(address) || (m_pipeline && m_pipeline->isWriting(address)) ||
           m_retries.contains(address) || m_lookups.hasFailed(address) ||
           (m_renders && m_renders->contains(address));
}

bool LinkQueue::isQueued(const QString &address)
{
    return m_lookups.isQueued(address);
}
