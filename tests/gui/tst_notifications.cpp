// What the desktop hears of the main window's searches: notifications to a
// fake notification service and progress updates to a fake dock, both on a
// private session bus (ctest runs this under dbus-run-session), and a run
// with no session bus at all (the entry tst_notifications_nobus).

#include "app/launcherprogress.h"
#include "app/mainwindow.h"
#include "app/runnotices.h"
#include "app/statuspanelbar.h"
#include "crawl/crawlengine.h"
#include "crawl/startchecks.h"
#include "messageboxanswerer.h"
#include "openmainwindow.h"
#include "support/httptestserver.h"
#include "support/testenv.h"
#include "support/testimages.h"
#include "support/testsite.h"
#include "whilemodal.h"

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

constexpr int RunTimeout = 60000;
const QString AppId = QStringLiteral(SNAPDREDGE_APP_ID);

// Set by the ctest entry that runs without a session bus.
bool withoutBus()
{
    return qEnvironmentVariableIsSet("SNAPDREDGE_TEST_NO_BUS");
}

} // namespace

// A notification service of our own on its own connection: it takes the
// name the desktop's would, answers as one, and keeps every call.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0; // what the service answered
        // A message box of the program was up when the call came.
        bool boxUp = false;
    };

    bool start()
    {
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications")));
        return m_bus->isConnected() &&
               m_bus->registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                     QDBusConnection::ExportScriptableContents) &&
               m_bus->registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    QList<Call> calls;
    bool markup = true;

    // What the desktop sends when the user clicks a notification or it goes.
    void click(uint id, const QString &action) { Q_EMIT ActionInvoked(id, action); }
    void close(uint id) { Q_EMIT NotificationClosed(id, 2); }

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString &icon,
                             const QString &summary, const QString &body, const QStringList &actions,
                             const QVariantMap &hints, int timeout)
    {
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        const bool boxUp = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        calls << Call{appName, replacesId, icon, summary, body, actions, hints, timeout, id, boxUp};
        return id;
    }
    Q_SCRIPTABLE void CloseNotification(uint id) { close(id); }
    Q_SCRIPTABLE QStringList GetCapabilities()
    {
        QStringList caps{QStringLiteral("body"), QStringLiteral("actions")};
        if (markup)
            caps << QStringLiteral("body-markup");
        return caps;
    }
    Q_SCRIPTABLE QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("Snapdredge tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }

Q_SIGNALS:
    Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString &actionKey);

private:
    std::unique_ptr<QDBusConnection> m_bus;
    uint m_lastId = 0;
};

// A dock of our own: every LauncherEntry Update on the bus, from anyone.
class FakeDock : public QObject
{
    Q_OBJECT
public:
    struct Update
    {
        QString path;
        QString uri;
        QVariantMap properties;
    };

    bool start()
    {
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-dock")));
        return m_bus->isConnected() &&
               m_bus->connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                              QStringLiteral("Update"), this,
                              SLOT(onUpdate(QString, QVariantMap, QDBusMessage)));
    }

    QList<Update> updates;

private Q_SLOTS:
    void onUpdate(const QString &uri, const QVariantMap &properties, const QDBusMessage &message)
    {
        updates << Update{message.path(), uri, properties};
    }

private:
    std::unique_ptr<QDBusConnection> m_bus;
};

namespace {

// A private home, the main window as the program sets it up, the answers to
// its message boxes, and a window of another program to go away to.
struct Desktop
{
    TestEnv env;
    std::unique_ptr<MainWindow> form;
    MessageBoxAnswerer boxes;
    QWidget elsewhere;

    bool open() { return openMainWindow(form) && QTest::qWaitForWindowActive(form.get()); }
    CrawlEngine *engine() const { return form->engine(); }

    // The user goes to another program: the main window is no longer the active one.
    bool goElsewhere()
    {
        elsewhere.resize(200, 100);
        elsewhere.show();
        elsewhere.activateWindow();
        return QTest::qWaitForWindowActive(&elsewhere) &&
               QTest::qWaitFor([this] { return !form->isActiveWindow(); });
    }
    // Get any picture from the URL bar, as its menu entry does.
    void start(const QString &address)
    {
        form->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(address);
        runCommand(*form, "Getanypicture1");
    }
    bool waitForIdle() const
    {
        return QTest::qWaitFor([this] { return !engine()->isRunning(); }, RunTimeout);
    }
};

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void runOutcomes_data();
    void runOutcomes();
    void activeWindowGetsNone();
    void settingOffSendsNothing();
    void refusalToldBeforeItsBox();
    void refusalFromTheActiveWindow();
    void replacesUntilClosed();
    void clickBringsTheWindowForward();
    void dockShowsProgressWhileRunning();
    void noSessionBus();

private:
    // A refusal while away, and its notice in: every notice the window made
    // before it is in too (they go out one after the other, in order).
    void refuseAndWait(Desktop &d, int callsBefore);

