/*
 * Checks that a search which is stopped, interrupted, killed or halted by a full disk can be
 * continued to the same rows and files as a run never disturbed, and that the big-picture pass
 * replaces ticked thumbnails as it should. Some tests drive the engine in this process through
 * CrawlHarness; others start the program in a TestEnv, kill it with a signal and compare what is
 * left against a whole run. All of them share one HttpTestServer and the sites built in
 * initTestCase. The server's response delay is shared state: a test raises it to catch a run in
 * flight and sets it back to zero before it checks anything. The helpers in the unnamed namespace
 * read the outcome from the picture folder and the search file.
 */
#include "html/urlinfo.h"
#include "store/searchinformation.h"
#include "support/crawlharness.h"
#include "support/httptestserver.h"
#include "support/searchtables.h"
#include "support/testimages.h"
#include "support/testsite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <sqlite3.h>

namespace {

// name -> content hash of every file in a folder.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    // Keyed by file name, and QMap keeps its keys sorted, so two maps compare equal when two
    // folders hold the same names with the same bytes, whatever order the directory lists them in.
    QMap<QString, QByteArray> files;
    // QDir::Files without QDir::Hidden leaves out directories and dot-named files, so the hidden
    // ".part" temporaries never enter the comparison.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        files.insert(info.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

// One string per picture row: original address, saved name and size. The list is sorted because
// the order of rows follows thread timing. When the file cannot be opened, the single "cannot
// open" entry makes a comparison fail instead of matching another empty list.
QStringList pictureRows(const QString &dbPath)
{
    SearchDatabase db;
    if (!db.open(dbPath))
        return {QStringLiteral("cannot open")};
    QStringList rows;
    for (const PictureRow &r : picturesOf(db))
        rows << r.WebDirectory + r.OriginalName + u' ' + r.PictureName + u' ' + QString::number(r.Size);
    rows.sort();
    return rows;
}

QString integrity(const QString &dbPath)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // Called whether or not the open succeeded: sqlite3_open_v2 can hand back a handle even on
    // failure, and closing a null handle does nothing.
    sqlite3_close(db);
    return result;
}

// The one search in the history of an environment.
QString onlySearch(const TestEnv &env)
{
    // The search name is the first tab-separated field of each `list` line. An empty result means
    // no search or more than one, and the kill loops below use it to decide between starting and
    // continuing.
    const QStringList lines =
        QString::fromUtf8(env.run({QStringLiteral("list")}).out).split(u'\n', Qt::SkipEmptyParts);
    return lines.size() == 1 ? lines.first().section(u'\t', 0, 0) : QString();
}

} // namespace

