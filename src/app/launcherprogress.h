#pragma once

#include "store/runcounters.h"

#include <QObject>
#include <QTimer>
#include <functional>

// A run's progress on the task bar or dock, where it listens for
// com.canonical.Unity.LauncherEntry (KDE Plasma, Dash to Dock, Unity, …):
// the share done and the pictures saved on the program's icon while a search
// runs, gone when it ends. The signal goes out on the session bus at most
// every UpdateInterval and only when what it shows changed; without a
// session bus nothing is sent.
class LauncherProgress : public QObject
{
    Q_OBJECT
public:
    static constexpr int UpdateInterval = 250; // ms: four updates a second at most

    // `counters` gives the open search's counters as the status bar shows them.
    LauncherProgress(std::function<RunCounters()> counters, QObject *parent);

    // The object path the signal is sent from, made of the app id.
    static QString objectPath();
    // The program's desktop entry as the signal names it.
    static QString appUri();

    void runStarted();
    void runEnded();

private:
    void update();
    void send(double progress, int count, bool visible);

    std::function<RunCounters()> m_counters;
    QTimer m_timer;
    bool m_shown = false;
    int m_percent = -1;
    int m_count = -1;
};
