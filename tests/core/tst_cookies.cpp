// Cookies from a Netscape cookies.txt: which lines are cookies, which
// addresses each goes to, and that a run sends them to their own host only,
// across redirects too, and never shows their values.

#include "platform/cookiefile.h"
#include "support/crawlharness.h"
#include "support/httptestserver.h"
#include "support/testenv.h"
#include "support/testimages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>

namespace {

// Writes text to cookies.txt in dir, replacing any earlier file, and returns its path, or an empty
// path when the file cannot be opened; the data is flushed when f closes at return.
QString writeFile(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("cookies.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(text);
    return path;
}

using Answer = HttpTestServer::Response;

// A 30 by 20 PNG answer; each route below gives it its own seed.
Answer png(int seed)
{
    return Answer::of(TestImages::png(30, 20, seed), "image/png");
}

// Fixed time passed to headerFor so that the expiry rows do not depend on the clock: 1000 lies
// before it and 1900000000 after it.
constexpr qint64 Now = 1800000000;

} // namespace

class TestCookies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reading()
    {
        QTemporaryDir dir;
        // Of the eight lines, three are cookies. The comment and the blank line are skipped, and
        // lines ending in CR LF are read. The #HttpOnly_ prefix marks a cookie, not a comment, and
        // a line with six fields keeps an empty value. Lines with no tabs, with an expiry that is
        // not a number, or with an extra field are refused.
        const QString path =
            writeFile(dir, "# Netscape HTTP Cookie File\r\n"
                           "\r\n"
                           ".site.test\tTRUE\t/\tFALSE\t0\tsid\tabc\r\n"
                           "#HttpOnly_shop.test\tFALSE\t/cart\tTRUE\t1900000000\ttoken\txyz\n"
                           "plain.test\tFALSE\t/\tFALSE\t0\tempty\n"
                           "broken line without tabs\n"
                           "bad.test\tFALSE\t/\tFALSE\tsoon\tn\tv\n"
                           "evil.test\tFALSE\t/\tFALSE\t0\tn\tv;\tinjected\n");
        CookieFile file;
        QVERIFY(file.load(path));
        QCOMPARE(file.cookies().size(), 3);
        const CookieFile::Cookie &sid = file.cookies().at(0);
        // The leading dot is dropped from the stored domain, and TRUE in the second field sets
        // subdomains.
        QCOMPARE(sid.domain, QStringLiteral("site.test"));
        QVERIFY(sid.subdomains);
        QCOMPARE(sid.name, QByteArray("sid"));
        QCOMPARE(sid.value, QByteArray("abc"));
        const CookieFile::Cookie &token = file.cookies().at(1);
        QCOMPARE(token.domain, QStringLiteral("shop.test"));
        QVERIFY(!token.subdomains);
        QVERIFY(token.secure);
        QCOMPARE(token.path, QStringLiteral("/cart"));
        QCOMPARE(token.expires, qint64(1900000000));
        QCOMPARE(file.cookies().at(2).value, QByteArray());

        // load returns a Result that tests false for a missing file and carries a message.
        const Result missing = file.load(dir.filePath(QStringLiteral("missing.txt")));
        QVERIFY(!missing);
        QVERIFY(!missing.message.isEmpty());
    }