// The m_ fields hold the server and the sites, which are built once and read by every test.
class TestResume : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests. Routes are added to the one server here, so later tests depend
    // on m_big, m_twin and m_thumbs being in place.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        TestSite site(m_server);
        m_big = site.buildBigSite(QStringLiteral("/big"), 4, 24);
        // Built with the same arguments as m_big but under another path, so the two sites share
        // file names; sharedFolderKilledAndContinued relies on this.
        m_twin = site.buildBigSite(QStringLiteral("/twin"), 4, 24);
        m_thumbs = site.buildThumbnailGallery();
    }

    // Stopping while four pictures are being fetched puts those four back in the queue, and
    // nothing is lost or counted twice.
    void stopPutsRunningWorkBack()
    {
        // The 150 ms delay keeps each request open long enough for the test to see four pictures
        // running at once. Four matches thread_num below.
        m_server.setResponseDelay(150);
        CrawlHarness h;
        h.settings.thread_num = 4;
        h.settings.size1 = 10000;
        QSignalSpy finished(h.engine.get(), &CrawlEngine::finished);
        QVERIFY(h.engine->getAnyPicture(m_big.start));
        // Wait until the start page's links are queued and four pictures are on their way.
        SearchDatabase &db = h.engine->database();
        // Waits on the tables themselves: exactly four running rows, one per thread, with pictures
        // still queued. Only then is the stop taken mid-run.
        QTRY_VERIFY_WITH_TIMEOUT(
            db.isOpen() && SearchTables(db).running().recordCount() == 4 && db.picturesPending() > 0, 20000);
        const int queuedBefore = db.picturesPending() + db.pagesPending();
        const int runningBefore = SearchTables(db).running().recordCount();
        QCOMPARE(runningBefore, 4);
        const RunCounters before = h.engine->counters();
        h.engine->stop();
        m_server.setResponseDelay(0);
        QCOMPARE(finished.size(), 1);
        QVERIFY(h.host.lastStopped);
        // Stop moves the running rows back to the queue. For example, 10 queued and 4 running
        // before the stop must give 14 queued and 0 running after it.
        QCOMPARE(db.picturesPending() + db.pagesPending(), queuedBefore + 4);
        QCOMPARE(SearchTables(db).running().recordCount(), 0);
        // The pending counter is unchanged, so the four moved back are not added a second time.
        QCOMPARE(h.engine->counters().picturesPending, before.picturesPending);
        QVERIFY(h.host.group(CommandGroup::Continue));
        // Mode 0 with the stopped state is the icon the history shows for a stopped normal search.
        QCOMPARE(h.history.entry(h.history.selected()).icon, stateIcon(0, StateStopped));

        // Continue hands out the rest and completes the search.
        QVERIFY(h.run([&]() { return h.engine->continueRun(); }));
        QVERIFY(!h.host.lastStopped);
        // Expected is every thumbnail and big picture of the site, sorted so the comparison does
        // not depend on fetch order.
        QStringList expected = m_big.thumbnails + m_big.bigPictures;
        expected.sort();
        QCOMPARE(h.savedAddresses(), expected);
        QCOMPARE(h.engine->counters().picturesPending, 0);
        QCOMPARE(h.history.entry(h.history.selected()).icon, stateIcon(0, StateFinished));
    }

    // Continue counts from the tables, not from what the stopped run had
    // counted: a run stopped by a full disk had counted pictures and
    // failures that never made it into the file.
    void continueCountsFromTheTables()
    {
        // Inflated counters are written into the stored record. Continue must ignore them and
        // recount from the rows.
        CrawlHarness h;
        h.settings.size1 = 10000;
        m_server.setResponseDelay(20);
        QVERIFY(h.engine->getAnyPicture(m_big.start));
        // Waits until at least three pictures are saved, so the stop leaves a partly done search.
        QTRY_VERIFY_WITH_TIMEOUT(h.engine->counters().picturesSaved >= 3, 20000);
        h.engine->stop();
        m_server.setResponseDelay(0);
        RunCounters &c = h.search->state().counters;
        // 100 saved and 40 failed are added that the tables know nothing about. After continue,
        // neither number may show up.
        c.picturesSaved += 100;
        c.picturesFailed += 40;
        QVERIFY(h.search->writeRecord());
        // Selects nothing and then the search again, so it is taken up from the record just
        // written.
        h.search->select(-1);
        h.search->select(0);
        QVERIFY(h.run([&]() { return h.engine->continueRun(); }));
        // Saved equals the table's row count and failed is zero, so the added 100 and 40 are gone.
        QCOMPARE(h.engine->counters().picturesSaved, h.engine->database().pictureCount());
        QCOMPARE(h.engine->counters().picturesFailed, 0);
        QCOMPARE(h.engine->counters().picturesSaved, int(m_big.thumbnails.size() + m_big.bigPictures.size()));
    }

    // Continuing a search that already finished must end within 5000 ms without saving anything
    // more.
    void continueWithNothingLeftFinishes()
    {
        CrawlHarness h;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(m_thumbs.start); }));
        const int saved = h.engine->counters().picturesSaved;
        QVERIFY(h.run([&]() { return h.engine->continueRun(); }, 5000));
        QCOMPARE(h.engine->counters().picturesSaved, saved);
        QVERIFY(!h.engine->isRunning());
    }

    // Level 0 does not follow a thumbnail's link when it leads to a page; level 1 does.
    void bigPicturePass_data()
    {
        QTest::addColumn<int>("extendedLevel");
        QTest::newRow("pages not followed") << 0;
        QTest::newRow("pages followed") << 1;
    }
    void bigPicturePass()
    {
        QFETCH(int, extendedLevel);
        CrawlHarness h;
        h.settings.extendedlevel = extendedLevel;
        QVERIFY(h.run([&]() { return h.engine->getThumbnails(m_thumbs.start); }));
        SearchDatabase &db = h.engine->database();

        // Nothing ticked: refused, nothing changes.
        const int rows = db.pictureCount();
        // Before any thumbnail is ticked, the pass is refused with a warning and the row count
        // stays as it was.
        QVERIFY(!h.engine->getBigPictures(h.engine->startAddress()));
        QCOMPARE(h.host.warnings,
                 QStringList{"Must select the thumbnails for downloading big size pictures."});
        QCOMPARE(db.pictureCount(), rows);

        // Tick every thumbnail whose link leads somewhere; remember where.
        QStringList expected;
        // Each thumbnail's bytes and address, kept by file path, so the test can later tell
        // whether a file at that path still holds the same thumbnail.
        QHash<QString, QPair<QByteArray, QString>> thumbFiles; // path -> bytes, address
        QSet<QString> ticked;
        for (const PictureRow &row : picturesOf(db)) {
            QFile thumb(row.path());
            QVERIFY(thumb.open(QIODevice::ReadOnly));
            thumbFiles.insert(row.path(), {thumb.readAll(), row.WebDirectory + row.OriginalName});
            // Only thumbnails whose address matches a gallery entry are ticked. Their big picture
            // is expected when the link goes straight to it (viaPage empty) or when the depth lets
            // the pass follow the page.
            for (const auto &e : m_thumbs.entries) {
                if (e.thumbnail.url != row.WebDirectory + row.OriginalName)
                    continue;
                ticked.insert(e.thumbnail.url);
                if (e.viaPage.isEmpty() || extendedLevel > 0)
                    expected << e.big.url;
            }
        }
        // The callback ticks the matched rows and returns nullopt for every other row.
        QVERIFY(db.setTicks([&ticked](const PictureRow &row) -> std::optional<bool> {
            if (ticked.contains(row.WebDirectory + row.OriginalName))
                return true;
            return std::nullopt;
        }));
        expected.sort();
        QVERIFY(h.run([&]() { return h.engine->getBigPictures(h.engine->startAddress()); }));
        // Mode stays ModeBig after the pass.
        QCOMPARE(h.engine->mode(), int(CrawlEngine::ModeBig));
        QStringList saved = h.savedAddresses();
        // At level 1 the pages behind thumbnails add pictures of their own, so only inclusion is
        // checked. At level 0 the saved list must be exactly the big pictures.
        if (extendedLevel > 0) {
            // Pages behind thumbnails are scanned: their own pictures come too; the big ones must be there.
            for (const QString &big : expected)
                QVERIFY2(saved.contains(big), qPrintable(big));
        } else {
            QCOMPARE(saved, expected);
        }
        // The thumbnails' files are gone. A file of that name now holds another
        // picture, or the same thumbnail fetched again from a page behind it,
        // which then has a row of its own.
        QSet<QString> refetched;
        // Pairs of saved path and address for every row that now exists.
        for (const PictureRow &row : picturesOf(db))
            refetched.insert(row.path() + u' ' + row.WebDirectory + row.OriginalName);
        // Any old thumbnail path whose file still holds the identical bytes must have a row naming
        // that path with the same address, meaning it was fetched again. A thumbnail merely left
        // behind fails here.
        for (auto it = thumbFiles.cbegin(); it != thumbFiles.cend(); ++it) {
            QFile file(it.key());
            if (file.open(QIODevice::ReadOnly) && file.readAll() == it.value().first)
                QVERIFY2(refetched.contains(it.key() + u' ' + it.value().second), qPrintable(it.key()));
        }
        // Mode 2 in the history icon and in the stored search information marks a big-picture
        // pass.
        QCOMPARE(h.history.entry(h.history.selected()).icon, stateIcon(2, StateFinished));
        const SearchInformation info = SearchInformation::fromText(db.readSearchInformation());
        QCOMPARE(info.searchMode, 2);
    }

    // A link written without the "h" of "http" must still lead the big-picture pass to the right
    // picture.
    void bigPicturePassMendsLostScheme()
    {
        HttpTestServer server;
        QVERIFY(server.start());
        const QString big = server.url(QStringLiteral("/big.jpg"));
        HttpTestServer::Response page;
        // The markup lost the "h" of the link's scheme.
        page.body = "<title>T</title><a href=\"" + big.mid(1).toUtf8() + "\"><img src=\"thumb.jpg\"></a>";
        server.setRoute(QStringLiteral("/index.html"), page);
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        pic.body = TestImages::jpeg(40, 30, 1);
        server.setRoute(QStringLiteral("/thumb.jpg"), pic);
        pic.body = TestImages::jpegOfSize(30000, 2);
        server.setRoute(QStringLiteral("/big.jpg"), pic);
        CrawlHarness h;
        QVERIFY(h.run([&]() { return h.engine->getThumbnails(server.url(QStringLiteral("/index.html"))); }));
        SearchDatabase &db = h.engine->database();
        const QList<QPair<PictureRow, QString>> thumbnails = picturesWithLinksOf(db);
        QVERIFY(!thumbnails.isEmpty());
        // The thumbnail's link is stored as written, without the "h".
        QCOMPARE(urlinfo::fromText(thumbnails.first().second).address, big.mid(1));
        // Ticks row 0, the single thumbnail on this page.
        QVERIFY(db.setTicked(PictureOrder(), 0, true));
        QVERIFY(h.run([&]() { return h.engine->getBigPictures(h.engine->startAddress()); }));
        // The big picture is saved under the full http address, so the scheme was restored at
        // fetch time.
        QCOMPARE(h.savedAddresses(), QStringList{big});
    }

    // Ticked thumbnails that link only to pages, at Extended Depth 0: the
    // pass would fetch nothing. It asks to raise the depth; answered no,
    // nothing changes (it had deleted every thumbnail); answered yes, the
    // pictures behind the pages replace the thumbnails.
    void bigPassToPagesAsksForDepth()
    {
        // isdeletethumb is on so the refused pass below can be checked to leave the thumbnails'
        // files in place.
        CrawlHarness h;
        h.settings.extendedlevel = 0;
        h.settings.isdeletethumb = true;
        QVERIFY(h.run([&]() { return h.engine->getThumbnails(m_thumbs.start); }));
        SearchDatabase &db = h.engine->database();
        QStringList wanted;
        QStringList thumbFiles;
        QSet<QString> ticked;
        for (const PictureRow &row : picturesOf(db)) {
            thumbFiles << row.path();
            for (const auto &e : m_thumbs.entries) {
                // Only thumbnails whose link leads through a page are ticked. At depth 0 the pass
                // would fetch none of their big pictures.
                if (e.thumbnail.url == row.WebDirectory + row.OriginalName && !e.viaPage.isEmpty()) {
                    ticked.insert(e.thumbnail.url);
                    wanted << e.big.url;
                }
            }
        }
        QVERIFY(db.setTicks([&ticked](const PictureRow &row) -> std::optional<bool> {
            if (ticked.contains(row.WebDirectory + row.OriginalName))
                return true;
            return std::nullopt;
        }));
        QVERIFY(!wanted.isEmpty());
        // PictureName column before the pass, to show the refusal leaves the rows exactly as they
        // were.
        const QStringList rowsBefore =
            h.column(SearchTables(db).pictureRows(), QStringLiteral("PictureName"));

        // Answering no refuses the pass after a single question that names Extended Depth.
        h.host.answer = false;
        QVERIFY(!h.engine->getBigPictures(h.engine->startAddress()));
        QCOMPARE(h.host.questions.size(), 1);
        QVERIFY2(h.host.questions.first().contains(QStringLiteral("Extended Depth")),
                 qPrintable(h.host.questions.first()));
        QVERIFY(h.host.warnings.last().startsWith(QStringLiteral("Nothing was changed")));
        QCOMPARE(h.column(SearchTables(db).pictureRows(), QStringLiteral("PictureName")), rowsBefore);
        for (const QString &file : thumbFiles)
            QVERIFY2(QFile::exists(file), qPrintable(file));
        // Mode, stored searchMode 1 and depth 0 all stay at the thumbnail pass's values.
        QCOMPARE(h.engine->mode(), int(CrawlEngine::ModeThumbnails));
        QCOMPARE(SearchInformation::fromText(db.readSearchInformation()).searchMode, 1);
        QCOMPARE(h.settings.extendedlevel, 0);

        // Answering yes raises the depth to 1 in the settings and runs the pass.
        h.host.answer = true;
        QVERIFY(h.run([&]() { return h.engine->getBigPictures(h.engine->startAddress()); }));
        QCOMPARE(h.settings.extendedlevel, 1);
        const QStringList saved = h.savedAddresses();
        for (const QString &big : wanted)
            QVERIFY2(saved.contains(big), qPrintable(big));
        // A thumbnail's file must be gone unless some row now names that path, for example a
        // picture later saved under the same name.
        for (const QString &file : thumbFiles) {
            if (!db.namesPictureFile(file))
                QVERIFY2(!QFile::exists(file), qPrintable(file));
        }
    }

    // A pass whose every fetch fails keeps the thumbnails, rows and files,
    // and a later pass can still replace them.
    void bigPassThatSavesNothingKeepsThumbnails()
    {
        // The page links big.jpg, but the server has no route for it until the second pass.
        HttpTestServer server;
        QVERIFY(server.start());
        HttpTestServer::Response page;
        page.body = "<title>T</title><a href=\"big.jpg\"><img src=\"thumb.jpg\"></a>";
        server.setRoute(QStringLiteral("/index.html"), page);
        HttpTestServer::Response pic;
        pic.contentType = "image/jpeg";
        pic.body = TestImages::jpeg(40, 30, 1);
        server.setRoute(QStringLiteral("/thumb.jpg"), pic);
        CrawlHarness h;
        h.settings.isdeletethumb = true;
        QVERIFY(h.run([&]() { return h.engine->getThumbnails(server.url(QStringLiteral("/index.html"))); }));
        SearchDatabase &db = h.engine->database();
        const QList<PictureRow> thumbnails = picturesOf(db);
        QVERIFY(!thumbnails.isEmpty());
        const QString thumbFile = thumbnails.first().path();
        QVERIFY(db.setTicked(PictureOrder(), 0, true));

        // big.jpg answers 404.
        QVERIFY(h.run([&]() { return h.engine->getBigPictures(h.engine->startAddress()); }));
        // After every fetch has failed, the single thumbnail row and its file remain. searchMode 2
        // and the replacing flag stay stored, so a later pass still treats the thumbnails as ones
        // to replace.
        QCOMPARE(db.pictureCount(), 1);
        QVERIFY(QFile::exists(thumbFile));
        const SearchInformation info = SearchInformation::fromText(db.readSearchInformation());
        QCOMPARE(info.searchMode, 2);
        QVERIFY(info.replacing);
        QVERIFY(h.host.warnings.last().startsWith(QStringLiteral("No big picture was saved")));

        // Adds the big picture's route and ticks the thumbnail again. The second pass saves it,
        // deletes the thumbnail's file and clears replacing.
        pic.body = TestImages::jpegOfSize(30000, 2);
        server.setRoute(QStringLiteral("/big.jpg"), pic);
        QVERIFY(db.hasPictures());
        QVERIFY(db.setTicked(PictureOrder(), 0, true));
        QVERIFY(h.run([&]() { return h.engine->getBigPictures(h.engine->startAddress()); }));
        QCOMPARE(h.savedAddresses(), QStringList{server.url(QStringLiteral("/big.jpg"))});
        QVERIFY(!QFile::exists(thumbFile));
        QVERIFY(!SearchInformation::fromText(db.readSearchInformation()).replacing);
    }

    // `big` killed before its first second, then continued: the search goes
    // on as a big-picture pass (it had gone on with the thumbnails' limits,
    // refused every big picture by its size, and the thumbnails were gone).
    void bigPassKilledEarlyThenContinued()
    {
        TestEnv env;
        // First a thumbnail search of m_big through the command line; then every thumbnail is
        // ticked with `tick all`.
        QCOMPARE(env.run({QStringLiteral("get"), QStringLiteral("--thumbnails"), QStringLiteral("--max-size"),
                          QStringLiteral("10000"), m_big.start})
                     .exitCode,
                 0);
        const QString name = onlySearch(env);
        QCOMPARE(env.run({QStringLiteral("tick"), name, QStringLiteral("all")}).exitCode, 0);
        m_server.setResponseDelay(40);
        // The first round starts `big` and kills it after one request; the second `continue`s and
        // kills it after three. Both kills land inside the big-picture pass.
        for (const int afterRequests : {1, 3}) {
            QProcess p;
            p.setProcessEnvironment(env.environment());
            m_server.clearLog();
            p.start(QStringLiteral(SNAPDREDGE_BINARY), afterRequests == 1
                                                           ? QStringList{QStringLiteral("big"), name}
                                                           : QStringList{QStringLiteral("continue"), name});
            QVERIFY(p.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(
                m_server.requests().size() >= afterRequests || p.state() != QProcess::Running, 20000);
            // The process must still be running when the count is reached, so the kill interrupts
            // work instead of following a finished run.
            QVERIFY(p.state() == QProcess::Running);
            ::kill(pid_t(p.processId()), SIGKILL);
            p.waitForFinished(20000);
        }
        m_server.setResponseDelay(0);
        // `list` shows the search as big after the kills, so continue resumes the big pass.
        QVERIFY(QString::fromUtf8(env.run({QStringLiteral("list")}).out).contains(QStringLiteral("\tbig\t")));
        QCOMPARE(env.run({QStringLiteral("continue"), name}).exitCode, 0);
        QStringList rows;
        // The first field of each row is its address. The rows must be exactly the big pictures,
        // with no thumbnail rows left.
        for (const QString &row : pictureRows(env.searchFolder() + name + QStringLiteral(".dat")))
            rows << row.section(u' ', 0, 0);
        QStringList wanted = m_big.bigPictures;
        wanted.sort();
        QCOMPARE(rows, wanted);
        QVERIFY(QString::fromUtf8(env.run({QStringLiteral("list")}).out)
                    .contains(QStringLiteral("\tbig\tfinished\t")));
    }

    void interruptWithCtrlC()
    {
        TestEnv env;
        // 200 ms per response keeps the four pictures in flight while SIGINT arrives.
        m_server.setResponseDelay(200);
        QProcess get;
        get.setProcessEnvironment(env.environment());
        m_server.clearLog();
        get.start(QStringLiteral(SNAPDREDGE_BINARY),
                  {QStringLiteral("get"), QStringLiteral("--threads"), QStringLiteral("4"),
                   QStringLiteral("--max-size"), QStringLiteral("10000"), QStringLiteral("--original-names"),
                   m_big.start});
        QVERIFY(get.waitForStarted());
        // The start page, then four pictures in flight.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests().size() >= 5, 20000);
        ::kill(pid_t(get.processId()), SIGINT);
        QVERIFY(get.waitForFinished(20000));
        m_server.setResponseDelay(0);
        // 130 is the conventional exit status for a process ended by SIGINT (128 + 2).
        QCOMPARE(get.exitCode(), 130);
        const QString name = onlySearch(env);
        QVERIFY(!name.isEmpty());
        QVERIFY(
            QString::fromUtf8(env.run({QStringLiteral("list")}).out).contains(QStringLiteral("\tstopped\t")));

        const TestEnv::Result resumed = env.run({QStringLiteral("continue"), name});
        QCOMPARE(resumed.exitCode, 0);
        QVERIFY(QString::fromUtf8(env.run({QStringLiteral("list")}).out)
                    .contains(QStringLiteral("\tfinished\t")));
        // After continue, the search holds one row for every picture of the site, as an
        // uninterrupted run would.
        QCOMPARE(pictureRows(env.searchFolder() + name + QStringLiteral(".dat")).size(),
                 m_big.thumbnails.size() + m_big.bigPictures.size());
    }

    void killedRunsContinueToTheSameResult()
    {
        // --original-names makes the saved file names depend on the site only, so the file hashes
        // of two environments can be compared.
        const QStringList args = {QStringLiteral("get"),
                                  QStringLiteral("--threads"),
                                  QStringLiteral("3"),
                                  QStringLiteral("--max-size"),
                                  QStringLiteral("10000"),
                                  QStringLiteral("--original-names"),
                                  m_big.start};
        // The run as it goes without interruption.
        TestEnv whole;
        QCOMPARE(whole.run(args).exitCode, 0);
        const QString wholeName = onlySearch(whole);
        const QStringList expectedRows =
            pictureRows(whole.searchFolder() + wholeName + QStringLiteral(".dat"));
        const QMap<QString, QByteArray> expectedFiles =
            filesOf(whole.workingFolder() + QStringLiteral("/Pictures/mypic"));
        QCOMPARE(expectedRows.size(), m_big.thumbnails.size() + m_big.bigPictures.size());

        // The same run killed at several points, each time continued.
        TestEnv env;
        m_server.setResponseDelay(15);
        int killed = 0;
        // The rounds are killed at growing request counts. The first round starts the search and
        // each later round continues the one `list` reports.
        for (const int afterRequests : {1, 5, 12, 20, 30}) {
            QProcess p;
            p.setProcessEnvironment(env.environment());
            m_server.clearLog();
            const QString name = onlySearch(env);
            p.start(QStringLiteral(SNAPDREDGE_BINARY),
                    name.isEmpty() ? args : QStringList{QStringLiteral("continue"), name});
            QVERIFY(p.waitForStarted());
            QElapsedTimer t;
            t.start();
            // Polls instead of using QTRY so a run that ends on its own leaves the loop at once;
            // that round then counts as not killed.
            while (m_server.requests().size() < afterRequests && p.state() == QProcess::Running &&
                   t.elapsed() < 20000)
                QTest::qWait(2);
            if (p.state() == QProcess::Running) {
                ::kill(pid_t(p.processId()), SIGKILL);
                ++killed;
            }
            p.waitForFinished(20000);
        }
        m_server.setResponseDelay(0);
        // At least three of the five rounds must have been killed while running, or the test has
        // not really tested continuing after a kill.
        QVERIFY(killed >= 3);
        const QString name = onlySearch(env);
        QCOMPARE(env.run({QStringLiteral("continue"), name}).exitCode, 0);
        const QString db = env.searchFolder() + name + QStringLiteral(".dat");
        // The file passes integrity_check, the rows match the whole run, and the folder holds the
        // same names with the same bytes.
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(pictureRows(db), expectedRows);
        QCOMPARE(filesOf(env.workingFolder() + QStringLiteral("/Pictures/mypic")), expectedFiles);
    }

    // Killed while the open batch holds pictures already written under their
    // temporary names: Continue removes those, fetches their pictures again
    // and ends with the rows and files of a run never killed.
    void killedWhileABatchIsOpen()
    {
        // --subdir batch puts the pictures in their own folder, where the hidden ".part"
        // temporaries can be watched.
        const QStringList args = {
            QStringLiteral("get"),        QStringLiteral("--threads"), QStringLiteral("4"),
            QStringLiteral("--max-size"), QStringLiteral("10000"),     QStringLiteral("--original-names"),
            QStringLiteral("--subdir"),   QStringLiteral("batch"),     m_big.start};
        TestEnv whole;
        QCOMPARE(whole.run(args).exitCode, 0);
        const QString wholeName = onlySearch(whole);
        const QString wholeFolder = whole.workingFolder() + QStringLiteral("/Pictures/batch");
        const QStringList expectedRows =
            pictureRows(whole.searchFolder() + wholeName + QStringLiteral(".dat"));
        const QMap<QString, QByteArray> expectedFiles = filesOf(wholeFolder);

        TestEnv env;
        const QString folder = env.workingFolder() + QStringLiteral("/Pictures/batch");
        const auto temporaries = [&]() {
            // Only hidden files match ".*.part", hence QDir::Hidden.
            return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
        };
        m_server.setResponseDelay(4);
        int caughtOpen = 0;
        // At most 12 attempts, stopping after two kills that left temporaries.
        for (int attempt = 0; attempt < 12 && caughtOpen < 2; ++attempt) {
            QProcess p;
            p.setProcessEnvironment(env.environment());
            const QString name = onlySearch(env);
            p.start(QStringLiteral(SNAPDREDGE_BINARY),
                    name.isEmpty() ? args : QStringList{QStringLiteral("continue"), name});
            QVERIFY(p.waitForStarted());
            // Kill once some pictures have their names and others wait under
            // temporary names for their batch.
            const qsizetype named = QDir(folder).entryList(QDir::Files).size();
            QElapsedTimer t;
            t.start();
            while ((temporaries().isEmpty() || QDir(folder).entryList(QDir::Files).size() < named + 2) &&
                   p.state() == QProcess::Running && t.elapsed() < 20000)
                QTest::qWait(1);
            // A run that finished on its own means the search is done, so no more kills are
            // possible.
            if (p.state() != QProcess::Running)
                break;
            ::kill(pid_t(p.processId()), SIGKILL);
            p.waitForFinished(20000);
            // Only a kill that left a temporary behind counts as caught with a batch open.
            if (!temporaries().isEmpty())
                ++caughtOpen;
        }
        m_server.setResponseDelay(0);
        QVERIFY2(caughtOpen > 0, "no kill came while a batch was open");
        const QString name = onlySearch(env);
        QCOMPARE(env.run({QStringLiteral("continue"), name}).exitCode, 0);
        const QString db = env.searchFolder() + name + QStringLiteral(".dat");
        QCOMPARE(integrity(db), QStringLiteral("ok"));
        QCOMPARE(pictureRows(db), expectedRows);
        QCOMPARE(filesOf(folder), expectedFiles);
        // Continue removed every temporary; their pictures are present under final names, as the
        // file hashes already showed.
        QVERIFY(temporaries().isEmpty());
    }

    // Two searches saving into one picture folder, both killed at several
    // moments and continued: every row names a file its own search wrote
    // (a name taken by the other search after it was chosen had left rows
    // naming the other search's files, which its delete then removed).
    void sharedFolderKilledAndContinued()
    {
        TestEnv env;
        const QString folder = env.workingFolder() + QStringLiteral("/Pictures/shared");
        // The two gets differ only in the site, and both save into the one "shared" folder.
        const QList<QStringList> gets = {
            {QStringLiteral("get"), QStringLiteral("--threads"), QStringLiteral("4"),
             QStringLiteral("--max-size"), QStringLiteral("10000"), QStringLiteral("--original-names"),
             QStringLiteral("--subdir"), QStringLiteral("shared"), m_big.start},
            {QStringLiteral("get"), QStringLiteral("--threads"), QStringLiteral("4"),
             QStringLiteral("--max-size"), QStringLiteral("10000"), QStringLiteral("--original-names"),
             QStringLiteral("--subdir"), QStringLiteral("shared"), m_twin.start}};
        const auto names = [&]() {
            QStringList out;
            for (const QString &line :
                 QString::fromUtf8(env.run({QStringLiteral("list")}).out).split(u'\n', Qt::SkipEmptyParts))
                out << line.section(u'\t', 0, 0);
            return out;
        };
        m_server.setResponseDelay(3);
        // In each round both processes run together and both are killed once the combined request
        // count is reached. Continue starts once `list` shows two searches.
        for (const int afterRequests : {4, 30, 60, 90}) {
            const QStringList known = names();
            QList<QProcess *> runs;
            for (int i = 0; i < 2; ++i) {
                // Parented to the test object, and each process is deleted in the loop once it has
                // finished.
                auto *p = new QProcess(this);
                p->setProcessEnvironment(env.environment());
                p->start(QStringLiteral(SNAPDREDGE_BINARY),
                         known.size() == 2 ? QStringList{QStringLiteral("continue"), known.at(i)}
                                           : gets.at(i));
                QVERIFY(p->waitForStarted());
                runs << p;
            }
            // The log is cleared after both have started, so the count covers this round only.
            m_server.clearLog();
            QTRY_VERIFY_WITH_TIMEOUT(
                m_server.requests().size() >= afterRequests ||
                    (runs[0]->state() != QProcess::Running && runs[1]->state() != QProcess::Running),
                20000);
            for (QProcess *p : runs) {
                if (p->state() == QProcess::Running)
                    ::kill(pid_t(p->processId()), SIGKILL);
                p->waitForFinished(20000);
                delete p;
            }
        }
        m_server.setResponseDelay(0);
        const QStringList searches = names();
        QCOMPARE(searches.size(), 2);
        for (const QString &name : searches)
            QCOMPARE(env.run({QStringLiteral("continue"), name}).exitCode, 0);
        QVERIFY(QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden).isEmpty());

        int rows = 0;
        QSet<QString> files;
        for (const QString &name : searches) {
            SearchDatabase db;
            QVERIFY(db.open(env.searchFolder() + name + QStringLiteral(".dat")));
            for (const PictureRow &r : picturesOf(db)) {
                // The site is the first path segment and the number comes from the original name:
                // "x-007.jpg" gives "007.jpg", then "007", then 7. The file must contain "/big
                // picture 7" or "/twin picture 7", proving it holds its own search's picture.
                const QString site = QUrl(r.WebDirectory).path().section(u'/', 1, 1);
                const QString number =
                    QString::number(r.OriginalName.section(u'-', 1, 1).section(u'.', 0, 0).toInt());
                QFile f(r.path());
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(r.path()));
                const QByteArray tag = "/" + site.toUtf8() + " picture " + number.toUtf8();
                QVERIFY2(f.readAll().contains(tag),
                         qPrintable(name + u' ' + r.PictureName + u' ' + QString::fromUtf8(tag)));
                // No two rows, within one search or across both, may name the same file.
                QVERIFY2(!files.contains(r.path()), qPrintable(r.path()));
                files.insert(r.path());
                ++rows;
            }
        }
        QCOMPARE(rows, int(m_big.thumbnails.size() + m_big.bigPictures.size() + m_twin.thumbnails.size() +
                           m_twin.bigPictures.size()));
        // As many files as rows, so no file was left without a row.
        QCOMPARE(int(QDir(folder).entryList(QDir::Files).size()), rows);

        // Deleting one search takes only its own pictures.
        QCOMPARE(env.run({QStringLiteral("delete"), searches.first()}).exitCode, 0);
        // After deleting the first search, every file still named by a row of the second must
        // exist.
        for (const QString &file : std::as_const(files)) {
            SearchDatabase db;
            QVERIFY(db.open(env.searchFolder() + searches.last() + QStringLiteral(".dat")));
            if (db.namesPictureFile(file))
                QVERIFY2(QFile::exists(file), qPrintable(file));
        }
    }

    void fullDiskStopsAndContinues()
    {
        // Mounting tmpfs needs root, so other users skip.
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        TestEnv env;
        const QString folder = env.workingFolder() + QStringLiteral("/Pictures/mypic");
        QVERIFY(QDir().mkpath(folder));
        QProcess mount;
        // 600 KB fills during the site's pictures, so the run stops on a full disk.
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=600k"), QStringLiteral("tmpfs"), folder});
        if (!mount.waitForFinished() || mount.exitCode() != 0)
            QSKIP("cannot mount a small file system here");
        // The guard unmounts on any exit from the test, including a failed check.
        const auto unmount = qScopeGuard([&]() { QProcess::execute(QStringLiteral("umount"), {folder}); });

        const TestEnv::Result full = env.run(
            {QStringLiteral("get"), QStringLiteral("--max-size"), QStringLiteral("10000"), m_big.start});
        QCOMPARE(full.exitCode, 1);
        QVERIFY2(full.err.contains("The disk is full"), full.err.constData());
        const QString name = onlySearch(env);
        QVERIFY(
            QString::fromUtf8(env.run({QStringLiteral("list")}).out).contains(QStringLiteral("\tstopped\t")));

        // Space comes back: move the saved pictures away, continue.
        const QString elsewhere = env.root() + QStringLiteral("/saved");
        QDir().mkpath(elsewhere);
        // Moving the saved files off the small mount and growing it to 64 MB gives the search room
        // to continue.
        for (const QString &file : QDir(folder).entryList(QDir::Files))
            QFile::rename(folder + u'/' + file, elsewhere + u'/' + file);
        QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-o"), QStringLiteral("remount,size=64m"), folder});
        const TestEnv::Result resumed = env.run({QStringLiteral("continue"), name});
        QCOMPARE(resumed.exitCode, 0);
        const QString listed = QString::fromUtf8(env.run({QStringLiteral("list")}).out);
        QVERIFY(listed.contains(QStringLiteral("\tfinished\t")));
        // Counted from the tables: every picture saved once, none failed.
        const int rows = int(pictureRows(env.searchFolder() + name + QStringLiteral(".dat")).size());
        QCOMPARE(rows, int(m_big.thumbnails.size() + m_big.bigPictures.size()));
        // The `list` line ends with "->N:0": N pictures saved, as many as there are rows, and 0
        // failed.
        QVERIFY2(listed.trimmed().endsWith(QStringLiteral("->%1:0").arg(rows)), qPrintable(listed));
    }

    // The whole data folder on a disk that fills during a second search: the
    // history keeps both searches (it had been emptied), the first can still
    // be shown, no empty search files pile up (a thousand had), and once
    // there is room the second continues to the site's pictures.
    void fullDataFolder_data()
    {
        // Each row leaves this many kilobytes free for the second search, so the disk fills at a
        // different step of it.
        QTest::addColumn<int>("freeKb");
        QTest::newRow("64 KB") << 64;
        QTest::newRow("160 KB") << 160;
        QTest::newRow("240 KB") << 240;
    }
    void fullDataFolder()
    {
        QFETCH(int, freeKb);
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        TestEnv env;
        // The whole data home sits on an 8 MB tmpfs, so the search file and history share the
        // filling disk.
        QVERIFY(QDir().mkpath(env.dataHome()));
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=8m"), QStringLiteral("tmpfs"), env.dataHome()}) != 0)
            QSKIP("cannot mount a small file system here");
        const auto unmount =
            qScopeGuard([&]() { QProcess::execute(QStringLiteral("umount"), {env.dataHome()}); });
        const QStringList opts = {QStringLiteral("--max-size"), QStringLiteral("10000")};
        QCOMPARE(env.run(QStringList{QStringLiteral("get")} + opts + QStringList{m_thumbs.start}).exitCode,
                 0);
        const QString first = onlySearch(env);
        QVERIFY(!first.isEmpty());

        const QString filler = env.dataHome() + QStringLiteral("/filler");
        // The filler takes all but freeKb KiB: with 7,000,000 bytes available and 64, it is
        // 7,000,000 − 65,536 = 6,934,464 bytes.
        const qint64 free = QStorageInfo(env.dataHome()).bytesAvailable();
        QCOMPARE(QProcess::execute(QStringLiteral("fallocate"),
                                   {QStringLiteral("-l"), QString::number(free - freeKb * 1024), filler}),
                 0);
        const TestEnv::Result full =
            env.run(QStringList{QStringLiteral("get")} + opts +
                    QStringList{QStringLiteral("--subdir"), QStringLiteral("second"), m_big.start});
        QCOMPARE(full.exitCode, 1);
        const QStringList listed =
            QString::fromUtf8(env.run({QStringLiteral("list")}).out).split(u'\n', Qt::SkipEmptyParts);
        // The first search must still be listed first and must still open with `show`.
        QVERIFY2(!listed.isEmpty() && listed.first().startsWith(first + u'\t'),
                 qPrintable(listed.join(u'\n')));
        QCOMPARE(env.run({QStringLiteral("show"), first}).exitCode, 0);
        // At most three .dat files remain, so failed starts did not leave a file behind each time.
        QVERIFY(QDir(env.searchFolder()).entryList({QStringLiteral("*.dat")}, QDir::Files).size() <= 3);

        QVERIFY(QFile::remove(filler));
        // Two searches listed means the second was registered before the disk filled. Otherwise it
        // must have left nothing and reported an error, and a new start must then work.
        if (listed.size() == 2) {
            // The second search got in before the disk filled: it continues to the end.
            const QString second = listed.last().section(u'\t', 0, 0);
            QCOMPARE(env.run({QStringLiteral("continue"), second}).exitCode, 0);
            QCOMPARE(pictureRows(env.searchFolder() + second + QStringLiteral(".dat")).size(),
                     m_big.thumbnails.size() + m_big.bigPictures.size());
        } else {
            // It could not start: nothing of it stays, and a start now works.
            QCOMPARE(listed.size(), 1);
            QVERIFY(!full.err.isEmpty());
            QCOMPARE(
                env.run(QStringList{QStringLiteral("get")} + opts + QStringList{m_thumbs.start}).exitCode, 0);
        }
    }

private:
    // Shared by every test, one server for the whole run. The sites below are its routes.
    HttpTestServer m_server;
    TestSite::BigSite m_big;
    // The same names as m_big, other pictures.
    TestSite::BigSite m_twin;
    TestSite::ThumbnailGallery m_thumbs;
};

// QCoreApplication is enough: the engine, QProcess and the server run on its event loop without a
// display.
QTEST_GUILESS_MAIN(TestResume)
#include "tst_resume.moc"
