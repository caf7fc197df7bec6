#pragma once

#include "crawl/addressset.h"

#include <QString>

class SearchDatabase;

// Why an address was not saved.
enum class Failure {
    Type,         // a picture kind the search does not take
    Size,         // its length is outside the size limits
    DeclaredSize, // its declared width or height is below the limits
    AddressText,  // its address lacks the text the search wants
    OutsideSite,  // a page outside the start site
    Duplicate,    // found again while it was queued, fetched or saved
    TooLong,      // an address too long to queue
    Status,       // the server answered with an error
    Timeout,      // the server went silent
    Connection,   // no answer at all
    NotAPicture,  // the answer is no picture
    WriteError,   // the picture could not be written
};

// The text a reason is listed with ("HTTP status 404" for Status).
QString failureText(Failure failure, int status = 0);
// The text a page that was not rendered is listed with, the renderer's reason after it.
QString renderFailureText(const QString &why);

// A reason that the failed-pictures counter counts: the fetch or the
// writing of a picture went wrong (or its address could not be queued), as
// opposed to the search's filters passing it over.
bool countsAsFailed(const QString &reason);

// The failed pictures of a search, from its record of reasons: picture
// addresses not saved for a reason that countsAsFailed.
int failedPictureCount(SearchDatabase &db);

// A run's record of why addresses were not saved, in the search's database
// (one row an address). A refusal found again and again (the navigation
// pictures of every page) is written once; what a fetch ended with replaces
// a refusal recorded before it.
class FailureLog
{
public:
    explicit FailureLog(SearchDatabase &db) : m_db(db) {}

    void refused(const QString &address, Failure failure);
    void failed(const QString &address, Failure failure, int status = 0);
    // A page whose scripts could not be run: only its plain links were taken.
    void renderFailed(const QString &address, const QString &why);

private:
    SearchDatabase &m_db;
    // Addresses with a row already; past its limit the table itself tells.
    AddressSet m_refused;
};
