/*
 * Sends desktop notifications when a search ends or its start is refused, and drives the
 * launcher's progress. The constructor hears the host's messages and the window's run ends, and
 * follow() adds the engine's starts. An Attempt on the stack marks a start command in progress;
 * messageShown turns the first message shown during it, before any run began, into a refusal
 * notice. The static builders turn a search name, the counters and a reason into title, body,
 * urgency and category.
 */
#include "app/runnotices.h"

#include "app/launcherprogress.h"
#include "app/mainwindow.h"
#include "app/windowhost.h"
#include "crawl/crawlengine.h"
#include "store/runcounters.h"

namespace {

QString titled(const QString &what, const QString &name)
{
    // An empty name leaves the title bare: "Search finished", not "Search finished: ".
    return name.isEmpty() ? what : what + QStringLiteral(": ") + name;
}

QString pictures(int count)
{
    // pictures(1) gives "1 picture" and pictures(0) gives "0 pictures".
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

QString pages(int count)
{
    return count == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(count);
}

// What the counters panel of the status bar says ("pages:pictures->saved:failed"), in words.
QString savedAndFailed(const RunCounters &c)
{
    // Only the saved count gets a noun: 60 saved and 2 failed read "60 pictures saved, 2 failed".
    return QStringLiteral("%1 saved, %2 failed").arg(pictures(c.picturesSaved)).arg(c.picturesFailed);
}

} // namespace

RunNotices::RunNotices(MainWindow &window) : QObject(&window), m_window(window)
{
    m_notifier = new DesktopNotifier(window);
    // The launcher pulls the counters through this lambda; while there is no engine it gets
    // default-constructed counters.
    m_launcher = new LauncherProgress(
        [&window] {
            const CrawlEngine *engine = window.engine();
            return engine ? engine->counters() : RunCounters();
        },
        this);
    connect(&window.host(), &WindowHost::messageShown, this, &RunNotices::messageShown);
    connect(&window, &MainWindow::runEnded, this, &RunNotices::runEnded);
}

void RunNotices::follow(CrawlEngine &engine)
{
    m_engine = &engine;
    // runStarted hears only of starts after this call, while run ends and messages arrive through
    // the window and host from construction on.
    connect(&engine, &CrawlEngine::started, this, &RunNotices::runStarted);
}

RunNotices::Attempt::Attempt(RunNotices &notices, const QString &name) : m_notices(notices)
{
    // The post-increment compares the old depth, so only the outermost Attempt records anything.
    // It stores the trimmed name and whether the window was active, and its runBegan and told
    // start out false.
    if (m_notices.m_attemptDepth++ == 0)
        m_notices.m_attempt = Pending{name.trimmed(), m_notices.m_window.isActiveWindow()};
}

RunNotices::Attempt::~Attempt()
{
    // m_attempt is not cleared here: a depth of zero alone makes runStarted and messageShown
    // ignore its leftover contents.
    --m_notices.m_attemptDepth;
}

bool RunNotices::wanted(bool windowWasActive) const
{
    return m_window.settings().notifications && !windowWasActive;
}

void RunNotices::runStarted()
{
    // Only a run that begins inside a start command is marked; other starts leave the attempt
    // alone.
    if (m_attemptDepth > 0)
        m_attempt.runBegan = true;
    m_launcher->runStarted();
}

void RunNotices::runEnded(bool stopped)
{
    m_launcher->runEnded();
    // The launcher hears of the end first, so its progress ends even when no notification is
    // wanted. Here the window is judged as it is now, at the end of the run.
    if (!m_engine || !wanted(m_window.isActiveWindow()))
        return;
    // Stop, a full disk, a start page that could not be fetched: the run
    // ended before its work was done, as the status panel's stopped icon says.
    const Result outcome = m_engine->runOutcome();
    // A run that was not stopped but has a failed outcome is also reported as stopped, with
    // outcome.message as its reason.
    if (stopped || !outcome)
        m_notifier->notify(stoppedNotice(m_engine->searchName(), m_engine->counters(), outcome.message));
    else
        m_notifier->notify(finishedNotice(m_engine->searchName(), m_engine->counters()));
}

void RunNotices::messageShown(const QString &text)
{
    // Only the first message of a start that has not begun says why; a run
    // that began has its own end to tell.
    if (m_attemptDepth == 0 || m_attempt.runBegan || m_attempt.told)
        return;
    // told is set before wanted is checked, so later messages of the same attempt stay silent even
    // when the first one sent nothing.
    m_attempt.told = true;
    if (!wanted(m_attempt.windowWasActive))
        return;
    // A failure, unlike a refusal, leaves a failed outcome behind it.
    const bool failed = m_engine && !m_engine->runOutcome();
    m_notifier->notify(refusedNotice(m_attempt.name, text, failed));
}

DesktopNotifier::Notice RunNotices::finishedNotice(const QString &name, const RunCounters &counters)
{
    return {titled(QStringLiteral("Search finished"), name),
            QStringLiteral("%1 in %2.").arg(savedAndFailed(counters), hhmmss(counters.elapsedSeconds)),
            DesktopNotifier::Urgency::Normal, QStringLiteral("transfer.complete")};
}

DesktopNotifier::Notice RunNotices::stoppedNotice(const QString &name, const RunCounters &counters,
                                                  const QString &why)
{
    QString body = savedAndFailed(counters);
    // With 3 pages and 1 picture pending, the body gains "; 3 pages and 1 picture left for
    // Continue".
    if (counters.pagesPending > 0 || counters.picturesPending > 0)
        body += QStringLiteral("; %1 and %2 left for Continue")
                    .arg(pages(counters.pagesPending), pictures(counters.picturesPending));
    body += u'.';
    // The reason goes on a line of its own above the counts.
    if (!why.isEmpty())
        body = why + u'\n' + body;
    // A stop the user asked for is no failure.
    return {titled(QStringLiteral("Search stopped"), name), body,
            why.isEmpty() ? DesktopNotifier::Urgency::Normal : DesktopNotifier::Urgency::Critical,
            why.isEmpty() ? QStringLiteral("transfer") : QStringLiteral("transfer.error")};
}

DesktopNotifier::Notice RunNotices::refusedNotice(const QString &name, const QString &why, bool failed)
{
    // failed picks "could not start", Critical urgency and "transfer.error"; a refusal gets Normal
    // urgency and an empty category.
    return {
        titled(failed ? QStringLiteral("Search could not start") : QStringLiteral("Search refused"), name),
        why, failed ? DesktopNotifier::Urgency::Critical : DesktopNotifier::Urgency::Normal,
        failed ? QStringLiteral("transfer.error") : QString()};
}
