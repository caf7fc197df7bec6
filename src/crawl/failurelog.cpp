/*
 * Turns failure reasons into the texts stored against each address and writes them through
 * recordFailure. failedPictureCount reads those rows back and matches them against the same texts.
 * FailureLog keeps a set of addresses already written, so a repeated refusal is stored once. Fetch
 * and render failures are always written, with the true flag.
 */
#include "crawl/failurelog.h"

#include "html/addressrules.h"
#include "html/urlinfo.h"
#include "store/searchdatabase.h"

QString failureText(Failure failure, int status)
{
    switch (failure) {
    case Failure::Type:
        return QStringLiteral("filtered by type");
    case Failure::Size:
        return QStringLiteral("filtered by size");
    case Failure::DeclaredSize:
        return QStringLiteral("filtered by declared width/height");
    case Failure::AddressText:
        return QStringLiteral("filtered by the address text");
    case Failure::OutsideSite:
        return QStringLiteral("outside the site");
    case Failure::Duplicate:
        return QStringLiteral("duplicate");
    case Failure::TooLong:
        return QStringLiteral("address too long");
    case Failure::Status:
        // The status is filled in, so the default of 0 gives "HTTP status 0".
        return QStringLiteral("HTTP status %1").arg(status);
    case Failure::Timeout:
        return QStringLiteral("time-out");
    case Failure::Connection:
        return QStringLiteral("no connection");
    case Failure::NotAPicture:
        return QStringLiteral("not a picture");
    case Failure::WriteError:
        return QStringLiteral("write error");
    }
    // Reached only for a value outside the listed ones; it gives an empty text.
    return {};
}

QString renderFailureText(const QString &why)
{
    return QStringLiteral("page scripts not run: ") + why;
}

bool countsAsFailed(const QString &reason)
{
    // Built once from failureText, so the comparison always uses the stored wording. Type,
    // DeclaredSize, AddressText, OutsideSite and Duplicate are not counted.
    static const QStringList counted = {failureText(Failure::Size),        failureText(Failure::TooLong),
                                        failureText(Failure::Timeout),     failureText(Failure::Connection),
                                        failureText(Failure::NotAPicture), failureText(Failure::WriteError)};
    // Any status code counts, through the prefix match.
    return reason.startsWith(QLatin1String("HTTP status ")) || counted.contains(reason);
}

int failedPictureCount(SearchDatabase &db)
{
    int failed = 0;
    for (const auto &[address, reason] : db.failures())
        failed += isPictureClass(addressClass(address)) && countsAsFailed(reason);
    return failed;
}

void FailureLog::refused(const QString &address, Failure failure)
{
    // Only a definite Yes skips the write; any other answer writes again.
    if (m_refused.contains(address) == AddressSet::Answer::Yes)
        return;
    m_refused.insert(address);
    m_db.recordFailure(address, failureText(failure), false);
}

void FailureLog::failed(const QString &address, Failure failure, int status)
{
    // Added to the set, so a later refusal of the same address writes no row of its own.
    m_refused.insert(address);
    m_db.recordFailure(address, failureText(failure, status), true);
}

void FailureLog::renderFailed(const QString &address, const QString &why)
{
    m_refused.insert(address);
    m_db.recordFailure(address, renderFailureText(why), true);
}
