// Servers that answer "too many requests" or "unavailable": the host waits
// (what Retry-After says, or a back-off), other hosts go on, only the last of
// five tries counts as failed, and Stop and Continue keep the waiting work.

#include "crawl/hostwaits.h"
#include "support/crawlharness.h"
#include "support/httptestserver.h"
#include "support/searchtables.h"
#include "support/testimages.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

using Answer = HttpTestServer::Response;

// Builds a 40×30 PNG answer from TestImages::png; each route in these tests gets its own seed.
Answer png(int seed)
{
    return Answer::of(TestImages::png(40, 30, seed), "image/png");
}

// Builds a refusal with a short HTML body. The Retry-After header is added only when retryAfter is
// non-null, so passing QByteArray() sends no header at all and leaves the wait to the back-off
// rules.
HttpTestServer::Response busy(int status, const QByteArray &retryAfter)
{
    HttpTestServer::Response r;
    r.status = status;
    r.body = "<html><body>Slow down</body></html>";
    if (!retryAfter.isNull())
        r.extraHeaders.append({"Retry-After", retryAfter});
    return r;
}

QStringList requestOrder(const HttpTestServer &server)
{
    QStringList order;
    for (const HttpTestServer::Request &r : server.requests())
        order << QString::fromUtf8(r.header("Host")).section(u':', 0, 0) + r.pathAndQuery;
    return order;
}

} // namespace