    HttpTestServer m_server;
    TestSite::DepthSite m_depth;
    TestSite::BigSite m_big;
    FakeNotifications m_notifications;
    FakeDock m_dock;
};

void TestNotifications::initTestCase()
{
    QVERIFY(m_server.start());
    TestSite site(m_server);
    m_depth = site.buildDepthSite();
    m_big = site.buildBigSite(QStringLiteral("/big"), 6, 40);
    // Two pictures, the second slow to answer.
    m_server.setRoute(QStringLiteral("/slow/index.html"),
                      HttpTestServer::Response::of("<html><title>Slow</title><img src=\"a.png\"><img "
                                                   "src=\"b.png\"></html>"));
    m_server.setRoute(QStringLiteral("/slow/a.png"),
                      HttpTestServer::Response::of(TestImages::png(40, 30), "image/png"));
    HttpTestServer::Response slow = HttpTestServer::Response::of(TestImages::png(50, 40, 1), "image/png");
    slow.headerDelayMs = 1200;
    m_server.setRoute(QStringLiteral("/slow/b.png"), slow);
    if (withoutBus())
        return;
    // A desktop's own service would answer instead of ours.
    QVERIFY2(m_notifications.start(),
             "run under a private session bus: dbus-run-session -- tst_notifications");
    QVERIFY(m_dock.start());
}

void TestNotifications::init()
{
    if (withoutBus() != (QString::fromLatin1(QTest::currentTestFunction()) == u"noSessionBus"))
        QSKIP("runs in the other ctest entry (with or without a session bus)");
    m_notifications.calls.clear();
    m_notifications.markup = true;
    m_dock.updates.clear();
    m_server.setResponseDelay(0);
}

void TestNotifications::refuseAndWait(Desktop &d, int callsBefore)
{
    // No other test refuses for an empty sub-folder name: this notice is
    // told from every other.
    const QString kept = d.form->settings().subdirectory;
    d.form->settings().subdirectory.clear();
    d.start(m_depth.start);
    d.form->settings().subdirectory = kept;
    const QString body = m_notifications.markup ? StartText::MustInputSubdirectory.toHtmlEscaped()
                                                : StartText::MustInputSubdirectory;
    QTRY_VERIFY(m_notifications.calls.size() > callsBefore && m_notifications.calls.last().body == body);
}

// Each way a search started from the window ends, as the notification tells it.
void TestNotifications::runOutcomes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("urgency");
    QTest::addColumn<QString>("category");
    QTest::newRow("finished") << "finish"
                              << "Search finished" << 1 << "transfer.complete";
    QTest::newRow("stopped") << "stop"
                             << "Search stopped" << 1 << "transfer";
    QTest::newRow("start page not fetched") << "missing"
                                            << "Search stopped" << 2 << "transfer.error";
    QTest::newRow("refused, markup") << "refuse"
                                     << "Search refused" << 1 << "";
    QTest::newRow("refused, plain text") << "refuse plain"
                                         << "Search refused" << 1 << "";
}

