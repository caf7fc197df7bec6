#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

// The hosts that asked a run to come back later (429 Too Many Requests, 503
// Service Unavailable), and until when. A host is its scheme and authority,
// so every address of one site waits together while other sites go on.
class HostWaits
{
public:
    static constexpr int MaxTries = 5;
    static constexpr qint64 MaxDelayMs = 60000;

    // "http://host:port/" of an address, lower-cased; its addresses all begin so.
    static QString hostOf(QStringView address);
    // How long to wait after the `tries`-th such answer: what Retry-After says
    // (seconds, or an HTTP date), else 1 s doubling with every try; never
    // more than a minute.
    static qint64 delayMs(const QByteArray &retryAfter, int tries, const QDateTime &now);

    void wait(const QString &host, qint64 ms);
    bool isWaiting(const QString &host) const;
    bool isEmpty() const;
    // Milliseconds until the first host is free again; -1 when none waits.
    qint64 msUntilFirstFree() const;
    void clear() { m_until.clear(); }

private:
    static qint64 now();
    QHash<QString, qint64> m_until; // host -> monotonic time in ms
};
