#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class HttpCli;
class SearchDatabase;

// The request slots of a run and the hand-out of queued work to them: a
// stack of free slots, the list of active ones, how many pages and pictures
// are in flight, and each request's time-out countdown. A run starts with
// one slot per connection ("Threads"); once the server is seen to carry
// several requests on a connection (HTTP/2) it grows to that many per
// connection (grow).
class Dispatcher
{
public:
    // Connections (the "Threads" setting and the status bar's gauges).
    static constexpr int MaxConnections = 8;
    // Requests at once on one HTTP/2 connection, at most.
    static constexpr int MaxStreams = 32;
    static constexpr int MaxSlots = MaxConnections * MaxStreams;

    // What one slot is doing: its request, and what has come of it so far.
    struct Slot
    {
        QPointer<HttpCli> client;
        bool startRequest = false;
        bool fromPageQueue = false;
        QString address;
        QString text; // the urlinfo text it was queued with
        QString referrer;
        int addressClass = 2;
        int level = 0;
        QString linkTargetText;
        int contentKind = 0;
        qint64 contentLength = 0;
        qint64 received = 0;
        QByteArray body;
        bool pageTruncated = false;
        // The request's result has been counted (saved, failed or page done).
        bool outcomeCounted = false;
        // Its running row went with the picture row: nothing left to remove.
        bool runningFinished = false;
        int countdown = 0;
        // The address it holds in the running set (the start page's is
        // counted by the engine itself).
        QString runningAddress;
    };

    // Work taken from a queue for a slot.
    struct Work
    {
        int slot = 0;
        bool page = false;
        QString text;
        QString address;
        int level = 0;
    };

    // A new run with `slotCount` slots (2 to 8, one per connection); with
    // `startSlotBusy` slot 1 already fetches the start page.
    void reset(int slotCount, bool startSlotBusy);
    int slotCount() const { return m_slotCount; }
    // More slots for a run whose connections carry several requests each
    // (up to MaxSlots); the new ones are free at once.
    void grow(int slotCount);
    // The connection (1 to the connections at reset) a slot's gauge shows:
    // the slots of a grown run take the connections' gauges in turn.
    int gaugeOf(int slot) const { return (slot - 1) % m_connections + 1; }
    int connections() const { return m_connections; }
    Slot &slot(int n) { return m_slots[n]; }
    const Slot &slot(int n) const { return m_slots[n]; }
    const QList<int> &active() const { return m_active; }
    int pagesInFlight() const { return m_pagesInFlight; }

    // Some slot fetches this address now.
    bool isRunning(const QString &address) const;
    // The start page's address, fetched by slot 1 since the reset.
    void setStartAddress(const QString &address);

    // For an address whose host asked to wait: the text every address of
    // that host sorts before, to skip them all at once; empty when its host
    // may be asked now.
    using WaitingSkip = std::function<QString(const QString &address)>;

    // Takes the first row of the page or picture queue (passing over hosts
    // that wait) for the slot on top of the free stack; it becomes running
    // work of the database in the same transaction. False when no slot is
    // free or nothing can be taken.
    bool take(SearchDatabase &db, bool page, int timeout, Work &work, const WaitingSkip &waiting = {});
    bool hasFreeSlot() const { return !m_free.isEmpty(); }
    // Gives work that is running already (a request tried again) the slot on
    // top of the free stack. False when no slot is free.
    bool takeSlot(int timeout, Work &work);
    // Fills the free slots: one page first when `pageFirst`, then pictures,
    // then pages. `start` runs each request; `stopping` ends the hand-out.
    void fill(SearchDatabase &db, bool pageFirst, int timeout, const std::function<void(const Work &)> &start,
              const std::function<bool()> &stopping, const WaitingSkip &waiting = {});
    // A slot's request is over: the slot goes back on the free stack.
    void release(int slot, bool page);
    // Every slot is free again (the run ended).
    void clear();

    // One second has passed: counts down the active requests in the order
    // they started and gives the first whose time is up (its countdown goes
    // from 1 to 0), or 0. Requests after it wait for the next second.
    int timeoutWalk();

private:
    void startRunning(const QString &address);
    void stopRunning(const QString &address);

    int m_slotCount = 2;
    int m_connections = 2;
    std::array<Slot, MaxSlots + 1> m_slots; // index 0 unused: slots count from 1
    // The addresses of the active slots, counted: admission asks for every link.
    QHash<QString, int> m_running;
    QList<int> m_active; // in order of their requests' start
    QList<int> m_free;   // top of the stack is the last entry
    int m_pagesInFlight = 0;
    int m_picturesInFlight = 0;
};