void TestNotifications::runOutcomes()
{
    QFETCH(QString, how);
    QFETCH(QString, summary);
    QFETCH(int, urgency);
    QFETCH(QString, category);
    Desktop d;
    QVERIFY(d.open());
    QVERIFY(d.goElsewhere());
    m_notifications.markup = how != u"refuse plain";

    QString name;
    QStringList bodyHas;
    QString body;
    if (how == u"finish") {
        d.start(m_depth.start);
        QVERIFY(d.waitForIdle());
    } else if (how == u"stop") {
        m_server.setResponseDelay(100);
        d.start(m_big.start);
        QTRY_VERIFY_WITH_TIMEOUT(d.engine()->counters().picturesSaved >= 2, RunTimeout);
        QVERIFY(runCommand(*d.form, "Stop1"));
        QVERIFY(!d.engine()->isRunning());
        bodyHas << QStringLiteral("left for Continue");
    } else if (how == u"missing") {
        d.start(m_server.url(QStringLiteral("/nothing-here/index.html")));
        QVERIFY(d.waitForIdle());
        QVERIFY(!d.engine()->runOutcome());
        bodyHas << d.engine()->runOutcome().message + u'\n';
    } else {
        // A sub-folder name with characters a folder cannot have.
        d.form->settings().subdirectory = QStringLiteral("a<b>&c");
        d.start(m_depth.start);
        name = m_depth.start;
        body =
            m_notifications.markup ? StartText::BadSubdirectory.toHtmlEscaped() : StartText::BadSubdirectory;
        QCOMPARE(d.boxes.texts(), QStringList{StartText::BadSubdirectory});
    }
    if (name.isEmpty()) {
        name = d.engine()->searchName();
        const RunCounters &c = d.engine()->counters();
        // The counters the status bar shows, in words.
        bodyHas << QStringLiteral("%1 pictures saved, %2 failed").arg(c.picturesSaved).arg(c.picturesFailed);
        QVERIFY(c.picturesSaved != 1);
    }

    QTRY_COMPARE(m_notifications.calls.size(), 1);
    const FakeNotifications::Call call = m_notifications.calls.first();
    QCOMPARE(call.appName, QStringLiteral("Snapdredge"));
    QCOMPARE(call.icon, AppId);
    QCOMPARE(call.summary, summary + QStringLiteral(": ") + name);
    for (const QString &part : std::as_const(bodyHas))
        QVERIFY2(call.body.contains(part), qPrintable(call.body));
    if (!body.isEmpty())
        QCOMPARE(call.body, body);
    QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Show")}));
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), AppId);
    QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), urgency);
    QCOMPARE(call.hints.value(QStringLiteral("category")).toString(), category);
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.timeout, -1);
}

// The user watching the window needs no notification of what it shows.
void TestNotifications::activeWindowGetsNone()
{
    Desktop d;
    QVERIFY(d.open());
    d.start(m_depth.start);
    QVERIFY(d.waitForIdle());
    QVERIFY(d.form->isActiveWindow());
    // A refusal while away: had the finish sent a notice, it would be in first.
    QVERIFY(d.goElsewhere());
    refuseAndWait(d, 0);
    QCOMPARE(m_notifications.calls.size(), 1);
}

void TestNotifications::settingOffSendsNothing()
{
    Desktop d;
    QVERIFY(d.open());
    QVERIFY(d.goElsewhere());
    d.form->settings().notifications = false;
    d.start(m_depth.start);
    QVERIFY(d.waitForIdle());
    d.start(QString());
    QCOMPARE(d.boxes.texts().last(), StartText::MustInputUrl);

    d.form->settings().notifications = true;
    refuseAndWait(d, 0);
    QCOMPARE(m_notifications.calls.size(), 1);
}

// The box that says why a start was refused may open over a minimised
// window: the notification does not wait for it to be answered.
void TestNotifications::refusalToldBeforeItsBox()
{
    Desktop d;
    QVERIFY(d.open());
    QVERIFY(d.goElsewhere());
    d.boxes.holdUntil([this] { return !m_notifications.calls.isEmpty(); });
    d.start(QString());
    QCOMPARE(d.boxes.texts(), QStringList{StartText::MustInputUrl});
    QCOMPARE(m_notifications.calls.size(), 1);
    QVERIFY(m_notifications.calls.first().boxUp);
}

// A start given in the window is refused in front of the user, even when
// the Options dialog it shows first has taken the focus meanwhile.
void TestNotifications::refusalFromTheActiveWindow()
{
    Desktop d;
    QVERIFY(d.open());
    d.form->settings().isshowoption = true;
    const bool asked = whileModal(
        [&] { d.start(QString()); },
        [](QDialog *options) { options->findChild<QPushButton *>(QStringLiteral("Button1"))->click(); });
    QVERIFY(asked);
    QCOMPARE(d.boxes.texts(), QStringList{StartText::MustInputUrl});

    d.form->settings().isshowoption = false;
    QVERIFY(d.goElsewhere());
    refuseAndWait(d, 0);
    QCOMPARE(m_notifications.calls.size(), 1);
}

