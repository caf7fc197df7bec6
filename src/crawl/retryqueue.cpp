/*
 * Holds requests a host asked to come back later until that host's wait ends, counting tries per
 * address and keeping per-host waits in HostWaits. add() sets a host's wait; takeReady(),
 * skipPast() and msUntilDue() read it; clear() drops everything. The single-shot timer calls `due`
 * once wakeWhenDue() finds something may go out.
 */
#include "crawl/retryqueue.h"

#include <QDateTime>

#include <algorithm>

RetryQueue::RetryQueue(std::function<void()> due)
{
    m_timer.setSingleShot(true);
    if (due)
        QObject::connect(&m_timer, &QTimer::timeout, std::move(due));
}

bool RetryQueue::add(const Dispatcher::Work &work, bool start, const QByteArray &retryAfter)
{
    // Counts are kept per address for the whole run, not reset when a request is taken back; only
    // clear() resets them.
    int &tries = m_tries[work.address];
    // The last try counts as it ends.
    if (++tries >= HostWaits::MaxTries)
        return false;
    // The wait is the host's, so its other queued addresses are held back as well (see skipPast).
    m_hostWaits.wait(HostWaits::hostOf(work.address),
                     HostWaits::delayMs(retryAfter, tries, QDateTime::currentDateTimeUtc()));
    m_retries.append({work, start});
    return true;
}

bool RetryQueue::contains(const QString &address) const
{
    return std::any_of(m_retries.cbegin(), m_retries.cend(),
                       [&address](const Retry &r) { return r.work.address == address; });
}

bool RetryQueue::takeReady(Dispatcher::Work *work, bool *start)
{
    // The first request in the order they were put aside whose host no longer waits.
    const auto ready = std::find_if(m_retries.cbegin(), m_retries.cend(), [this](const Retry &r) {
        return !m_hostWaits.isWaiting(HostWaits::hostOf(r.work.address));
    });
    if (ready == m_retries.cend())
        return false;
    *work = ready->work;
    *start = ready->start;
    m_retries.erase(ready);
    return true;
}

QString RetryQueue::skipPast(const QString &address) const
{
    if (m_hostWaits.isEmpty())
        return {};
    const QString host = HostWaits::hostOf(address);
    if (!m_hostWaits.isWaiting(host))
        return {};
    // Past every address of the host: they all begin with it.
    return address.left(host.size()) + QChar(0xDBFF) + QChar(0xDFFF);
}

qint64 RetryQueue::msUntilDue() const
{
    const qint64 ms = m_hostWaits.msUntilFirstFree();
    // A request whose host's wait ran out since the hand-out looked goes now.
    if (ms < 0 && !m_retries.isEmpty())
        return 0;
    return ms;
}

void RetryQueue::wakeWhenDue()
{
    const qint64 ms = msUntilDue();
    if (ms < 0)
        return;
    // The timer restarts only when it is idle or set to fire later than needed; the extra
    // millisecond makes it fire after the wait has run out, not at its edge.
    if (!m_timer.isActive() || m_timer.remainingTime() > ms)
        m_timer.start(int(ms) + 1);
}

void RetryQueue::clear()
{
    m_timer.stop();
    m_retries.clear();
    m_tries.clear();
    m_hostWaits.clear();
}
