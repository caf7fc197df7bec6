/*
 * Checks AddressHistory and SiteHistory against files in a temporary folder that lives as long as
 * the test object; cleanup removes both files so every case starts without them. AddressHistory
 * keeps typed addresses oldest first under a limit and rewrites a count-prefixed file on each
 * remember. SiteHistory keeps saved site paths one per line and builds numbered Reload entries.
 * numbered and fileFor build address lists and the exact bytes of an address file, and the last
 * case runs the command-line get and reads the file it leaves.
 */
#include "sites/addresshistory.h"
#include "sites/sitehistory.h"
#include "support/httptestserver.h"
#include "support/testenv.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Addresses for from to to inclusive, so numbered(2, 11) gives ten of them.
QStringList numbered(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("http://site%1.example/").arg(i);
    return out;
}

QByteArray fileFor(const QStringList &addresses)
{
    // Address file layout: the count on the first line, then one address per line, every line
    // ending in CRLF, so two addresses give "2\r\n" followed by both.
    QByteArray data = QByteArray::number(addresses.size()) + "\r\n";
    for (const QString &a : addresses)
        data += a.toUtf8() + "\r\n";
    return data;
}

} // namespace

// The address history file and its rules, the site history file, and the
// command line adding to the same address history as the desktop.
class TestSiteHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // m_dir is created once with the object, so each case only checks that it exists.
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        // Removing both files keeps one case's history from being loaded by the next case.
        QFile::remove(path());
        QFile::remove(sitePath());
    }

    void elevenAddressesKeepTheTenNewest()
    {
        AddressHistory history;
        // A missing file loads as an empty history.
        history.load(path(), 10);
        QVERIFY(history.addresses().isEmpty());
        // Eleven addresses with a limit of ten drop site1, the oldest, and the file is rewritten
        // as the list changes.
        for (const QString &a : numbered(1, 11))
            history.remember(a, 10);
        QCOMPARE(history.addresses(), numbered(2, 11));
        QCOMPARE(readAll(path()), fileFor(numbered(2, 11)));

        // A restart keeps all ten.
        AddressHistory reloaded;
        reloaded.load(path(), 10);
        QCOMPARE(reloaded.addresses(), numbered(2, 11));
    }

    void rememberMovesAStoredAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const QString a = QStringLiteral("http://a.example/Pics/");
        const QString b = QStringLiteral("http://b.example/");
        const QString c = QStringLiteral("http://c.example/");
        // Remembering a stored address moves it to the end, so b from the middle becomes the
        // newest.
        QTest::newRow("stored address") << b << QStringList{a, c, b};
        // Servers tell "/Pics/" from "/pics/": a path in another letter case
        // is another address, and the stored one is not rewritten.
        QTest::newRow("path in another letter case")
            << QStringLiteral("http://a.example/pics/")
            << QStringList{a, b, c, QStringLiteral("http://a.example/pics/")};
        // Scheme and host name have no letter case: the same address, as typed last.
        QTest::newRow("host in another letter case")
            << QStringLiteral("HTTP://A.Example/Pics/")
            << QStringList{b, c, QStringLiteral("HTTP://A.Example/Pics/")};
        QTest::newRow("newest changes nothing") << c << QStringList{a, b, c};
        QTest::newRow("new address") << QStringLiteral("http://d.example/")
                                     << QStringList{a, b, c, QStringLiteral("http://d.example/")};
    }
    void rememberMovesAStoredAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        // Seeds three addresses, oldest first, under a count of 3.
        QVERIFY(
            writeAll(path(), "3\r\nhttp://a.example/Pics/\r\nhttp://b.example/\r\nhttp://c.example/\r\n"));
        AddressHistory history;
        history.load(path(), 10);
        // The spy must catch changed in every row, including the one where the order stays the
        // same.
        QSignalSpy changed(&history, &AddressHistory::changed);
        // Removing the file after load makes the file check below prove that remember wrote the
        // whole list again.
        QFile::remove(path());
        history.remember(typed, 10);
        QCOMPARE(history.addresses(), expected);
        // Rewritten every time, even when nothing moved.
        QCOMPARE(readAll(path()), fileFor(expected));
        QVERIFY(!changed.isEmpty());
    }

    void loadRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        // A count that is not a number, or zero, gives an empty history even when address lines
        // follow.
        QTest::newRow("count not a number") << QByteArray("abc\r\nhttp://a.example/\r\n") << QStringList();
        QTest::newRow("count zero") << QByteArray("0\r\nhttp://a.example/\r\n") << QStringList();
        // A count above the lines present is padded with empty entries: 3 with one line gives the
        // address and two empty strings.
        QTest::newRow("missing lines are empty")
            << QByteArray("3\r\nhttp://a.example/\r\n")
            << QStringList{u"http://a.example/"_qs, QString(), QString()};
        // Twelve stored with a limit of ten keep the last ten, site3 to site12.
        QTest::newRow("more than the limit keeps the newest") << fileFor(numbered(1, 12)) << numbered(3, 12);
        QTest::newRow("bare LF lines") << QByteArray("2\nhttp://a.example/\nhttp://b.example/\n")
                                       << QStringList{u"http://a.example/"_qs, u"http://b.example/"_qs};
    }
    void loadRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QVERIFY(writeAll(path(), file));
        AddressHistory history;
        history.load(path(), 10);
        QCOMPARE(history.addresses(), expected);
    }

    void siteHistoryDropsBlankLines()
    {
        // Empty and whitespace-only lines are dropped and kept paths are trimmed, so the tab and
        // trailing space around b.sit go.
        QVERIFY(writeAll(sitePath(), "/home/u/a.sit\r\n\r\n   \r\n\t/home/u/b.sit \r\n\n"));
        SiteHistory history;
        history.load(sitePath());
        QCOMPARE(history.paths(), (QStringList{u"/home/u/a.sit"_qs, u"/home/u/b.sit"_qs}));
    }

    void missingSiteHistoryIsCreatedEmpty()
    {
        QVERIFY(!QFile::exists(sitePath()));
        SiteHistory history;
        // Loading a missing file leaves an empty history and creates the file with size 0.
        history.load(sitePath());
        QVERIFY(history.paths().isEmpty());
        QVERIFY(QFile::exists(sitePath()));
        QCOMPARE(QFileInfo(sitePath()).size(), 0);
    }

    // Save as records the path: an equal one moves to the end, the oldest
    // goes at the limit, "default.sit" is never kept; the Reload entries run
    // newest first and leave out the site on show.
    void recordAndReloadEntries()
    {
        SiteHistory history;
        for (const char *p : {"/s/a.sit", "/s/b.sit", "/s/c.sit"})
            history.record(QString::fromLatin1(p), 3);
        // Recording a stored path again moves it to the end without adding a copy.
        history.record(QStringLiteral("/s/a.sit"), 3);
        QCOMPARE(history.paths(), (QStringList{"/s/b.sit", "/s/c.sit", "/s/a.sit"}));
        history.record(QStringLiteral("/s/d.sit"), 3);
        QCOMPARE(history.paths(), (QStringList{"/s/c.sit", "/s/a.sit", "/s/d.sit"}));
        // Paths compare with letter case, so "/s/A.sit" is new, and at the limit of three
        // "/s/c.sit" goes.
        history.record(QStringLiteral("/s/A.sit"), 3);
        QCOMPARE(history.paths(), (QStringList{"/s/a.sit", "/s/d.sit", "/s/A.sit"}));
        // The default name is not kept, yet recording it still costs the oldest entry: "/s/a.sit"
        // goes and two remain.
        history.record(SiteHistory::defaultSiteName(), 3);
        QCOMPARE(history.paths(), (QStringList{"/s/d.sit", "/s/A.sit"}));
        // Entries are numbered from 0, newest first, and leave out the path passed in as the site
        // on show.
        QCOMPARE(history.reloadEntries(QStringLiteral("/s/A.sit")), QStringList{"0 /s/d.sit"});
        QCOMPARE(history.reloadEntries(QStringLiteral("/s/x.sit")),
                 (QStringList{"0 /s/A.sit", "1 /s/d.sit"}));

        QVERIFY(history.save(sitePath()));
        // Saved as CRLF lines, oldest first, with no count line, unlike the address file.
        QCOMPARE(readAll(sitePath()), QByteArray("/s/d.sit\r\n/s/A.sit\r\n"));
        SiteHistory reloaded;
        reloaded.load(sitePath());
        QCOMPARE(reloaded.paths(), history.paths());
    }

    void getCommandRemembersItsAddress()
    {
        // A local server gives the get command two pages it can fetch.
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response page;
        page.body = "<html><head><title>Empty</title></head><body>nothing</body></html>";
        server.setRoute(QStringLiteral("/one/index.html"), page);
        server.setRoute(QStringLiteral("/two/index.html"), page);
        const QString one = server.url(QStringLiteral("/one/index.html"));
        const QString two = server.url(QStringLiteral("/two/index.html"));

        TestEnv env;
        for (const QString &address : {one, two}) {
            // Each get must exit with 0; on failure its error output is shown.
            const TestEnv::Result r = env.run({QStringLiteral("get"), address});
            QVERIFY2(r.exitCode == 0, r.err.constData());
        }
        // The command line writes urlhistory.dat in the working folder's sites folder, with both
        // addresses in the order they were fetched.
        const QString file = env.workingFolder() + QStringLiteral("/sites/urlhistory.dat");
        QCOMPARE(readAll(file), fileFor({one, two}));
    }

private:
    QString path() const { return m_dir.filePath(QStringLiteral("urlhistory.dat")); }
    QString sitePath() const { return m_dir.filePath(QStringLiteral("sitehistory.txt")); }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestSiteHistory)
#include "tst_sitehistory.moc"
