#include "app/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <QWidget>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString DefaultAction = QStringLiteral("default");

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

} // namespace

DesktopNotifier::DesktopNotifier(QWidget &window) : QObject(&window), m_window(window) {}

bool DesktopNotifier::connectToBus()
{
    // Looked at once, on the first notice: the program starts without the bus.
    if (m_triedBus)
        return m_connected;
    m_triedBus = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    m_connected = true;
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
    bus.connect(Service, Path, Interface, QStringLiteral("ActivationToken"), this,
                SLOT(onActivationToken(uint, QString)));
    return true;
}

void DesktopNotifier::notify(const Notice &notice)
{
    if (!connectToBus())
        return;
    m_queue << notice;
    sendNext();
}

void DesktopNotifier::sendNext()
{
    if (m_waiting || m_queue.isEmpty())
        return;
    if (!m_capabilitiesKnown) {
        askCapabilities();
        return;
    }
    send(m_queue.takeFirst());
}

void DesktopNotifier::askCapabilities()
{
    m_waiting = true;
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::capabilitiesAnswered);
}

void DesktopNotifier::capabilitiesAnswered(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    m_waiting = false;
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isError()) {
        // No service to show a notice: these go, the next asks again.
        m_queue.clear();
        return;
    }
    m_capabilitiesKnown = true;
    m_markup = reply.value().contains(QStringLiteral("body-markup"));
    sendNext();
}

void DesktopNotifier::send(const Notice &notice)
{
    const QString appId = QStringLiteral(SNAPDREDGE_APP_ID);
    QVariantMap hints{{QStringLiteral("desktop-entry"), appId},
                      {QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.urgency))}};
    if (!notice.category.isEmpty())
        hints.insert(QStringLiteral("category"), notice.category);
    // A service that reads markup would take a search named "Cats & <b>" for
    // broken markup; one that does not shows the text as it is.
    const QString body = m_markup ? notice.body.toHtmlEscaped() : notice.body;
    QDBusMessage message = call(QStringLiteral("Notify"));
    message << QStringLiteral("Snapdredge") << m_shownId << appId << notice.summary << body
            << QStringList{DefaultAction, QStringLiteral("Show")} << hints << qint32(-1);
    m_waiting = true;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::notifyAnswered);
}

void DesktopNotifier::notifyAnswered(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    m_waiting = false;
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        // The service went away: the next notice finds out afresh what it can do.
        m_shownId = 0;
        m_capabilitiesKnown = false;
    } else {
        m_shownId = reply.value();
    }
    sendNext();
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    if (id != 0 && id == m_shownId && action == DefaultAction)
        bringWindowForward();
}

void DesktopNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // Gone from the screen: the next notice is a new one, not a replacement.
    if (id != 0 && id == m_shownId) {
        m_shownId = 0;
        m_activationToken.clear();
    }
}

void DesktopNotifier::onActivationToken(uint id, const QString &token)
{
    if (id != 0 && id == m_shownId)
        m_activationToken = token;
}

void DesktopNotifier::bringWindowForward()
{
    // Qt's Wayland support activates the next window with this token.
    if (!m_activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", m_activationToken.toUtf8());
    m_activationToken.clear();
    // Out of the task bar as it was put there: a maximised window comes back maximised.
    m_window.setWindowState((m_window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}
