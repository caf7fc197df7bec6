/*
 * Keeps a run's request slots as a stack of free slot numbers and a list of active ones. take and
 * takeSlot pop the top of the stack into the active list, count the work's address as running and
 * add one to the page or picture in-flight count. release pushes the slot back and undoes both.
 * fill drives take against the database queues, and timeoutWalk ticks the active slots' countdowns
 * once a second. m_running counts each address, so several slots can hold the same one.
 */
#include "crawl/dispatcher.h"

#include "platform/httpcli.h"
#include "store/searchdatabase.h"

namespace {

// Keeps the in-flight counts at zero or above, for a release that comes after clear has already
// zeroed them.
int floored(int value)
{
    return value < 0 ? 0 : value;
}

} // namespace

void Dispatcher::reset(int slotCount, bool startSlotBusy)
{
    // For example, 12 becomes 8 and 0 becomes 2. m_connections is fixed here, so gaugeOf keeps
    // mapping the slots of a later grow onto these gauges.
    m_slotCount = qBound(2, slotCount, MaxConnections);
    m_connections = m_slotCount;
    m_running.clear();
    m_active.clear();
    m_free.clear();
    // Pushed from the highest number down, so takeLast hands out the lowest free slot first. With
    // startSlotBusy, slot 1 is left off the stack, made active and counted as one page in flight.
    for (int n = m_slotCount; n >= (startSlotBusy ? 2 : 1); --n)
        m_free << n;
    m_pagesInFlight = startSlotBusy ? 1 : 0;
    m_picturesInFlight = 0;
    if (startSlotBusy)
        m_active << 1;
    // Every slot is wiped, not just the first slotCount, because an earlier grown run may have
    // used the higher ones.
    for (Slot &s : m_slots) {
        s.body.clear();
        s.received = 0;
    }
}

void Dispatcher::grow(int slotCount)
{
    // A count below the current one leaves it unchanged. For example, 4 grown to 10 puts 5..10
    // under the existing free entries.
    slotCount = qBound(m_slotCount, slotCount, MaxSlots);
    // Taken after every free one: the connections' own slots go first.
    for (int n = slotCount; n > m_slotCount; --n)
        m_free.prepend(n);
    m_slotCount = slotCount;
}

bool Dispatcher::isRunning(const QString &address) const
{
    return m_running.contains(address);
}

void Dispatcher::setStartAddress(const QString &address)
{
    // Slot 1 holds the start address, so its release uncounts it like any other.
    m_slots[1].runningAddress = address;
    startRunning(address);
}

void Dispatcher::startRunning(const QString &address)
{
    ++m_running[address];
}

void Dispatcher::stopRunning(const QString &address)
{
    const auto it = m_running.find(address);
    // Only the last holder removes the entry; an address that was never counted is ignored.
    if (it != m_running.end() && --it.value() <= 0)
        m_running.erase(it);
}

bool Dispatcher::take(SearchDatabase &db, bool page, int timeout, Work &work, const WaitingSkip &waiting)
{
    // The free stack is checked before the database, so no row leaves a queue without a slot to
    // run it.
    if (m_free.isEmpty())
        return false;
    SearchDatabase::Taken taken;
    if (!db.takeFirst(page, waiting, &taken))
        return false;
    work.page = page;
    work.text = taken.text;
    work.address = taken.url;
    work.level = page ? taken.level : 0;
    return takeSlot(timeout, work);
}

bool Dispatcher::takeSlot(int timeout, Work &work)
{
    if (m_free.isEmpty())
        return false;
    // Appending to m_active in start order is what timeoutWalk's ordering relies on.
    work.slot = m_free.takeLast();
    m_active << work.slot;
    m_slots[work.slot].countdown = timeout;
    m_slots[work.slot].runningAddress = work.address;
    startRunning(work.address);
    if (work.page)
        ++m_pagesInFlight;
    else
        ++m_picturesInFlight;
    return true;
}

void Dispatcher::fill(SearchDatabase &db, bool pageFirst, int timeout,
                      const std::function<void(const Work &)> &start, const std::function<bool()> &stopping,
                      const WaitingSkip &waiting)
{
    Work work;
    if (pageFirst && take(db, true, timeout, work, waiting))
        start(work);
    // Pictures are handed out before pages. Each inner loop ends on stopping(), on an empty free
    // stack, or on a queue with nothing takeable.
    for (bool page : {false, true}) {
        while (!stopping() && take(db, page, timeout, work, waiting))
            start(work);
    }
}

void Dispatcher::release(int slot, bool page)
{
    m_free << slot;
    m_active.removeOne(slot);
    // std::exchange empties the slot's running address while the old value is uncounted.
    stopRunning(std::exchange(m_slots[slot].runningAddress, {}));
    if (page)
        m_pagesInFlight = floored(m_pagesInFlight - 1);
    else
        m_picturesInFlight = floored(m_picturesInFlight - 1);
}

void Dispatcher::clear()
{
    m_active.clear();
    m_free.clear();
    m_running.clear();
    for (Slot &s : m_slots)
        s.runningAddress.clear();
    // Unlike reset, no slot stays busy, and the grown slots are included.
    for (int n = m_slotCount; n >= 1; --n)
        m_free << n;
    m_pagesInFlight = 0;
    m_picturesInFlight = 0;
}

int Dispatcher::timeoutWalk()
{
    for (int n : std::as_const(m_active)) {
        Slot &s = m_slots[n];
        if (!s.client)
            continue;
        // The post-decrement returns a slot only when its countdown goes from 1 to 0. For example,
        // a countdown of 3 is returned on the third walk. Slots without a client are not ticked,
        // and the walk stops at the first hit.
        if (s.countdown-- == 1)
            return n;
    }
    return 0;
}
