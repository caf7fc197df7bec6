// Against a real HTTPS server speaking HTTP/2 (nginx): several requests on
// one connection, certificates, logins and cookies where they belong, and a
// kill while many requests are in flight.

#include "platform/httpcli.h"
#include "support/crawlharness.h"
#include "support/nginxserver.h"
#include "support/testenv.h"
#include "support/testimages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sqlite3.h>

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// index.html with `count` pictures of about `bytes` each, every one its own.
QStringList writeGallery(const QString &root, const QString &folder, int count, int bytes)
{
    QStringList names;
    QByteArray page = "<html><head><title>Gallery</title></head><body>";
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        writeFile(root + folder + name, TestImages::jpegOfSize(bytes, 100 + i));
        page += "<img src=\"" + name.toUtf8() + "\">";
        names << name;
    }
    writeFile(root + folder + QStringLiteral("index.html"), page + "</body></html>");
    return names;
}

// name -> content hash of the files a run saved.
QMap<QString, QByteArray> savedFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        files.insert(info.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

// Running rows of every search file of a profile, read beside the program
// that writes them.
int runningRows(const QString &searchFolder)
{
    int rows = 0;
    for (const QString &file : QDir(searchFolder).entryList({QStringLiteral("*.dat")}, QDir::Files)) {
        if (file == u"his.dat")
            continue;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(searchFolder + file).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM T_Running", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                rows += sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    return rows;
}

} // namespace

class TestHttp2 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (!NginxServer::available())
            QSKIP("nginx is not installed (scripts/test installs it)");
    }

    // A certificate from an authority nobody trusts refuses the request and
    // says so; nothing is saved.
    void unknownAuthorityIsRefused()
    {
        QTemporaryDir root;
        writeGallery(root.path(), QStringLiteral("/"), 2, 3000);
        NginxServer server;
        QVERIFY2(server.start(root.path()), qPrintable(server.error()));
        TestEnv env;
        const TestEnv::Result r = env.run({QStringLiteral("get"), server.url(QStringLiteral("/index.html"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("The certificate of 127.0.0.1 is not trusted"), r.err.constData());
        QVERIFY(server.requests().isEmpty());
    }

    // Over HTTP/2 the requests of a run share its connections, several at
    // once on each: no more connections than the run's threads.
    void severalRequestsOnOneConnection()
    {
        QTemporaryDir root;
        const QStringList names = writeGallery(root.path(), QStringLiteral("/g/"), 60, 6000);
        NginxServer server;
        QVERIFY2(server.start(root.path()), qPrintable(server.error()));
        HttpCli::addTrustedCertificates(server.caCertificatePath());
        CrawlHarness h;
        h.settings.thread_num = 2;
        h.settings.save_mode = 0;
        QVERIFY(
            h.run([&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/g/index.html"))); }));
        QCOMPARE(h.engine->counters().picturesSaved, int(names.size()));
        QSet<int> connections;
        for (const NginxServer::Logged &r : server.requests()) {
            QCOMPARE(r.protocol, QByteArray("HTTP/2.0"));
            connections.insert(r.connection);
        }
        QVERIFY2(connections.size() <= 2, qPrintable(QString::number(connections.size())));
    }

    // Over HTTP/2 as over HTTP/1.1: the login goes only to the start
    // address's scheme, host and port, when asked; a secure cookie only over
    // https; no https page is named to plain http.
    void loginAndCookiesOverHttp2()
    {
        QTemporaryDir root;
        writeFile(root.path() + QStringLiteral("/private/a.jpg"), TestImages::jpeg(40, 30, 1));
        writeFile(root.path() + QStringLiteral("/private/b.jpg"), TestImages::jpeg(40, 30, 2));
        NginxServer server;
        QVERIFY2(server.start(root.path()), qPrintable(server.error()));
        writeFile(root.path() + QStringLiteral("/private/index.html"),
                  "<title>P</title><img src=\"a.jpg\"><img src=\"" +
                      server.plainUrl(QStringLiteral("/private/b.jpg")).toUtf8() + "\">");
        HttpCli::addTrustedCertificates(server.caCertificatePath());
        QTemporaryDir files;
        const QString cookies = files.filePath(QStringLiteral("cookies.txt"));
        writeFile(cookies, "127.0.0.1\tFALSE\t/private\tTRUE\t0\tsid\tsecret-value\n");
        CrawlHarness h;
        h.settings.login = true;
        h.settings.loginUser = QStringLiteral("ann");
        h.settings.loginPassword = QStringLiteral("secret");
        h.settings.cookiefile = cookies;
        QVERIFY(h.run(
            [&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/private/index.html"))); }));
        bool sawTls = false;
        bool sawPlain = false;
        for (const NginxServer::Logged &r : server.requests()) {
            if (r.tls) {
                sawTls = true;
                QCOMPARE(r.protocol, QByteArray("HTTP/2.0"));
                QCOMPARE(r.cookie, QByteArray("sid=secret-value"));
                // Asked first, then answered: never offered unasked.
                if (!r.authorization.isEmpty())
                    QCOMPARE(r.status, 200);
            } else {
                sawPlain = true;
                QVERIFY2(r.authorization.isEmpty(), r.authorization.constData());
                QVERIFY(r.cookie.isEmpty());
                QVERIFY2(!r.referer.startsWith("https:"), r.referer.constData());
                QCOMPARE(r.status, 401);
            }
        }
        QVERIFY(sawTls && sawPlain);
        QCOMPARE(h.engine->counters().picturesSaved, 1);
    }

    // Killed while many requests are in flight on one HTTP/2 connection,
    // then continued: the same pictures as a run never killed, each once.
    void killedWithManyInFlightThenContinued()
    {
        QTemporaryDir root;
        const QStringList names = writeGallery(root.path(), QStringLiteral("/k/"), 80, 30000);
        const QStringList args = {QStringLiteral("get"),        QStringLiteral("--threads"),
                                  QStringLiteral("2"),          QStringLiteral("--original-names"),
                                  QStringLiteral("--max-size"), QStringLiteral("1000")};
        QMap<QString, QByteArray> expected;
        {
            NginxServer fast;
            QVERIFY2(fast.start(root.path()), qPrintable(fast.error()));
            TestEnv whole;
            QProcess p;
            QProcessEnvironment e = whole.environment();
            e.insert(QStringLiteral("SNAPDREDGE_CA_CERTIFICATES"), fast.caCertificatePath());
            p.setProcessEnvironment(e);
            p.start(QStringLiteral(SNAPDREDGE_BINARY),
                    args + QStringList{fast.url(QStringLiteral("/k/index.html"))});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            expected = savedFiles(whole.workingFolder() + QStringLiteral("/Pictures/mypic"));
            QCOMPARE(expected.size(), names.size());
        }
        // Slow answers: every request stays in flight for a while.
        NginxServer server;
        QVERIFY2(server.start(root.path(), 20000), qPrintable(server.error()));
        TestEnv env;
        QProcessEnvironment e = env.environment();
        e.insert(QStringLiteral("SNAPDREDGE_CA_CERTIFICATES"), server.caCertificatePath());
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(SNAPDREDGE_BINARY),
                args + QStringList{server.url(QStringLiteral("/k/index.html"))});
        QVERIFY(p.waitForStarted());
        int inFlight = 0;
        QElapsedTimer t;
        t.start();
        while (p.state() == QProcess::Running && t.elapsed() < 30000) {
            inFlight = runningRows(env.searchFolder());
            if (inFlight >= 30)
                break;
            QTest::qWait(20);
        }
        QVERIFY2(inFlight >= 30, qPrintable(QString::number(inFlight)));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(10000);
        // Continued against the same slow server.
        const QString name = QString::fromUtf8(env.run({QStringLiteral("list")}).out).section(u'\t', 0, 0);
        QVERIFY(!name.isEmpty());
        QProcess resume;
        resume.setProcessEnvironment(e);
        resume.start(QStringLiteral(SNAPDREDGE_BINARY), {QStringLiteral("continue"), name});
        QVERIFY(resume.waitForFinished(120000));
        QVERIFY2(resume.exitCode() == 0, resume.readAllStandardError().constData());
        QCOMPARE(savedFiles(env.workingFolder() + QStringLiteral("/Pictures/mypic")), expected);
    }
};

QTEST_GUILESS_MAIN(TestHttp2)
#include "tst_http2.moc"