    void matching_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("sent");
        // Each row loads one line and asks for the header of one address at Now; sent means
        // exactly "n=v" comes back, otherwise the header is empty.
        QTest::newRow("same host") << "site.test\tFALSE\t/\tFALSE\t0\tn\tv"
                                   << "http://site.test/a" << true;
        QTest::newRow("host in other case") << "site.test\tFALSE\t/\tFALSE\t0\tn\tv"
                                            << "http://SITE.test/" << true;
        QTest::newRow("sub-domain without the flag") << "site.test\tFALSE\t/\tFALSE\t0\tn\tv"
                                                     << "http://www.site.test/" << false;
        QTest::newRow("sub-domain with the flag") << "site.test\tTRUE\t/\tFALSE\t0\tn\tv"
                                                  << "http://www.site.test/" << true;
        // Subdomains match by whole labels: evilsite.test ends with site.test but is not below it.
        QTest::newRow("a name that merely ends alike") << ".site.test\tTRUE\t/\tFALSE\t0\tn\tv"
                                                       << "http://evilsite.test/" << false;
        QTest::newRow("other host") << "site.test\tTRUE\t/\tFALSE\t0\tn\tv"
                                    << "http://other.test/" << false;
        // A numeric host gets no subdomain match, so a domain that is the tail of an IP address is
        // never sent, while the exact address is.
        QTest::newRow("an address's tail as a domain") << ".0.0.1\tTRUE\t/\tFALSE\t0\tn\tv"
                                                       << "http://127.0.0.1:8080/" << false;
        QTest::newRow("the address itself") << "127.0.0.1\tFALSE\t/\tFALSE\t0\tn\tv"
                                            << "http://127.0.0.1:8080/" << true;
        // The cookie path must be followed by a slash boundary: /shop matches /shop/a but not
        // /shopping.
        QTest::newRow("path prefix") << "site.test\tFALSE\t/shop\tFALSE\t0\tn\tv"
                                     << "http://site.test/shop/a" << true;
        QTest::newRow("not a path prefix") << "site.test\tFALSE\t/shop\tFALSE\t0\tn\tv"
                                           << "http://site.test/shopping" << false;
        QTest::newRow("secure over http") << "site.test\tFALSE\t/\tTRUE\t0\tn\tv"
                                          << "http://site.test/" << false;
        QTest::newRow("secure over https") << "site.test\tFALSE\t/\tTRUE\t0\tn\tv"
                                           << "https://site.test/" << true;
        QTest::newRow("expired") << "site.test\tFALSE\t/\tFALSE\t1000\tn\tv"
                                 << "http://site.test/" << false;
        QTest::newRow("not expired") << "site.test\tFALSE\t/\tFALSE\t1900000000\tn\tv"
                                     << "http://site.test/" << true;
    }
    void matching()
    {
        QFETCH(QString, line);
        QFETCH(QString, url);
        QFETCH(bool, sent);
        QTemporaryDir dir;
        CookieFile file;
        QVERIFY(file.load(writeFile(dir, line.toUtf8())));
        QCOMPARE(file.cookies().size(), 1);
        QCOMPARE(file.headerFor(QUrl(url), Now), sent ? QByteArray("n=v") : QByteArray());
    }

    void longestPathFirst()
    {
        QTemporaryDir dir;
        CookieFile file;
        QVERIFY(file.load(writeFile(dir, "site.test\tFALSE\t/\tFALSE\t0\ta\t1\n"
                                         "site.test\tFALSE\t/x/y\tFALSE\t0\tb\t2\n")));
        // Of two cookies for the same host, the one with the longer path comes first, and the two
        // are joined by "; ".
        QCOMPARE(file.headerFor(QUrl(QStringLiteral("http://site.test/x/y/z")), Now), QByteArray("b=2; a=1"));
    }

    // A run sends the cookies of 127.0.0.1 there only: not to another host
    // its pages link to, not to the host a redirect leads to.
    void aRunSendsThemToTheirHostOnly()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        // localhost on the same port reaches the same server under another host name, so requests
        // can be told apart by their Host header.
        const QString other = QStringLiteral("http://localhost:%1").arg(server.port());
        server.setRoute(QStringLiteral("/c/index.html"),
                        Answer::of("<html><title>Cookies</title><img src=\"a.png\"><img src=\"" +
                                   (other + QStringLiteral("/c/b.png")).toUtf8() +
                                   "\"><img src=\"moved.png\"></html>"));
        server.setRoute(QStringLiteral("/c/a.png"), png(1));
        server.setRoute(QStringLiteral("/c/b.png"), png(2));
        server.setRoute(QStringLiteral("/c/c.png"), png(3));
        server.setRedirect(QStringLiteral("/c/moved.png"), other + QStringLiteral("/c/c.png"));
        QTemporaryDir dir;
        // The second cookie's domain is never requested, so its value must appear in no request.
        const QString cookies = writeFile(dir, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-value\n"
                                               "other.example\tTRUE\t/\tFALSE\t0\tnever\tsent\n");

        CrawlHarness h;
        h.settings.cookiefile = cookies;
        QVERIFY(
            h.run([&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/c/index.html"))); }));
        QCOMPARE(h.engine->counters().picturesSaved, 3);
        int withCookie = 0;
        for (const HttpTestServer::Request &r : server.requests()) {
            const bool local = r.header("Host").startsWith("127.0.0.1");
            QCOMPARE(r.header("Cookie"), local ? QByteArray("sid=secret-value") : QByteArray());
            withCookie += local ? 1 : 0;
        }
        QVERIFY(withCookie >= 3);
        // c.png is reached only through the redirect, so it is fetched once.
        QVERIFY(server.requestCount(QStringLiteral("/c/c.png")) == 1);
    }

    // The command line takes the file for that search; a file it cannot read
    // is refused with its name, and no cookie value is ever printed.
    void commandLine()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        server.setRoute(QStringLiteral("/k/index.html"),
                        Answer::of("<html><title>K</title><img src=\"a.png\"></html>"));
        server.setRoute(QStringLiteral("/k/a.png"), png(4));
        QTemporaryDir dir;
        const QString cookies = writeFile(dir, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-value\n");
        TestEnv env;
        // A cookies file that cannot be read stops the run with status 2, and its name appears on
        // standard error.
        const TestEnv::Result missing =
            env.run({QStringLiteral("get"), QStringLiteral("--cookies"),
                     dir.filePath(QStringLiteral("none.txt")), server.url(QStringLiteral("/k/index.html"))});
        QCOMPARE(missing.exitCode, 2);
        QVERIFY2(missing.err.contains("none.txt"), missing.err.constData());
        const TestEnv::Result ok = env.run({QStringLiteral("get"), QStringLiteral("--cookies"), cookies,
                                            server.url(QStringLiteral("/k/index.html"))});
        QCOMPARE(ok.exitCode, 0);
        QCOMPARE(server.requests().last().header("Cookie"), QByteArray("sid=secret-value"));
        // The cookie was sent, yet its value is printed on neither channel.
        QVERIFY(!ok.err.contains("secret-value") && !ok.out.contains("secret-value"));
    }

    // A search keeps its cookies file: Continue after Ctrl-C sends them too
    // (it had sent none).
    void continueSendsTheSearchsCookies()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        // Twenty-four pictures, a 100 ms delay and two threads keep the run busy long enough for
        // the interrupt to land midway.
        QString page = QStringLiteral("<html><title>K</title>");
        for (int i = 0; i < 24; ++i) {
            page += QStringLiteral("<img src=\"p%1.png\">").arg(i);
            server.setRoute(QStringLiteral("/k/p%1.png").arg(i), png(10 + i));
        }
        server.setRoute(QStringLiteral("/k/index.html"), Answer::of(page.toUtf8()));
        QTemporaryDir dir;
        const QString cookies = writeFile(dir, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-value\n");
        TestEnv env;
        server.setResponseDelay(100);
        QProcess get;
        get.setProcessEnvironment(env.environment());
        get.start(QStringLiteral(SNAPDREDGE_BINARY),
                  {QStringLiteral("get"), QStringLiteral("--threads"), QStringLiteral("2"),
                   QStringLiteral("--cookies"), cookies, server.url(QStringLiteral("/k/index.html"))});
        QVERIFY(get.waitForStarted());
        // Once at least four requests have reached the server, the program is interrupted as
        // Ctrl-C would do, and it must exit with 130.
        QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() >= 4, 20000);
        ::kill(pid_t(get.processId()), SIGINT);
        QVERIFY(get.waitForFinished(20000));
        QCOMPARE(get.exitCode(), 130);
        // The delay is removed and the log cleared, so that only the requests of the continued run
        // are checked.
        server.setResponseDelay(0);
        server.clearLog();
        // The search's name is the first tab-separated field of the list output.
        const QString name = QString::fromUtf8(env.run({QStringLiteral("list")}).out).section(u'\t', 0, 0);
        QCOMPARE(env.run({QStringLiteral("continue"), name}).exitCode, 0);
        QVERIFY(!server.requests().isEmpty());
        // Every request of the continued run carries the cookie even though continue is given no
        // --cookies, so the file must come from the stored search.
        for (const HttpTestServer::Request &r : server.requests())
            QCOMPARE(r.header("Cookie"), QByteArray("sid=secret-value"));
    }
};

QTEST_GUILESS_MAIN(TestCookies)
#include "tst_cookies.moc"
