/*
 * Runs the crawl engine against sites served by local HttpTestServer instances and checks what
 * each run saved, counted, recorded in its search database and history, and showed to its host.
 * initTestCase starts one shared server with a plain and a TLS listener, and TestSite builds the
 * depth, thumbnail, frame and bad sites on it; the tests read these sites from the members. Each
 * test makes its own CrawlHarness, adjusts its settings, and passes the starting call to h.run as
 * a lambda. It then inspects the engine's counters, the tables read through SearchTables, the
 * history, the host's recorded state and the server's request log. Tests that need special answers
 * start a server of their own.
 */
#include "html/urlinfo.h"
#include "platform/httpcli.h"
#include "store/searchinformation.h"
#include "support/crawlharness.h"
#include "support/httptestserver.h"
#include "support/searchtables.h"
#include "support/testimages.h"
#include "support/testsite.h"

#include "store/historyfile.h"
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTest>

// Only m_server and the sites built on it are shared between tests. A test that reads the shared
// server's request log clears it first.
class TestCrawl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Both listeners must be up before the sites are built, because the https test reaches the
        // same routes through tlsUrl.
        QVERIFY(m_server.start());
        QVERIFY(m_server.startTls());
        TestSite site(m_server);
        m_depth = site.buildDepthSite();
        m_thumbs = site.buildThumbnailGallery();
        m_frames = site.buildFrameSite();
        m_bad = site.buildBadSite(QStringLiteral("/bad"), 1200);
    }

    void depthLimits_data()
    {
        // Each row runs depthLimits once with that depth limit.
        QTest::addColumn<int>("maxLevel");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    void depthLimits()
    {
        QFETCH(int, maxLevel);
        CrawlHarness h;
        h.settings.max_level = maxLevel;
        h.settings.thread_num = 3;
        // h.run receives the starting call, and QVERIFY fails the test if run reports false.
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(m_depth.start); }));
        // QCOMPARE on string lists is order-sensitive. misbehavingServers sorts its expected list
        // before it makes the same comparison.
        QCOMPARE(h.savedAddresses(), m_depth.pictures(maxLevel));

        const RunCounters c = h.engine->counters();
        QCOMPARE(c.picturesSaved, int(m_depth.pictures(maxLevel).size()));
        QCOMPARE(c.picturesFailed, 0);
        QCOMPARE(c.picturesPending, 0);
        QCOMPARE(c.pagesPending, 0);
        // The host's counter text has the form "0:0->saved:failed". With 5 pictures saved and none
        // failed it reads "0:0->5:0". silentServersTimeOut expects "0:0->0:1" for one failure.
        QCOMPARE(h.host.counters, QStringLiteral("0:0->%1:0").arg(c.picturesSaved));

        // The search took the page title (its words joined) as its name; its database holds the run.
        QCOMPARE(h.engine->searchName(), QStringLiteral("GalleryHome"));
        // A finished run leaves exactly one history entry. stateIcon gets 0 here, and
        // thumbnailsRecordTheirLinks passes 1 after a thumbnails run.
        QCOMPARE(h.history.count(), 1);
        QCOMPARE(h.history.entry(0),
                 (HistoryEntry{stateIcon(0, StateFinished), QStringLiteral("GalleryHome")}));
        // The database file takes the search name, and no fallback file named None.dat is made
        // beside it.
        QVERIFY(QFile::exists(h.folders.search + QStringLiteral("GalleryHome.dat")));
        QVERIFY(!QFile::exists(h.folders.search + QStringLiteral("None.dat")));
        SearchDatabase &db = h.engine->database();
        QCOMPARE(db.pagesPending(), 0);
        QCOMPARE(db.picturesPending(), 0);
        // The running table must be empty once the run has finished, and the next line checks that
        // there is one link row per picture row.
        QCOMPARE(SearchTables(db).running().recordCount(), 0);
        QCOMPARE(SearchTables(db).linkRows().recordCount(), db.pictureCount());
        // A page may appear in several rows, so duplicates are dropped first, keeping the first
        // occurrence. For example, [start, a, a, b] becomes [start, a, b], and removing the start
        // leaves [a, b] to compare.
        QStringList visited = h.column(SearchTables(db).visitedPages(), QStringLiteral("Url"));
        visited.removeDuplicates();
        QStringList expectedPages = m_depth.pageUrls(maxLevel);
        expectedPages.removeOne(m_depth.start); // the start page is not recorded as visited
        QStringList visitedPages = visited;
        visitedPages.removeOne(m_depth.start);
        QCOMPARE(visitedPages, expectedPages);
        // The stored search information is parsed back from its text form and must agree with the
        // counters and the start.
        const SearchInformation info = SearchInformation::fromText(db.readSearchInformation());
        QCOMPARE(info.picturesSaved, c.picturesSaved);
        QCOMPARE(info.startAddress, m_depth.start);
        QCOMPARE(info.name, QStringLiteral("GalleryHome"));

        // Every file is on disk as received, and every row names its own file.
        QSet<QString> files;
        // Each picture row is checked against its file: the file exists, its size equals the row's
        // Size, and no two rows share a path.
        for (const PictureRow &row : picturesOf(db)) {
            QVERIFY2(QFile::exists(row.path()), qPrintable(row.path()));
            QCOMPARE(QFileInfo(row.path()).size(), qint64(row.Size));
            QVERIFY(!files.contains(row.path()));
            files.insert(row.path());
            // QImageReader::size reads the dimensions from the file header, and they must match
            // the Width and Height stored in the row.
            QCOMPARE(QImageReader(row.path()).size(), QSize(row.Width, row.Height));
        }
        // After a finished run only the Run command group is enabled; Stop, Continue and
        // BigPictures are not.
        QCOMPARE(h.host.statuses.last(), QStringLiteral("0 Finished"));
        QVERIFY(h.host.group(CommandGroup::Run));
        QVERIFY(!h.host.group(CommandGroup::Stop));
        QVERIFY(!h.host.group(CommandGroup::Continue));
        QVERIFY(!h.host.group(CommandGroup::BigPictures));
    }

    void thumbnailsRecordTheirLinks()
    {
        CrawlHarness h;
        // The user's limits are 7 and 30. The checks at the end show they are back after the
        // thumbnails run.
        h.settings.size = 7;
        h.settings.width = 30;
        QVERIFY(h.run([&]() { return h.engine->getThumbnails(m_thumbs.start); }));
        // With no picture in the database the list stays empty, and each thumbnail check below
        // then fails naming the missing address.
        const QStringList saved = h.engine->database().pictureCount() ? h.savedAddresses() : QStringList();
        for (const QString &thumb : m_thumbs.thumbnails())
            QVERIFY2(saved.contains(thumb), qPrintable(thumb));
        for (const QString &big : m_thumbs.bigPictures())
            QVERIFY2(!saved.contains(big), qPrintable(big));
        // Each thumbnail's link row leads to its big picture (or the page showing it).
        SearchDatabase &db = h.engine->database();
        QHash<QString, QString> links;
        for (const auto &[row, link] : picturesWithLinksOf(db)) {
            // The key is the picture's full address, directory plus original name. The value is
            // the address parsed from the stored link text by urlinfo::fromText.
            links.insert(row.WebDirectory + row.OriginalName, urlinfo::fromText(link).address);
            // Every saved thumbnail is at most 10 * 1024 = 10240 bytes.
            QVERIFY(row.Size <= 10 * 1024);
        }
        for (const auto &e : m_thumbs.entries)
            QCOMPARE(links.value(e.thumbnail.url), e.viaPage.isEmpty() ? e.big.url : e.viaPage);
        // The run's own limits are gone again; the big-picture pass is offered.
        QCOMPARE(h.settings.size, 7);
        QCOMPARE(h.settings.width, 30);
        // A finished thumbnails run offers the big-picture pass and check boxes, and its history
        // icon uses mode 1.
        QVERIFY(h.host.group(CommandGroup::BigPictures));
        QVERIFY(h.host.checkBoxes);
        QCOMPARE(h.history.entry(0).icon, stateIcon(1, StateFinished));
    }

    void framesAreFollowed()
    {
        CrawlHarness h;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(m_frames.start); }));
        // Pictures inside frames must be saved, which needs the frame documents to be fetched as
        // pages.
        QCOMPARE(h.savedAddresses(), m_frames.pictures());
    }

    void misbehavingServers()
    {
        CrawlHarness h;
        // Each link on the bad site must end either saved or failed within the per-request timeout
        // of 20. Eight threads fetch them side by side.
        h.settings.timeout = 20;
        h.settings.thread_num = 8;
        h.settings.save_mode = 0;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(m_bad.start); }, 90000));
        // The expected saves are the four odd-but-valid answers plus every redirect chain of at
        // most 5 hops. A chain of 5 hops is expected, and one of 6 is not.
        QStringList expected = {m_bad.slowHeaders, m_bad.trickle, m_bad.noContentLength, m_bad.oddHeaders};
        for (const auto &r : m_bad.redirects) {
            if (r.hops <= 5)
                expected << r.start;
        }
        // savedAddresses is compared directly, so the expected list is sorted into the same order.
        expected.sort();
        QCOMPARE(h.savedAddresses(), expected);
        const RunCounters c = h.engine->counters();
        QCOMPARE(c.picturesPending, 0);
        // Saved plus failed must equal the link count, so no picture is lost or counted twice.
        QCOMPARE(c.picturesSaved + c.picturesFailed, int(m_bad.links.size()));
        // Nothing that failed left a file behind.
        QDir folder(h.engine->pictureFolder());
        // The folder holds exactly as many files as expected saves, so failed downloads left no
        // partial file.
        QCOMPARE(folder.entryList(QDir::Files).size(), expected.size());
        QCOMPARE(SearchTables(h.engine->database()).running().recordCount(), 0);
    }

    void silentServersTimeOut()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response page;
        // The page links one picture and one page, and both answer with headers and then stay
        // silent.
        page.body = "<title>Quiet</title><img src=\"silent.jpg\"><a href=\"silent.html\">more</a>";
        server.setRoute(QStringLiteral("/index.html"), page);
        HttpTestServer::Response silent;
        silent.contentType = "image/jpeg";
        silent.silentAfterHeaders = true;
        server.setRoute(QStringLiteral("/silent.jpg"), silent);
        silent.contentType = "text/html";
        server.setRoute(QStringLiteral("/silent.html"), silent);
        CrawlHarness h;
        // The timeout of 2 bounds how long the two silent answers can hold the run.
        h.settings.timeout = 2;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/index.html"))); }));
        const RunCounters c = h.engine->counters();
        // The picture counts as failed; the page only leaves the pages pending.
        QCOMPARE(c.picturesFailed, 1);
        QCOMPARE(c.picturesSaved, 0);
        // The silent page counts neither as a saved nor as a failed picture, and nothing is left
        // pending after it.
        QCOMPARE(c.pagesPending, 0);
        QCOMPARE(h.host.counters, QStringLiteral("0:0->0:1"));
    }

    void sameNameNeverOverwrites()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response page;
        // Two pictures share the name rose.jpg in different folders. The page also links an
        // animated GIF and a folder address without a file name.
        page.body = "<title>Twins</title><img src=\"a/rose.jpg\"><img src=\"b/rose.jpg\">"
                    "<img src=\"e/anim.gif\"><a href=\"generated/\">a picture made on request</a>";
        server.setRoute(QStringLiteral("/index.html"), page);
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        // Seeds 1 and 2 give the two roses different bytes, so neither file can stand in for the
        // other.
        pic.body = TestImages::jpeg(64, 48, 1);
        server.setRoute(QStringLiteral("/a/rose.jpg"), pic);
        pic.body = TestImages::jpeg(64, 48, 2);
        server.setRoute(QStringLiteral("/b/rose.jpg"), pic);
        // An address without a file name that answers with a picture.
        server.setRoute(QStringLiteral("/generated/"), pic);
        pic.contentType = "image/gif";
        pic.body = TestImages::animatedGif(40, 30, 4);
        server.setRoute(QStringLiteral("/e/anim.gif"), pic);

        CrawlHarness h;
        h.settings.save_mode = 0;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/index.html"))); }));
        QCOMPARE(h.engine->counters().picturesSaved, 4);
        QStringList names =
            h.column(SearchTables(h.engine->database()).pictureRows(), QStringLiteral("PictureName"));
        names.sort();
        // The second rose is saved as "rose(2).jpg", and the address without a file name is saved
        // as "picture.jpg". The sorted list is compared.
        QCOMPARE(names, (QStringList{"anim.gif", "picture.jpg", "rose(2).jpg", "rose.jpg"}));
        // Bytes are written as received: the animation keeps both frames.
        QFile anim(h.engine->pictureFolder() + QStringLiteral("anim.gif"));
        QVERIFY(anim.open(QIODevice::ReadOnly));
        // pic.body was last set to the GIF, so the file must equal the bytes as sent.
        QCOMPARE(anim.readAll(), pic.body);
        // Two images read from the file show the animation was not reduced to one frame.
        QCOMPARE(QImageReader(h.engine->pictureFolder() + QStringLiteral("anim.gif")).imageCount(), 2);
    }

    // Pictures fetched faster than they are written hold the fetching back
    // beyond a limit of waiting bytes; the run still takes every one and
    // ends once the writer has caught up.
    void aWriterBacklogHoldsFetchingBack()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response page;
        page.body = "<title>Big</title>";
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        // Three routes each get a JPEG of about 9 MB, and the page links all three.
        for (int i = 1; i <= 3; ++i) {
            page.body += "<img src=\"p" + QByteArray::number(i) + ".jpg\">";
            // Comment segments make a picture of 9 MB: three are over the limit.
            QByteArray jpeg = TestImages::jpeg(64, 48, i);
            QByteArray comments;
            // The fill byte is 'b', 'c' or 'd' for i = 1, 2 or 3.
            const QByteArray chunk(65000, char('a' + i));
            // Each segment is a JPEG comment marker FF FE, a two-byte big-endian length of 65000 +
            // 2 = 65002 (bytes 253 and 234), then the chunk. That makes 65004 bytes per segment,
            // and 146 segments (9490584 bytes) first pass 9 * 1024 * 1024 = 9437184.
            while (comments.size() < 9 * 1024 * 1024)
                comments +=
                    "\xFF\xFE"_qba + char((chunk.size() + 2) >> 8) + char((chunk.size() + 2) & 0xFF) + chunk;
            // Offset 2 is right after the JPEG start marker, where comment segments are allowed
            // before the image data.
            jpeg.insert(2, comments);
            pic.body = jpeg;
            server.setRoute(QStringLiteral("/p%1.jpg").arg(i), pic);
        }
        server.setRoute(QStringLiteral("/index.html"), page);

        CrawlHarness h;
        // Here size1 is 20 * 1024 = 20480, and every picture is still expected to be saved, none
        // failed.
        h.settings.size1 = 20 * 1024;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/index.html"))); }));
        QCOMPARE(h.engine->counters().picturesSaved, 3);
        QCOMPARE(h.engine->counters().picturesFailed, 0);
    }

    void oddAddressesAreQueued()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        // The file name is 1500 'x' characters plus ".jpg", 1504 in all.
        const QString longName = QString(1500, u'x') + QStringLiteral(".jpg");
        HttpTestServer::Response page;
        // The links hold an apostrophe and comma, the long name, a space, and an &amp; entity. The
        // entity must be decoded to & for the request to match the /p&q.jpg route.
        page.body = "<title>Odd</title><img src=\"it's,a.jpg\"><img src=\"" + longName.toUtf8() +
                    "\"><img src=\"my pic.jpg\"><a href=\"p&amp;q.jpg\">x</a>";
        server.setRoute(QStringLiteral("/index.html"), page);
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        pic.body = TestImages::jpeg(64, 48, 5);
        for (const QString &p : {QStringLiteral("/it's,a.jpg"), u'/' + longName,
                                 QStringLiteral("/my pic.jpg"), QStringLiteral("/p&q.jpg")})
            server.setRoute(p, pic);
        CrawlHarness h;
        h.settings.save_mode = 0;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/index.html"))); }));
        // All four odd addresses must be fetched and saved.
        QCOMPARE(h.engine->counters().picturesSaved, 4);
        QCOMPARE(h.engine->counters().picturesFailed, 0);
    }

    void sizeLimitsWithoutContentLength()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response page;
        page.body = "<title>Sizes</title><img src=\"small.jpg\"><img src=\"big.jpg\"><img src=\"huge.jpg\">";
        server.setRoute(QStringLiteral("/index.html"), page);
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        // Without Content-Length the size is known only while reading. The three bodies are 3000
        // bytes, 40 * 1024 = 40960 bytes, and endless.
        pic.contentLength = false;
        pic.body = TestImages::jpegOfSize(3000, 7);
        server.setRoute(QStringLiteral("/small.jpg"), pic);
        pic.body = TestImages::jpegOfSize(40 * 1024, 8);
        server.setRoute(QStringLiteral("/big.jpg"), pic);
        pic.endless = true;
        server.setRoute(QStringLiteral("/huge.jpg"), pic);
        CrawlHarness h;
        h.settings.size1 = 200; // the endless one passes this without a Content-Length
        QVERIFY(h.run([&]() { return h.engine->getThumbnails(server.url(QStringLiteral("/index.html"))); }));
        // Thumbnails are at most 10 KB: the 40 KB picture and the endless one fail.
        QCOMPARE(h.savedAddresses(), QStringList{server.url(QStringLiteral("/small.jpg"))});
        // Both the 40 KB picture and the endless one count as failures.
        QCOMPARE(h.engine->counters().picturesFailed, 2);
    }

    void withinTheWebComparesTheStart()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response page;
        // The link is on host localhost of the same server, under /x/ followed by the start's own
        // base address. It contains the start as a substring, and its path on the server is "/x/"
        // + baseUrl + "/p.html".
        const QString other = QStringLiteral("http://localhost:%1/x/").arg(server.port()) + server.baseUrl();
        page.body = "<title>Root</title><a href=\"inner.html\">in</a><a href=\"" + other.toUtf8() +
                    "/p.html\">out</a>";
        server.setRoute(QStringLiteral("/index.html"), page);
        CrawlHarness h;
        // urllink false is the within-the-web mode, and substrings are switched on with an empty
        // text.
        h.settings.urllink = false;
        h.settings.substringsFlag = true; // pages are queued only with substrings in this mode
        h.settings.substringsText.clear();
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/index.html"))); }));
        // The inner page is fetched once, and the outside link is never requested although its
        // path contains the start address.
        QCOMPARE(server.requestCount(QStringLiteral("/inner.html")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/x/") + server.baseUrl() + QStringLiteral("/p.html")),
                 0);
    }

    void https()
    {
        // The shared server's CA must be trusted before the https start is fetched.
        HttpCli::addTrustedCertificates(m_server.caCertificatePath());
        CrawlHarness h;
        // Stripping the base address from the depth start leaves its path, and tlsUrl builds the
        // https address of that same path.
        const QString start = m_server.tlsUrl(m_depth.start.mid(m_server.baseUrl().size()));
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(start); }));
        // With the harness's default settings the https run saves as many pictures as the depth
        // site has up to level 2.
        QCOMPARE(h.engine->counters().picturesSaved, int(m_depth.pictures(2).size()));
        QVERIFY(h.engine->startAddress().startsWith(QStringLiteral("https://")));

        // A site that moves to https is followed there.
        HttpTestServer server;
        QVERIFY(server.start());
        QVERIFY(server.startTls());
        HttpCli::addTrustedCertificates(server.caCertificatePath());
        HttpTestServer::Response page;
        page.body = "<title>Moved</title><img src=\"pic.jpg\">";
        server.setRoute(QStringLiteral("/secure/index.html"), page);
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        pic.body = TestImages::jpeg(64, 48, 9);
        server.setRoute(QStringLiteral("/secure/pic.jpg"), pic);
        // A 301 sends the plain start to the https copy of the page, and the run must follow it
        // and save its one picture.
        server.setRedirect(QStringLiteral("/index.html"), server.tlsUrl(QStringLiteral("/secure/index.html")),
                           301);
        CrawlHarness moved;
        QVERIFY(moved.run(
            [&]() { return moved.engine->getAnyPicture(server.url(QStringLiteral("/index.html"))); }));
        QCOMPARE(moved.engine->counters().picturesSaved, 1);
    }

    void loginGoesOnlyToTheStartHost()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        // The server asks for the login ann/secret under /private.
        server.setBasicAuth(QStringLiteral("/private"), QStringLiteral("ann"), QStringLiteral("secret"));
        HttpTestServer::Response page;
        // This picture is on the same server and port but under the host name localhost, a
        // different host from the start.
        const QString elsewhere = QStringLiteral("http://localhost:%1/private/b.jpg").arg(server.port());
        page.body = "<title>Private</title><img src=\"a.jpg\"><img src=\"" + elsewhere.toUtf8() + "\">";
        server.setRoute(QStringLiteral("/private/index.html"), page);
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        pic.body = TestImages::jpeg(64, 48, 10);
        server.setRoute(QStringLiteral("/private/a.jpg"), pic);
        server.setRoute(QStringLiteral("/private/b.jpg"), pic);
        CrawlHarness h;
        h.settings.login = true;
        h.settings.loginUser = QStringLiteral("ann");
        h.settings.loginPassword = QStringLiteral("secret");
        QVERIFY(h.run(
            [&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/private/index.html"))); }));
        // Only a.jpg is saved; b.jpg on the other host name gets no login.
        QCOMPARE(h.savedAddresses(), QStringList{server.url(QStringLiteral("/private/a.jpg"))});
        // No request that named localhost as its host may carry an Authorization header.
        for (const HttpTestServer::Request &r : server.requests()) {
            if (r.header("Host").startsWith("localhost"))
                QVERIFY(r.header("Authorization").isEmpty());
        }
    }

    void substringsSelectThePartOfTheFirstPage_data()
    {
        QTest::addColumn<QString>("substrings");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("asked");
        // If the phrase is found, no question is asked, only the linked page's picture is saved,
        // and the banner is never requested. If it is not found, one question is asked: answering
        // false saves nothing, and answering true clears the substrings and saves both pictures.
        QTest::newRow("phrase found") << "Holiday pictures" << true << 1 << false;
        QTest::newRow("not found, keep them") << "Nothing like this" << false << 0 << true;
        QTest::newRow("not found, clear them") << "Nothing like this" << true << 2 << true;
    }
    void substringsSelectThePartOfTheFirstPage()
    {
        QFETCH(QString, substrings);
        QFETCH(bool, answer);
        QFETCH(int, saved);
        QFETCH(bool, asked);
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response page;
        page.body = "<title>Mixed</title><p><img src=\"ads/banner.jpg\"></p>"
                    "<div><a href=\"holiday.html\">Holiday pictures</a></div>";
        server.setRoute(QStringLiteral("/index.html"), page);
        page.body = "<title>Holiday</title><img src=\"beach.jpg\">";
        server.setRoute(QStringLiteral("/holiday.html"), page);
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        pic.body = TestImages::jpeg(64, 48, 11);
        server.setRoute(QStringLiteral("/ads/banner.jpg"), pic);
        server.setRoute(QStringLiteral("/beach.jpg"), pic);

        CrawlHarness h;
        // The text field holds the phrase behind a leading blank, and the list box holds it plain.
        h.settings.substringsText = u' ' + substrings;
        h.settings.substrListbox = {substrings};
        h.settings.substringsFlag = true;
        h.settings.max_level = 1; // raised to 2: substrings select links to follow
        // answer is the host's reply to the question asked when the phrase is not on the first
        // page.
        h.host.answer = answer;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(server.url(QStringLiteral("/index.html"))); }));
        // The depth is 2 after the run in every row.
        QCOMPARE(h.settings.max_level, 2);
        QCOMPARE(h.host.questions.size(), asked ? 1 : 0);
        QCOMPARE(h.engine->counters().picturesSaved, saved);
        // The banner is requested once only in the row where the substrings were cleared and both
        // pictures were saved.
        QCOMPARE(server.requestCount(QStringLiteral("/ads/banner.jpg")), saved == 2 ? 1 : 0);
        if (asked && answer)
            QVERIFY(h.settings.substringsText.isEmpty());
    }

    void historyKeepsItsLimit()
    {
        CrawlHarness h;
        // At most two searches are kept in the history.
        h.settings.searchhisnum = 2;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(m_frames.start); }));
        // Mark the first search's database to see that it goes.
        QVERIFY(h.engine->database().visitPage(QStringLiteral("marker")));
        // Two more runs of the same site make three searches, one more than the limit.
        for (int i = 0; i < 2; ++i)
            QVERIFY(h.run([&]() { return h.engine->getAnyPicture(m_frames.start); }));
        // The oldest search went when the third came; its name was free again.
        QCOMPARE(h.history.count(), 2);
        // The second search was named "Frames(2)" because "Frames" was taken. The third took
        // "Frames" again after the first was dropped.
        QCOMPARE(h.history.entry(0).name, QStringLiteral("Frames(2)"));
        QCOMPARE(h.history.entry(1).name, QStringLiteral("Frames"));
        // The open database is the third search's, and the marker's absence shows its file is not
        // the first search's old one.
        QVERIFY(!h.engine->database().isVisitedUrl(QStringLiteral("marker")));
        // The history file on disk holds the same entries as the history in memory.
        QCOMPARE(loadHistoryFile(h.folders.search + QStringLiteral("his.dat"), 18), h.history.entries());
    }

    void picturesGoBeforePages_data()
    {
        QTest::addColumn<bool>("picturesFirst");
        QTest::newRow("pictures first") << true;
        QTest::newRow("one page always") << false;
    }
    void picturesGoBeforePages()
    {
        QFETCH(bool, picturesFirst);
        CrawlHarness h;
        h.settings.ispicfirst = picturesFirst;
        h.settings.thread_num = 2;
        // The shared server's log still holds earlier tests' requests, so it is cleared before
        // this run.
        m_server.clearLog();
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(m_depth.start); }));
        // Right after the start page: with pictures first, a page is fetched
        // only once no picture waits; otherwise a page goes out at once.
        const QList<HttpTestServer::Request> requests = m_server.requests();
        QVERIFY(requests.size() > 3);
        // Request 0 is the start page. The request right after it decides the case: a page ending
        // in .html is expected only when pictures do not go first.
        const bool secondIsPage = requests.at(1).pathAndQuery.endsWith(QStringLiteral(".html"));
        QCOMPARE(secondIsPage, !picturesFirst);
    }

    void refusedStarts_data()
    {
        QTest::addColumn<QString>("subdir");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("warning");
        const QString badSubdir = QStringLiteral("\"Subdirectory\" can not include char \\ / : * \" < > | . "
                                                 "You should input character \"a\", \"b\" etc "
                                                 "in \"Subdirectory\" on URL bar rather than input "
                                                 "\"c:\\a\", \"c:\\b\". Do not try to input the full "
                                                 "name of a directory into \"Subdirectory\". ");
        // Each row names a refusal: an empty sub-folder, a slash or "..", or an address of blanks.
        // Each must give exactly its one warning.
        QTest::newRow("empty subdirectory")
            << ""
            << "http://127.0.0.1:1/"
            << "Must input subdirectory name, such as \"a\", \"b\" or \"c\" etc into \"Save To\".";
        QTest::newRow("slash") << "a/b"
                               << "" << badSubdir;
        QTest::newRow("dot dot") << ".."
                                 << "http://127.0.0.1:1/" << badSubdir;
        QTest::newRow("no address") << "pics"
                                    << "   "
                                    << "Must input URL.";
    }
    void refusedStarts()
    {
        QFETCH(QString, subdir);
        QFETCH(QString, address);
        QFETCH(QString, warning);
        // The refusal of a bad sub-folder is exactly its 227 characters, ending in a blank.
        if (warning.startsWith(u'"'))
            QVERIFY(warning.size() == 227 && warning.endsWith(QStringLiteral(". ")));
        CrawlHarness h;
        h.settings.subdirectory = subdir;
        // A refused start returns false at once: no run starts and no history entry is made.
        QVERIFY(!h.engine->getThumbnails(address));
        QCOMPARE(h.host.warnings, QStringList{warning});
        QVERIFY(!h.engine->isRunning());
        QCOMPARE(h.history.count(), 0);
        // Nothing from the refused thumbnails start stays behind: size is 0, the mode is 0, and no
        // check boxes are shown.
        QCOMPARE(h.settings.size, 0); // the thumbnails limits did not stay behind
        QCOMPARE(h.search->state().mode, 0);
        QVERIFY(!h.host.checkBoxes);
    }

private:
    HttpTestServer m_server;
    // These sites are built in initTestCase on m_server and read by the tests that follow.
    TestSite::DepthSite m_depth;
    TestSite::ThumbnailGallery m_thumbs;
    TestSite::FrameSite m_frames;
    TestSite::BadSite m_bad;
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCrawl)
#include "tst_crawl.moc"