// One notice of the window on screen at a time: each replaces the one
// before, until the desktop says it is gone.
void TestNotifications::replacesUntilClosed()
{
    Desktop d;
    QVERIFY(d.open());
    QVERIFY(d.goElsewhere());
    refuseAndWait(d, 0);
    const uint first = m_notifications.calls.last().id;
    // The service has the call; its answer, with the id, is still on its way.
    QTRY_COMPARE(d.form->notices().notifier().shownId(), first);
    refuseAndWait(d, 1);
    QCOMPARE(m_notifications.calls.last().replacesId, first);

    // Another program's notice going says nothing about ours. The service's
    // signals come in order: once the click on ours is seen, the close was.
    m_notifications.close(first + 100);
    m_notifications.click(first, QStringLiteral("default"));
    QTRY_VERIFY(d.form->isActiveWindow());
    QCOMPARE(d.form->notices().notifier().shownId(), first);

    QVERIFY(d.goElsewhere());
    m_notifications.close(first);
    QTRY_COMPARE(d.form->notices().notifier().shownId(), 0u);
    refuseAndWait(d, 2);
    QCOMPARE(m_notifications.calls.last().replacesId, 0u);
}

// Clicking the notice brings the window forward; clicks on other programs'
// notices, or on another action, leave it where it is.
void TestNotifications::clickBringsTheWindowForward()
{
    Desktop d;
    QVERIFY(d.open());
    QVERIFY(d.goElsewhere());
    refuseAndWait(d, 0);
    const uint id = m_notifications.calls.last().id;
    m_notifications.click(id + 100, QStringLiteral("default"));
    m_notifications.click(id, QStringLiteral("other"));
    // The service's signals come in order: once the close is seen, the clicks were.
    m_notifications.close(id);
    QTRY_COMPARE(d.form->notices().notifier().shownId(), 0u);
    QVERIFY(!d.form->isActiveWindow());

    refuseAndWait(d, 1);
    m_notifications.click(m_notifications.calls.last().id, QStringLiteral("default"));
    QTRY_VERIFY(d.form->isActiveWindow());
}

// The task bar follows a run: one picture saved of two known is half done,
// and the icon shows it until the run ends. While the second picture takes
// its time nothing changes, and nothing is sent again.
void TestNotifications::dockShowsProgressWhileRunning()
{
    Desktop d;
    QVERIFY(d.open());
    d.start(m_server.url(QStringLiteral("/slow/index.html")));
    QVERIFY(d.waitForIdle());
    QCOMPARE(d.engine()->counters().picturesSaved, 2);
    QTRY_VERIFY(!m_dock.updates.isEmpty() &&
                !m_dock.updates.last().properties.value(QStringLiteral("progress-visible")).toBool());

    const QList<FakeDock::Update> seen = m_dock.updates;
    bool halfDone = false;
    for (qsizetype i = 0; i < seen.size(); ++i) {
        const FakeDock::Update &u = seen.at(i);
        QCOMPARE(u.path, LauncherProgress::objectPath());
        QCOMPARE(u.uri, QStringLiteral("application://") + AppId + QStringLiteral(".desktop"));
        const bool last = i + 1 == seen.size();
        QCOMPARE(u.properties.value(QStringLiteral("progress-visible")).toBool(), !last);
        if (last)
            break;
        const double progress = u.properties.value(QStringLiteral("progress")).toDouble();
        const qlonglong count = u.properties.value(QStringLiteral("count")).toLongLong();
        QVERIFY(progress >= 0.0 && progress <= 1.0);
        QCOMPARE(u.properties.value(QStringLiteral("count-visible")).toBool(), count > 0);
        if (count == 1) {
            QCOMPARE(progress, 0.5);
            halfDone = true;
        }
        if (i > 0)
            QVERIFY2(u.properties != seen.at(i - 1).properties, qPrintable(QString::number(i)));
    }
    QVERIFY(halfDone);
}

// Without a session bus the program runs its searches as ever: nothing
// fails, nothing is asked, nothing waits.
void TestNotifications::noSessionBus()
{
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("d-?bus|session bus"), QRegularExpression::CaseInsensitiveOption));
    QVERIFY(!QDBusConnection::sessionBus().isConnected());
    Desktop d;
    QVERIFY(d.open());
    QVERIFY(d.goElsewhere());
    d.start(m_depth.start);
    QVERIFY(d.waitForIdle());
    QVERIFY(d.engine()->runOutcome());
    QVERIFY(d.engine()->counters().picturesSaved > 0);
    QCOMPARE(d.form->mainLayout().status()->statusText(), QStringLiteral("Finished"));
    QVERIFY(d.boxes.texts().isEmpty());
    // A refusal says why in its box, and only there.
    d.start(QString());
    QCOMPARE(d.boxes.texts(), QStringList{StartText::MustInputUrl});
    QVERIFY(!d.engine()->isRunning());
}

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
