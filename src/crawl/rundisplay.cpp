/*
 * Shows a run's slots as gauges and its start and end as enabled command groups and a status line,
 * all through m_host. m_dispatcher maps each slot to its gauge, and several slots may share one.
 * Showing a gauge or progress depends on m_gaugesShown; hiding does not, so gauges turned off
 * still disappear.
 */
#include "crawl/rundisplay.h"

#include "crawl/dispatcher.h"
#include "platform/httpcli.h"

void RunDisplay::setGaugesShown(bool on)
{
    m_gaugesShown = on;
    // Gauges shown before stay on screen otherwise, frozen, until their requests end.
    if (!on)
        hideAllGauges();
}

void RunDisplay::showGauge(int slot, GaugeColor color, const QString &hint)
{
    if (m_gaugesShown)
        setGauge(slot, color, true, hint);
}

void RunDisplay::hideGauge(int slot)
{
    setGauge(slot, GaugeColor::Green, false, QString());
}

void RunDisplay::hideAllGauges()
{
    // Gauge numbers run from 1 to MaxConnections, and each is hidden whatever slots are active.
    for (int gauge = 1; gauge <= Dispatcher::MaxConnections; ++gauge)
        m_host.setSlotGauge(gauge, GaugeColor::Green, false, QString());
}

void RunDisplay::setGauge(int slot, GaugeColor color, bool visible, const QString &hint)
{
    const int gauge = m_dispatcher.gaugeOf(slot);
    // A gauge that another active slot with a client still uses is left as it is, so one request
    // ending does not hide a gauge another is still using.
    if (!visible) {
        for (const int other : m_dispatcher.active()) {
            if (other != slot && m_dispatcher.gaugeOf(other) == gauge && m_dispatcher.slot(other).client)
                return;
        }
    }
    m_host.setSlotGauge(gauge, color, visible, hint);
}

void RunDisplay::showProgress(int slot, GaugeColor color, int percent)
{
    if (m_gaugesShown)
        m_host.setSlotProgress(m_dispatcher.gaugeOf(slot), color, percent);
}

void RunDisplay::showReceived(int slot)
{
    if (!m_gaugesShown)
        return;
    const Dispatcher::Slot &s = m_dispatcher.slot(slot);
    // For example, 512 of 2048 bytes received gives 25. More bytes than announced stop at 100, and
    // a content length of 0 shows 90.
    const int progress =
        s.contentLength == 0 ? 90 : int(qMin<qint64>(100, s.received * 100 / s.contentLength));
    m_host.setSlotProgress(m_dispatcher.gaugeOf(slot), GaugeColor::Blue, progress);
}

void RunDisplay::setStatus(int icon, const QString &text)
{
    m_host.setStatus(icon, text);
}

void RunDisplay::setSlotStatus(int icon, int slot, const char *doing)
{
    // Slot 3 reads "Thread3" followed by `doing` exactly as given.
    m_host.setStatus(icon, QStringLiteral("Thread") + QString::number(slot) + QString::fromLatin1(doing));
}

void RunDisplay::showRunning(bool continued)
{
    // While a run goes on, of these groups only Stop is enabled; a continued run leaves
    // AddFavourite as it was.
    m_host.setCommandGroup(CommandGroup::Run, false);
    m_host.setCommandGroup(CommandGroup::Stop, true);
    m_host.setCommandGroup(CommandGroup::Continue, false);
    m_host.setCommandGroup(CommandGroup::Options, false);
    m_host.setCommandGroup(CommandGroup::CompanionSearch, false);
    m_host.setCommandGroup(CommandGroup::SiteCommands, false);
    if (!continued)
        m_host.setCommandGroup(CommandGroup::AddFavourite, false);
    m_host.setCommandGroup(CommandGroup::DisplayAllInformation, false);
}

void RunDisplay::showEnded(bool stopped, const QString &error)
{
    // Continue and AddFavourite are not touched when a run ends.
    m_host.setCommandGroup(CommandGroup::Run, true);
    m_host.setCommandGroup(CommandGroup::Stop, false);
    m_host.setCommandGroup(CommandGroup::Options, true);
    m_host.setCommandGroup(CommandGroup::CompanionSearch, true);
    m_host.setCommandGroup(CommandGroup::SiteCommands, true);
    m_host.setCommandGroup(CommandGroup::DisplayAllInformation, true);
    hideAllGauges();
    // A stop is no finish, and a start that failed says why where the state shows.
    if (stopped)
        m_host.setStatus(IconStopped, QStringLiteral("Stopped"));
    else if (!error.isEmpty())
        m_host.setStatus(IconStopped, error);
    else
        m_host.setStatus(IconIdle, QStringLiteral("Finished"));
}
