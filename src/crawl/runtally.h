#pragma once

#include "crawl/failurelog.h"
#include "crawl/picturefiles.h"
#include "store/runcounters.h"

#include <QString>
#include <memory>

class CurrentSearch;
class RunLookups;
enum class Refusal;
struct urlinfo;

// What became of the addresses of a run: the counters the host shows (pages
// and pictures pending, pictures saved and failed) and, for every address
// not saved, why (FailureLog). The lookups admission asks learn of each
// page visited, picture saved and address failed here too.
class RunTally
{
public:
    RunTally(CurrentSearch &search, RunLookups &lookups);
    ~RunTally();

    // A run begins: its record of reasons starts afresh.
    void beginRun();
    RunCounters &counters() { return m_counters; }
    // The host shows the counters as they are now.
    void show();

    // A page's request is over and its links are queued or it was no page.
    void pageDone(const QString &address);
    void pictureFailed();
    // A page that fails only leaves the pages pending; a picture counts as failed.
    void requestFailed(int addressClass);
    void fetchFailed(const QString &address, Failure failure, int status = 0);
    // A request that ended without its outcome counted: what it ended with.
    void fetchEndedEarly(const QString &address, int status);
    void refused(const QString &address, Failure failure);
    // A page the search meant to render and could not: it was read as sent.
    void renderFailed(const QString &address, const QString &why);
    // An address found on a page that admission ignored, for the reason it gave.
    void linkRefused(const urlinfo &info, Refusal refusal);
    // A picture whose address named no kind, of a kind the search does not
    // take: passed over as a refusal of its type, not failed.
    void passedOverByKind(const QString &address);
    // The writer's answer for a picture it did not refuse for a full disk.
    void pictureWritten(const QString &address, int addressClass, PictureFiles::Outcome outcome);
    // A run that ran out of work: what is still pending never came.
    void countPendingAsFailed();
    // A continued run counts from the tables, whatever the record kept: a
    // run stopped by a full disk or killed counted work that never made it in.
    void countFromTables(bool replacing);

private:
    CurrentSearch &m_search;
    RunLookups &m_lookups;
    RunCounters &m_counters; // the open search's
    std::unique_ptr<FailureLog> m_failures;
};
