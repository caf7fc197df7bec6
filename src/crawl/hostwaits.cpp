/*
 * Tracks per-host waits on a monotonic millisecond clock. hostOf gives the key, delayMs chooses
 * the wait, and wait stores the latest end time. isWaiting and msUntilFirstFree compare stored
 * times against now(). Expired entries stay in the hash until clear but no longer count.
 */
#include "crawl/hostwaits.h"

#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>

QString HostWaits::hostOf(QStringView address)
{
    const qsizetype scheme = address.indexOf(u"://");
    if (scheme < 0)
        return address.toString().toLower();
    const qsizetype slash = address.indexOf(u'/', scheme + 3);
    return (slash < 0 ? address.toString() + u'/' : address.left(slash + 1).toString()).toLower();
}

qint64 HostWaits::delayMs(const QByteArray &retryAfter, int tries, const QDateTime &now)
{
    const QByteArray value = retryAfter.trimmed();
    bool number = false;
    const qint64 seconds = value.toLongLong(&number);
    qint64 ms = -1;
    // A negative number is not used as seconds and falls through to the backoff.
    if (number && seconds >= 0) {
        ms = seconds * 1000;
    } else if (!value.isEmpty()) {
        // An HTTP date, "Sun, 06 Nov 1994 08:49:37 GMT".
        const QString text = QString::fromLatin1(value).replace(QLatin1String(" GMT"), QString());
        QDateTime when = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
        if (when.isValid()) {
            when.setTimeSpec(Qt::UTC);
            // A date already past gives 0.
            ms = std::max<qint64>(0, now.msecsTo(when));
        }
    }
    if (ms < 0)
        ms = 1000LL << std::clamp(tries - 1, 0, 16);
    return std::min(ms, MaxDelayMs);
}

qint64 HostWaits::now()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

void HostWaits::wait(const QString &host, qint64 ms)
{
    qint64 &until = m_until[host];
    // A shorter new wait never cuts an existing longer one.
    until = std::max(until, now() + ms);
}

bool HostWaits::isWaiting(const QString &host) const
{
    const auto it = m_until.constFind(host);
    return it != m_until.cend() && *it > now();
}

bool HostWaits::isEmpty() const
{
    return msUntilFirstFree() < 0;
}

qint64 HostWaits::msUntilFirstFree() const
{
    const qint64 t = now();
    qint64 first = -1;
    // The smallest remaining time among hosts still waiting.
    for (const qint64 until : m_until) {
        if (until > t && (first < 0 || until - t < first))
            first = until - t;
    }
    return first;
}
