#pragma once

#include "crawl/dispatcher.h"
#include "crawl/hostwaits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <functional>

// The requests a host answered with "come back later" (429, 503), and the
// hosts they wait for. A request is tried HostWaits::MaxTries times at most;
// while its host waits, neither it nor that host's queued addresses go out.
// A timer wakes the run's hand-out once something may go out again.
class RetryQueue
{
public:
    // `due` runs when a wait asked for with wakeWhenDue is over.
    explicit RetryQueue(std::function<void()> due = {});

    // Puts the request aside until its host may be asked again. False when
    // this was its last try: the answer stands.
    bool add(const Dispatcher::Work &work, bool start, const QByteArray &retryAfter);
    bool contains(const QString &address) const;
    // Takes the first request whose host may be asked now.
    bool takeReady(Dispatcher::Work *work, bool *start);
    // For the hand-out of queued work: the text every address of the
    // address's host sorts before, to pass over them all at once; empty when
    // its host may be asked now.
    QString skipPast(const QString &address) const;
    // No request is put aside and no host waits: a run with nothing in
    // flight is over.
    bool isEmpty() const { return m_retries.isEmpty() && m_hostWaits.isEmpty(); }
    // Milliseconds until something may go out again; -1 when nothing waits.
    qint64 msUntilDue() const;
    // Calls `due` once something may go out again, unless it is called sooner already.
    void wakeWhenDue();
    // Nothing waits any more, and nothing wakes.
    void clear();

private:
    struct Retry
    {
        Dispatcher::Work work;
        bool start = false;
    };
    QList<Retry> m_retries;
    QHash<QString, int> m_tries;
    HostWaits m_hostWaits;
    QTimer m_timer;
};
