// The version check: the server's answer read field by field, and the request
// for it against a local server that answers, fails, stalls or says nothing
// of its length.

#include "support/httptestserver.h"
#include "update/programversion.h"
#include "update/versionanswer.h"
#include "update/versioncheck.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// What one check reported: its finished result, every progressChanged value in order, and whether
// receiving was emitted.
struct Run
{
    bool ok = false;
    // -1 here stands for a length that is not known.
    QList<int> progress;
    bool receiving = false;
};

// Runs one check to its end; onReceiving runs when the server's document starts.
Run runCheck(VersionCheck &check, const QString &address, const std::function<void()> &onReceiving = {})
{
    Run run;
    // The lambdas capture run by reference and fill it while the event loop runs inside the wait
    // below.
    QObject::connect(&check, &VersionCheck::progressChanged, [&run](int p) { run.progress << p; });
    QObject::connect(&check, &VersionCheck::receiving, [&] {
        run.receiving = true;
        if (onReceiving)
            onReceiving();
    });
    // The spy exists before start, so a finished emitted during start itself is still recorded.
    QSignalSpy finished(&check, &VersionCheck::finished);
    check.start(address);
    // If finished already came during start, waiting would block for a second emission that never
    // comes, so the wait runs only on an empty spy.
    if (finished.isEmpty() && !finished.wait(10000)) {
        // A check that never ends is no failed check.
        QTest::qFail("the check never finished", __FILE__, __LINE__);
        return run;
    }
    // The first argument of the first emission is the check's success.
    run.ok = finished.first().first().toBool();
    return run;
}

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT

    HttpTestServer m_server;

