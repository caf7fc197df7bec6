#pragma once

#include "app/desktopnotifier.h"

#include <QObject>

class CrawlEngine;
class LauncherProgress;
class MainWindow;
struct RunCounters;

// What the desktop hears of the searches started from the main window: a
// notification when a run finishes, stops before its work is done, or its
// start is refused, and the run's progress on the task bar or dock.
//
// A notification is for the user who is elsewhere: it goes out only while
// the main window is not the active window (minimised, behind another
// program, or the user in the URL basket), and only with "notifications" on.
// A refusal is judged by the window as it was when the start command was
// given, since the message box that says why takes the focus; the
// notification goes out before that box, which may open over a minimised
// window where nobody sees it.
class RunNotices : public QObject
{
    Q_OBJECT
public:
    explicit RunNotices(MainWindow &window);

    // Follows the engine's runs from now on.
    void follow(CrawlEngine &engine);

    // A start command of the window, while it lasts: what the engine shows
    // (a warning or an error) before its run begins is why it was refused.
    class Attempt
    {
    public:
        // `name`: what the user would know the search by (its address, or
        // the name of the search continued).
        Attempt(RunNotices &notices, const QString &name);
        ~Attempt();
        Attempt(const Attempt &) = delete;
        Attempt &operator=(const Attempt &) = delete;

    private:
        RunNotices &m_notices;
    };

    DesktopNotifier &notifier() const { return *m_notifier; }
    LauncherProgress &launcher() const { return *m_launcher; }

    // The texts of the three notices, from the engine's counters and its words.
    static DesktopNotifier::Notice finishedNotice(const QString &name, const RunCounters &counters);
    static DesktopNotifier::Notice stoppedNotice(const QString &name, const RunCounters &counters,
                                                 const QString &why);
    static DesktopNotifier::Notice refusedNotice(const QString &name, const QString &why, bool failed);

private:
    void runStarted();
    void runEnded(bool stopped);
    void messageShown(const QString &text);
    bool wanted(bool windowWasActive) const;

    struct Pending
    {
        QString name;
        bool windowWasActive = false;
        bool runBegan = false;
        bool told = false;
    };

    MainWindow &m_window;
    DesktopNotifier *m_notifier = nullptr;
    LauncherProgress *m_launcher = nullptr;
    CrawlEngine *m_engine = nullptr;
    // The start command going on, if any; nested starts (none today) keep the outer.
    Pending m_attempt;
    int m_attemptDepth = 0;
};
