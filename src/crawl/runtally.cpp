/*
 * Turns each outcome of a run's requests into changes to the open search's counters, reasons in
 * the FailureLog, and notices to RunLookups. Pending counts go down through floored, so they never
 * drop below zero even when an outcome arrives for work the counters did not hold. beginRun must
 * come before any failure is recorded, since every failure goes through the log created there.
 * countPendingAsFailed and countFromTables overwrite the running counts wholesale rather than
 * adjusting them.
 */
#include "crawl/runtally.h"

#include "crawl/linkadmission.h"
#include "crawl/runlookups.h"
#include "html/urlinfo.h"
#include "store/currentsearch.h"

namespace {

// Clamps at zero: a pending count of 0 minus 1 gives 0, not -1.
int floored(int value)
{
    return value < 0 ? 0 : value;
}

} // namespace

// The counters are a reference into the search's state, so every change here is what show()
// displays.
RunTally::RunTally(CurrentSearch &search, RunLookups &lookups)
    : m_search(search), m_lookups(lookups), m_counters(search.state().counters)
{
}

RunTally::~RunTally() = default;

void RunTally::beginRun()
{
    m_failures = std::make_unique<FailureLog>(m_search.database());
}

void RunTally::show()
{
    m_search.showCounters();
}

void RunTally::pageDone(const QString &address)
{
    // The lookups learn of the visit only when the database call returns true; the pending count
    // drops either way.
    if (m_search.database().visitPage(address))
        m_lookups.visited(address);
    counters().pagesPending = floored(counters().pagesPending - 1);
}

void RunTally::pictureFailed()
{
    RunCounters &c = counters();
    c.picturesPending = floored(c.picturesPending - 1);
    ++c.picturesFailed;
}

void RunTally::requestFailed(int addressClass)
{
    if (isPictureClass(addressClass))
        pictureFailed();
    else
        counters().pagesPending = floored(counters().pagesPending - 1);
}

void RunTally::fetchFailed(const QString &address, Failure failure, int status)
{
    m_failures->failed(address, failure, status);
    m_lookups.failed(address);
}

void RunTally::fetchEndedEarly(const QString &address, int status)
{
    // A status of 400 or above is recorded as that status; anything lower, such as 0 from a
    // dropped connection, counts as a connection failure.
    if (status >= 400)
        fetchFailed(address, Failure::Status, status);
    else
        fetchFailed(address, Failure::Connection);
}

void RunTally::refused(const QString &address, Failure failure)
{
    m_failures->refused(address, failure);
}

void RunTally::renderFailed(const QString &address, const QString &why)
{
    m_failures->renderFailed(address, why);
}

void RunTally::linkRefused(const urlinfo &info, Refusal refusal)
{
    switch (refusal) {
    case Refusal::Type:
        m_failures->refused(info.address, Failure::Type);
        break;
    case Refusal::AddressText:
        m_failures->refused(info.address, Failure::AddressText);
        break;
    case Refusal::OutsideSite:
        m_failures->refused(info.address, Failure::OutsideSite);
        break;
    case Refusal::Duplicate:
        // A page linked from many pages is no news; a picture found again is
        // listed when it ends up not saved.
        if (isPictureClass(info.addressClass))
            m_failures->refused(info.address, Failure::Duplicate);
        break;
    // These two record nothing.
    case Refusal::None:
    case Refusal::NotWeb:
        break;
    }
}

void RunTally::passedOverByKind(const QString &address)
{
    m_failures->refused(address, Failure::Type);
    counters().picturesPending = floored(counters().picturesPending - 1);
}

void RunTally::pictureWritten(const QString &address, int addressClass, PictureFiles::Outcome outcome)
{
    // A refused or failed write records its reason, and requestFailed lowers the pending count
    // and, for a picture class, counts the picture failed.
    if (outcome != PictureFiles::Outcome::Written) {
        fetchFailed(address, outcome == PictureFiles::Outcome::NotAPicture ? Failure::NotAPicture
                                                                           : Failure::WriteError);
        requestFailed(addressClass);
        return;
    }
    m_lookups.saved(address);
    RunCounters &c = counters();
    // The pending count of the address's class drops, so a picture fetched from a page-class
    // address lowers pagesPending.
    if (isPictureClass(addressClass))
        c.picturesPending = floored(c.picturesPending - 1);
    else
        c.pagesPending = floored(c.pagesPending - 1);
    ++c.picturesSaved;
}

void RunTally::countPendingAsFailed()
{
    RunCounters &c = counters();
    c.pagesPending = 0;
    // Example: 3 pictures pending and 5 failed become 0 pending and 8 failed; pending pages are
    // dropped without adding to any failure count.
    c.picturesFailed += c.picturesPending;
    c.picturesPending = 0;
}

void RunTally::countFromTables(bool replacing)
{
    SearchDatabase &db = m_search.database();
    RunCounters &c = counters();
    c.pagesPending = db.pagesPending();
    c.picturesPending = db.picturesPending();
    // When replacing, the saved count starts at zero instead of the table's picture count.
    c.picturesSaved = replacing ? 0 : db.pictureCount();
    c.picturesFailed = failedPictureCount(db);
}
