/*
 * Shows a search run's progress on the program's launcher icon by sending Unity LauncherEntry
 * "Update" signals on the session bus. runStarted resets the remembered state, sends at once and
 * starts a timer that polls the counters through update. update sends only when the rounded
 * percent or the saved count has changed. runEnded stops polling and hides the display if anything
 * was shown.
 */
#include "app/launcherprogress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <cmath>

LauncherProgress::LauncherProgress(std::function<RunCounters()> counters, QObject *parent)
    : QObject(parent), m_counters(std::move(counters))
{
    m_timer.setInterval(UpdateInterval);
    connect(&m_timer, &QTimer::timeout, this, &LauncherProgress::update);
}

QString LauncherProgress::objectPath()
{
    // An object path allows only letters, digits and "_" between its slashes.
    QString path = QStringLiteral(SNAPDREDGE_APP_ID);
    // For example, "org.ex-am.App" becomes "/org/ex_am/App/LauncherEntry".
    for (QChar &c : path) {
        if (c == u'.')
            c = u'/';
        else if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = u'_';
    }
    return u'/' + path + QStringLiteral("/LauncherEntry");
}

QString LauncherProgress::appUri()
{
    return QStringLiteral("application://" SNAPDREDGE_APP_ID ".desktop");
}

void LauncherProgress::runStarted()
{
    // These resets make the first update always send, even if the values match the last run's.
    m_shown = false;
    m_percent = -1;
    m_count = -1;
    update();
    m_timer.start();
}

void LauncherProgress::runEnded()
{
    m_timer.stop();
    // Nothing is sent to hide the display when no update went out.
    if (m_shown)
        send(0.0, 0, false);
    m_shown = false;
}

void LauncherProgress::update()
{
    const RunCounters counters = m_counters();
    const double progress = runProgress(counters);
    // The icon shows whole percent at best; the same picture is not sent again.
    const int percent = int(std::lround(progress * 100));
    // A progress of 0.421 and then 0.424 both round to 42, so the second update is skipped unless
    // the saved count moved.
    if (m_shown && percent == m_percent && counters.picturesSaved == m_count)
        return;
    m_percent = percent;
    m_count = counters.picturesSaved;
    send(progress, m_count, true);
    m_shown = true;
}

void LauncherProgress::send(double progress, int count, bool visible)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("progress"), progress},
                                 {QStringLiteral("progress-visible"), visible},
                                 {QStringLiteral("count"), qint64(count)},
                                 {QStringLiteral("count-visible"), visible && count > 0}};
    signal << appUri() << properties;
    bus.send(signal);
}
