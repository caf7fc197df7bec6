#pragma once

#include "crawl/crawlhost.h"

#include <QString>

class Dispatcher;

// What a run shows through its host while it goes: one gauge per
// connection, the status line and the commands a run turns off and gives
// back. A connection's gauge shows the newest of the requests it stands for
// (a grown run has several on each).
class RunDisplay
{
public:
    RunDisplay(CrawlHost &host, const Dispatcher &dispatcher) : m_host(host), m_dispatcher(dispatcher) {}

    // Off hides every gauge at once, and the requests show none until it is on.
    void setGaugesShown(bool on);
    bool gaugesShown() const { return m_gaugesShown; }
    void showGauge(int slot, GaugeColor color, const QString &hint);
    // Hides the slot's gauge unless another request of its connection is still going.
    void hideGauge(int slot);
    void hideAllGauges();
    void showProgress(int slot, GaugeColor color, int percent);
    // The share of its length a slot's request has received (90 % while its length is unknown).
    void showReceived(int slot);

    void setStatus(int icon, const QString &text);
    // "ThreadN" and what slot N's request does.
    void setSlotStatus(int icon, int slot, const char *doing);

    // A run began: the commands that would change the search go off.
    void showRunning(bool continued);
    // A run ended: its commands come back, the gauges go, and the status says
    // how it ended (stopped, the error that ended it, or finished).
    void showEnded(bool stopped, const QString &error);

private:
    void setGauge(int slot, GaugeColor color, bool visible, const QString &hint);

    CrawlHost &m_host;
    const Dispatcher &m_dispatcher;
    bool m_gaugesShown = true;
};
