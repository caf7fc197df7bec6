#pragma once

#include "crawl/linkadmission.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>

class Dispatcher;
class RenderQueue;
class RetryQueue;
class RunDisplay;
class RunLookups;
class RunTally;
class SavePipeline;
class SearchDatabase;
struct ScanResult;

// The links a fetched page found, admitted one at a time into the search's
// queues (admitLink), or refused with the reason recorded. An address counts
// as known while it is queued, fetched, put aside for a retry, being written,
// saved, or failed in this run.
class LinkQueue : private AdmissionLookups
{
public:
    LinkQueue(SearchDatabase &db, RunLookups &lookups, RunTally &tally, RunDisplay &display,
              const Dispatcher &dispatcher, const RetryQueue &retries);

    // A run begins with these rules; the pictures its pipeline holds count as
    // running until they are recorded, and so do the pages waiting for the
    // renderer. endRun: the pipeline is gone.
    void beginRun(const AdmissionRules &rules, const SavePipeline *pipeline, const RenderQueue *renders);
    void endRun() { m_pipeline = nullptr; }

    // Admits the links (urlinfo texts) slot's page found, for pages of
    // `level`. Each link's lookups and append share one transaction, and the
    // event loop runs between links (other slots' events, Stop), so before
    // each link `stillWanted` is asked whether the slot's request is still
    // the one that found them. Slot 0: the links of a rendered page, which
    // no slot holds any more, so no gauge shows them.
    void queue(int slot, const QStringList &found, int level, const std::function<bool()> &stillWanted);
    // Pictures the scan left out for their declared size, unless known already.
    void recordRefusedBySize(const ScanResult &result);

private:
    void admit(const QString &text, int level);
    void yieldToEventLoop();

    // AdmissionLookups
    bool isSavedPicture(const QString &address) override;
    bool isVisitedPage(const QString &address) override;
    bool isRunning(const QString &address) override;
    bool isQueued(const QString &address) override;

    SearchDatabase &m_db;
    RunLookups &m_lookups;
    RunTally &m_tally;
    RunDisplay &m_display;
    const Dispatcher &m_dispatcher;
    const RetryQueue &m_retries;
    const SavePipeline *m_pipeline = nullptr;
    const RenderQueue *m_renders = nullptr;
    AdmissionRules m_rules;
    QElapsedTimer m_sinceYield;
    static constexpr qint64 YieldIntervalNs = 1000000;
};
