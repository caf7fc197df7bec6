#include "store/runcounters.h"

#include <cstdio>

QString hhmmss(qint64 seconds)
{
    const auto two = [](qint64 v) { return v < 10 ? u'0' + QString::number(v) : QString::number(v); };
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds % 3600;
    return two(hours) + u':' + two(rest / 60) + u':' + two(rest % 60);
}

QString countersText(const RunCounters &c)
{
    // Made at every picture of a run: one allocation, not one per part.
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%d:%d->%d:%d", c.pagesPending, c.picturesPending,
                                c.picturesSaved, c.picturesFailed);
    return QString::fromLatin1(text, qBound(0, n, int(sizeof text) - 1));
}

namespace {

// The work a run has done and has still to do, in the units of its time
// estimate: a failure takes a tenth of the time a saved picture does.
qint64 doneUnits(const RunCounters &c)
{
    return qint64(c.picturesSaved) + c.picturesFailed / 10;
}

qint64 pendingUnits(const RunCounters &c)
{
    return qint64(c.pagesPending) + c.picturesPending;
}

} // namespace

QString timesText(const RunCounters &c)
{
    if (c.picturesSaved == 0)
        return {};
    const qint64 left = pendingUnits(c) * c.elapsedSeconds / doneUnits(c);
    return hhmmss(c.elapsedSeconds) + u'|' + hhmmss(left);
}

double runProgress(const RunCounters &c)
{
    if (c.picturesSaved == 0)
        return 0.0;
    const qint64 done = doneUnits(c);
    return double(done) / double(done + pendingUnits(c));
}