class TestRetries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The server starts once for the whole case. init clears its log before each test, so
    // requestCount and requestOrder see only that test's requests.
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() { m_server.clearLog(); }

    // Rows give the expected HostWaits::delayMs for a header value and a try count. Numeric
    // seconds are trimmed and capped at 60000 ms (600 s gives 60000). The try count does not
    // change a header-given wait ("seconds with blanks" at try 4 still gives 2000). With no header
    // the wait is 1000 ms at try 1, 4000 at try 3, and capped at 60000 by try 9. Unparsable or
    // negative values fall back to that back-off ("soon" at try 2 gives 2000).
    void delays_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("tries");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("seconds") << QByteArray("3") << 1 << qint64(3000);
        QTest::newRow("seconds with blanks") << QByteArray(" 2 ") << 4 << qint64(2000);
        QTest::newRow("zero") << QByteArray("0") << 1 << qint64(0);
        QTest::newRow("more than a minute") << QByteArray("600") << 1 << qint64(60000);
        QTest::newRow("a date ten seconds on")
            << QByteArray("Sun, 13 Dec 2026 10:00:10 GMT") << 1 << qint64(10000);
        QTest::newRow("a date gone by") << QByteArray("Sun, 13 Dec 2026 09:00:00 GMT") << 1 << qint64(0);
        QTest::newRow("none, first try") << QByteArray() << 1 << qint64(1000);
        QTest::newRow("none, third try") << QByteArray() << 3 << qint64(4000);
        QTest::newRow("none, many tries") << QByteArray() << 9 << qint64(60000);
        QTest::newRow("nonsense") << QByteArray("soon") << 2 << qint64(2000);
        QTest::newRow("negative") << QByteArray("-5") << 1 << qint64(1000);
    }
    void delays()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, tries);
        QFETCH(qint64, ms);
        // A fixed "now" keeps the date rows exact: a date ten seconds after it gives 10000, and
        // one already past gives 0.
        const QDateTime now(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);
        QCOMPARE(HostWaits::delayMs(retryAfter, tries, now), ms);
    }

    // Rows expect the scheme and host lowercased, any port kept, the path dropped and a trailing
    // '/' always present.
    void hosts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("path") << "http://Site.Test/a/b.jpg"
                              << "http://site.test/";
        QTest::newRow("port") << "https://site.test:8443/x"
                              << "https://site.test:8443/";
        QTest::newRow("no path") << "http://site.test"
                                 << "http://site.test/";
    }
    void hosts()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QCOMPARE(HostWaits::hostOf(address), host);
    }

    // A picture refused twice with Retry-After is saved at its third try,
    // after the wait it was asked for; one refused every time fails after
    // five tries, with its reason once.
    void retryAfterIsHonoured()
    {
        // Both pictures are on the same host. b.png's one-entry sequence answers 429 to every
        // request, and the MaxTries count below relies on that.
        m_server.setRoute(
            QStringLiteral("/r/index.html"),
            Answer::of("<html><title>Busy</title><img src=\"a.png\"><img src=\"b.png\"></html>"));
        m_server.setRouteSequence(QStringLiteral("/r/a.png"), {busy(429, "1"), busy(503, "0"), png(1)});
        m_server.setRouteSequence(QStringLiteral("/r/b.png"), {busy(429, "0")});
        CrawlHarness h;
        QElapsedTimer t;
        t.start();
        QVERIFY(
            h.run([&]() { return h.engine->getAnyPicture(m_server.url(QStringLiteral("/r/index.html"))); }));
        // Only a.png's first refusal asks for a wait (1 s). Its second refusal says 0, so the run
        // must take at least one second.
        QVERIFY(t.elapsed() >= 1000);
        QCOMPARE(h.savedAddresses(), QStringList{m_server.url(QStringLiteral("/r/a.png"))});
        QCOMPARE(m_server.requestCount(QStringLiteral("/r/a.png")), 3);
        // b.png is asked exactly MaxTries times. Only then is it failed: one failure row holds the
        // last status as its reason, and the earlier refusals leave none.
        QCOMPARE(m_server.requestCount(QStringLiteral("/r/b.png")), HostWaits::MaxTries);
        const RunCounters &c = h.engine->counters();
        QCOMPARE(c.picturesSaved, 1);
        QCOMPARE(c.picturesFailed, 1);
        // Nothing may stay waiting once the run has finished.
        QCOMPARE(c.picturesPending, 0);
        const QList<QPair<QString, QString>> failures = h.engine->database().failures();
        QCOMPARE(failures, (QList<QPair<QString, QString>>{{m_server.url(QStringLiteral("/r/b.png")),
                                                            QStringLiteral("HTTP status 429")}}));
    }

    // Without Retry-After the host waits a second, then two.
    void backOffWithoutRetryAfter()
    {
        m_server.setRoute(QStringLiteral("/o/index.html"), Answer::of("<html><img src=\"a.png\"></html>"));
        // No header twice gives back-off waits of 1000 ms and then 2000 ms, which is why at least
        // 3000 ms must pass.
        m_server.setRouteSequence(QStringLiteral("/o/a.png"),
                                  {busy(429, QByteArray()), busy(429, QByteArray()), png(2)});
        CrawlHarness h;
        QElapsedTimer t;
        t.start();
        QVERIFY(
            h.run([&]() { return h.engine->getAnyPicture(m_server.url(QStringLiteral("/o/index.html"))); }));
        // On failure, the measured time is printed with the message.
        QVERIFY2(t.elapsed() >= 3000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(h.engine->counters().picturesSaved, 1);
        QCOMPARE(h.engine->counters().picturesFailed, 0);
    }

    // While one host waits, another one's pictures are fetched.
    void otherHostsGoOn()
    {
        const QString other = QStringLiteral("http://localhost:%1").arg(m_server.port());
        QByteArray html = "<html><img src=\"w.png\">";
        for (int i = 0; i < 4; ++i)
            html += "<img src=\"" + (other + QStringLiteral("/h/%1.png").arg(i)).toUtf8() + "\">";
        m_server.setRoute(QStringLiteral("/h/index.html"), Answer::of(html + "</html>"));
        // The first host waits 2 s after w.png's refusal. All four localhost pictures must be
        // requested before w.png is asked again.
        m_server.setRouteSequence(QStringLiteral("/h/w.png"), {busy(429, "2"), png(3)});
        for (int i = 0; i < 4; ++i)
            m_server.setRoute(QStringLiteral("/h/%1.png").arg(i), png(10 + i));
        CrawlHarness h;
        h.settings.thread_num = 2;
        QVERIFY(
            h.run([&]() { return h.engine->getAnyPicture(m_server.url(QStringLiteral("/h/index.html"))); }));
        QCOMPARE(h.engine->counters().picturesSaved, 5);
        const QStringList order = requestOrder(m_server);
        // lastIndexOf finds w.png's second request, the retry, rather than the refused first one.
        const qsizetype retried = order.lastIndexOf(QStringLiteral("127.0.0.1/h/w.png"));
        for (int i = 0; i < 4; ++i)
            QVERIFY(order.indexOf(QStringLiteral("localhost/h/%1.png").arg(i)) < retried);
    }

    // Stop while a host waits: its request goes back into its queue, the
    // counters stay, and Continue fetches it.
    void stopWhileWaiting()
    {
        m_server.setRoute(
            QStringLiteral("/s/index.html"),
            Answer::of("<html><title>Later</title><img src=\"a.png\"><img src=\"b.png\"></html>"));
        m_server.setRoute(QStringLiteral("/s/a.png"), png(4));
        // A 30 s wait keeps b.png waiting long enough for the test to stop the run first.
        m_server.setRouteSequence(QStringLiteral("/s/b.png"), {busy(503, "30"), png(5)});
        CrawlHarness h;
        h.engine->getAnyPicture(m_server.url(QStringLiteral("/s/index.html")));
        QTRY_COMPARE(m_server.requestCount(QStringLiteral("/s/b.png")), 1);
        QTRY_COMPARE(h.engine->counters().picturesSaved, 1);
        // A short pause, then a check that the engine is still running while b.png's host waits.
        QTest::qWait(100);
        QVERIFY(h.engine->isRunning());
        QCOMPARE(h.engine->counters().picturesPending, 1);
        // After stop, the refused picture is still counted as pending. Its address is back in the
        // database's picture queue, which is where continueRun picks it up.
        h.engine->stop();
        QVERIFY(!h.engine->isRunning());
        QCOMPARE(h.engine->counters().picturesPending, 1);
        QCOMPARE(h.column(SearchTables(h.engine->database()).pictureQueue(), QStringLiteral("Url")),
                 QStringList{m_server.url(QStringLiteral("/s/b.png"))});
        // The sequence's second entry serves the picture, so the continued run saves it with no
        // failure.
        QVERIFY(h.run([&]() { return h.engine->continueRun(); }));
        QCOMPARE(h.engine->counters().picturesSaved, 2);
        QCOMPARE(h.engine->counters().picturesFailed, 0);
    }

private:
    // One server is shared by every test. Each test uses its own path prefix (/r, /o, /h, /s), so
    // routes set by earlier tests do not collide.
    HttpTestServer m_server;
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRetries)
#include "tst_retries.moc"