private Q_SLOTS:
    // One server serves the whole class; each test sets the route it needs before starting a
    // check.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void answer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opens");
        // The answer splits on bars: the third field keeps its line end, while the address that
        // opens has it trimmed.
        QTest::newRow("three fields, line end kept")
            << "snapdredge 3.1.0|2027-03-01|https://snapdredge.example/get\r\n"
            << "snapdredge 3.1.0"
            << "2027-03-01"
            << "https://snapdredge.example/get\r\n"
            << "https://snapdredge.example/get";
        // Text after a third bar is not kept in the address.
        QTest::newRow("a fourth field is cut off") << "v|d|http://a.example/|more"
                                                   << "v"
                                                   << "d"
                                                   << "http://a.example/"
                                                   << "http://a.example/";
        // With no bar the whole text, line end included, is the version, and there is no date and
        // no download.
        QTest::newRow("no bar: all of it is the version") << "snapdredge 3.1.0\r\n"
                                                          << "snapdredge 3.1.0\r\n"
                                                          << ""
                                                          << ""
                                                          << "";
        QTest::newRow("one bar") << "v|d"
                                 << "v"
                                 << "d"
                                 << ""
                                 << "";
        // The server's address goes to the browser only when it is a web address.
        QTest::newRow("a file is not opened") << "v|d|file:///etc/passwd"
                                              << "v"
                                              << "d"
                                              << "file:///etc/passwd"
                                              << "";
        // A javascript: address is likewise kept as text but gives an empty address to open.
        QTest::newRow("a program's scheme is not opened") << "v|d|javascript:alert(1)"
                                                          << "v"
                                                          << "d"
                                                          << "javascript:alert(1)"
                                                          << "";
    }
    void answer()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        QFETCH(QString, date);
        QFETCH(QString, address);
        QFETCH(QString, opens);
        const VersionAnswer a = VersionAnswer::parse(text);
        QCOMPARE(a.version, version);
        QCOMPARE(a.date, date);
        QCOMPARE(a.downloadAddress, address);
        // hasDownload follows only whether the third field is non-empty, so a file: address still
        // counts though it does not open.
        QCOMPARE(a.hasDownload(), !address.isEmpty());
        QCOMPARE(a.downloadUrl().toString(), opens);
    }

    void ownVersion()
    {
        // The expected text is a fixed prefix followed by the build's version macro.
        QCOMPARE(ownVersionString(), QStringLiteral("snapdredge " SNAPDREDGE_VERSION));
        // Only the exact text is the same version.
        VersionAnswer a;
        a.version = ownVersionString();
        QVERIFY(a.isSameVersion(ownVersionString()));
        // The comparison is case-sensitive.
        a.version = ownVersionString().toUpper();
        QVERIFY(!a.isSameVersion(ownVersionString()));
        // A trailing space is not trimmed, so it makes the version differ.
        a.version = ownVersionString() + u' ';
        QVERIFY(!a.isSameVersion(ownVersionString()));

        // "3.0.100" splits into the major and minor part and a service release number.
        const AboutVersion about = aboutVersion(QStringLiteral("3.0.100"));
        QCOMPARE(about.version, QStringLiteral("Version 3.0"));
        QCOMPARE(about.serviceRelease, QStringLiteral("(SR 100)"));
    }

    void documentAddress()
    {
        // The document name is added after the address, and a slash is added only when none ends
        // it.
        QCOMPARE(VersionCheck::documentAddress(QStringLiteral("https://snapdredge.example/")),
                 QStringLiteral("https://snapdredge.example/ver2003.txt"));
        // Blanks around the address are trimmed, and the missing slash is added.
        QCOMPARE(VersionCheck::documentAddress(QStringLiteral(" http://h.example/updates ")),
                 QStringLiteral("http://h.example/updates/ver2003.txt"));
    }

    void request_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("version");
        // A 60-byte body, so 16-byte pieces give four steps.
        const QByteArray body = "snapdredge 3.1.0|2027-03-01|https://snapdredge.example/get\r\n";
        QTest::newRow("with length") << 200 << true << body << true << "snapdredge 3.1.0";
        QTest::newRow("without length") << 200 << false << body << true << "snapdredge 3.1.0";
        QTest::newRow("error answer") << 404 << true << body << false << "";
        // Status 200 without a bar fails: the whole text becomes the version, but there is no
        // download.
        QTest::newRow("no bar") << 200 << true << QByteArray("snapdredge 3.1.0, released in March") << false
                                << "snapdredge 3.1.0, released in March";
    }
    void request()
    {
        QFETCH(int, status);
        QFETCH(bool, withLength);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, version);
        HttpTestServer::Response r;
        r.status = status;
        r.contentType = "text/plain";
        r.body = body;
        r.contentLength = withLength;
        // In pieces, so the progress has steps to show.
        r.trickleBytes = 16;
        // Pieces go out 20 ms apart, so the progress signals arrive separately rather than all at
        // once.
        r.trickleIntervalMs = 20;
        m_server.setRoute(QStringLiteral("/ver2003.txt"), r);

        VersionCheck check;
        const Run run = runCheck(check, VersionCheck::documentAddress(m_server.baseUrl()));
        QCOMPARE(run.ok, ok);
        // receiving is emitted for the 404 page too, since a document still arrives.
        QVERIFY(run.receiving);
        QCOMPARE(check.answer().version, version);
        QCOMPARE(check.answer().hasDownload(), ok);
        // Progress is checked only for a successful answer.
        if (status != 200)
            return;
        if (withLength) {
            // With a length known, no step reports unknown; the values never fall and end at 100.
            QVERIFY(!run.progress.contains(-1));
            QVERIFY2(run.progress.size() > 2, "the progress moves with the pieces");
            QVERIFY(std::is_sorted(run.progress.cbegin(), run.progress.cend()));
            QCOMPARE(run.progress.last(), 100);
        } else {
            // Nothing to divide by: no made-up percentage, only "unknown".
            QCOMPARE(run.progress, QList<int>{-1});
        }
    }

    void unreachableServer()
    {
        // A port that was ours a moment ago, and now has no one listening.
        auto closed = std::make_unique<HttpTestServer>();
        QVERIFY(closed->start());
        const QString address = VersionCheck::documentAddress(closed->baseUrl());
        // Destroying the server closes its port, so the check meets a refused connection.
        closed.reset();
        VersionCheck check;
        QVERIFY(!runCheck(check, address).ok);
        QVERIFY(!check.answer().hasDownload());
    }

    void cancelWhileTheServerStalls_data()
    {
        QTest::addColumn<bool>("afterHeaders");
        QTest::newRow("before the headers") << false;
        QTest::newRow("after the headers") << true;
    }
    void cancelWhileTheServerStalls()
    {
        QFETCH(bool, afterHeaders);
        HttpTestServer::Response r;
        r.body = "snapdredge 3.1.0|2027-03-01|https://snapdredge.example/get";
        r.silentAfterHeaders = afterHeaders;
        // Before headers the server holds back for 60 s, far longer than the test waits; after
        // headers it sends them and then falls silent.
        r.headerDelayMs = afterHeaders ? 0 : 60000;
        m_server.setRoute(QStringLiteral("/ver2003.txt"), r);

        VersionCheck check;
        QElapsedTimer clock;
        clock.start();
        // receiving never fires without headers, so this cancel is timed from before start; the
        // other case cancels 100 ms after receiving.
        if (!afterHeaders)
            QTimer::singleShot(200, &check, &VersionCheck::cancel);
        const Run run = runCheck(check, VersionCheck::documentAddress(m_server.baseUrl()),
                                 [&check] { QTimer::singleShot(100, &check, &VersionCheck::cancel); });
        QVERIFY(!run.ok);
        // receiving is emitted only in the case where the headers arrive.
        QCOMPARE(run.receiving, afterHeaders);
        QVERIFY(!check.answer().hasDownload());
        QVERIFY(!check.isRunning());
        // Well under both the 60 s delay and runCheck's 10 s wait, so the finish comes from the
        // cancel.
        QVERIFY2(clock.elapsed() < 5000, "a cancel ends the wait at once");
    }

    void silenceEndsTheCheck()
    {
        HttpTestServer::Response r;
        r.body = "snapdredge 3.1.0|2027-03-01|https://snapdredge.example/get";
        r.silentAfterHeaders = true;
        m_server.setRoute(QStringLiteral("/ver2003.txt"), r);
        VersionCheck check;
        // After 300 ms with nothing received the check ends as failed; the server would otherwise
        // stay silent.
        check.setTimeoutMs(300);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runCheck(check, VersionCheck::documentAddress(m_server.baseUrl())).ok);
        // Far under runCheck's 10 s wait, so the finish comes from the check's own timeout.
        QVERIFY(clock.elapsed() < 5000);
    }
};

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
