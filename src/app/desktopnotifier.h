#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;
class QWidget;

// The desktop's notifications (org.freedesktop.Notifications on the session
// bus) for one window: each notice replaces the window's one before rather
// than stacking, and clicking it brings the window forward. Every call goes
// out without waiting for its answer, so a slow or hung notification service
// never holds the window up; where no session bus or no such service runs,
// nothing happens at all: no error, no message.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    // The values of the "urgency" hint.
    enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

    struct Notice
    {
        QString summary;
        // Plain text; escaped for a service that reads markup in the body.
        QString body;
        Urgency urgency = Urgency::Normal;
        // One of the notification categories ("transfer.complete"), or empty.
        QString category;
    };

    explicit DesktopNotifier(QWidget &window);

    void notify(const Notice &notice);
    // The id the service gave the window's notice on screen; 0 for none.
    uint shownId() const { return m_shownId; }

private Q_SLOTS:
    // The service's signals, for every notification on the desktop.
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);
    void onActivationToken(uint id, const QString &token);

private:
    bool connectToBus();
    // The next notice goes out once the call before it has answered: its id
    // is the one the next replaces. None is dropped, so each shows in turn
    // and the last stays.
    void sendNext();
    void askCapabilities();
    void send(const Notice &notice);
    void capabilitiesAnswered(QDBusPendingCallWatcher *watcher);
    void notifyAnswered(QDBusPendingCallWatcher *watcher);
    void bringWindowForward();

    QWidget &m_window;
    bool m_triedBus = false;
    bool m_connected = false;
    bool m_waiting = false;
    bool m_capabilitiesKnown = false;
    bool m_markup = false;
    uint m_shownId = 0;
    QList<Notice> m_queue;
    // Lets a Wayland compositor hand the focus to the window the click was for.
    QString m_activationToken;
};
