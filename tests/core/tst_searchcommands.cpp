/*
 * Runs the program's get, list, show, tick, big, delete and continue commands as separate
 * processes against one local HTTP server and the thumbnail gallery built on it in initTestCase,
 * then checks exit codes, printed rows and the files left on disk. Most tests make their own
 * TestEnv, so each has its own profile, working folder and cache, while m_server and m_thumbs are
 * shared by all of them. The usual order is a get to make a search, then list to learn its name
 * from the first tab-separated field, then the command under test. The codes asserted are 0 for
 * success, 2 for a refused command and 1 for a start that fails.
 */
#include "platform/thumbnailnames.h"
#include "platform/workingfolders.h"
#include "store/searchlock.h"
#include "support/httptestserver.h"
#include "support/testenv.h"
#include "support/testimages.h"
#include "support/testsite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// The commands that work on a stored search: tick, big, delete.
class TestSearchCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test; the gallery's addresses are used by every test that does a get,
    // and failedAddresses later adds routes to this same server.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        TestSite site(m_server);
        m_thumbs = site.buildThumbnailGallery();
    }

    // Checks that big refuses while nothing is ticked, that tick marks exactly the rows given and
    // refuses an unknown one, and that big then leaves only the big pictures of the ticked rows.
    void tickThenBigPictures()
    {
        TestEnv env;
        QCOMPARE(env.run({QStringLiteral("get"), QStringLiteral("--thumbnails"),
                          QStringLiteral("--original-names"), m_thumbs.start})
                     .exitCode,
                 0);
        // The first tab-separated field of list's output is the search name that every later
        // command takes.
        const QString name = QString::fromUtf8(env.run({QStringLiteral("list")}).out).section(u'\t', 0, 0);
        QVERIFY(!name.isEmpty());
        // Runs show again on each call, so each call sees the rows as the previous command left
        // them; in a row, column 0 is the number tick takes, columns 2 and 1 joined give the
        // address, and a ticked row ends in a tab and 1.
        const auto rows = [&]() {
            return QString::fromUtf8(env.run({QStringLiteral("show"), name}).out)
                .split(u'\n', Qt::SkipEmptyParts);
        };

        // Nothing ticked: refused, the thumbnails stay.
        const TestEnv::Result refused = env.run({QStringLiteral("big"), name});
        // A refusal shows as exit code 2 together with this message on standard error.
        QCOMPARE(refused.exitCode, 2);
        QVERIFY(refused.err.contains("Must select the thumbnails for downloading big size pictures."));

        // Tick the rows of the first and the third thumbnail (of those linked straight to their picture).
        QStringList wanted;
        QStringList ticks;
        const QStringList before = rows();
        for (const QString &row : before) {
            const QStringList f = row.split(u'\t');
            for (const auto &e : m_thumbs.entries) {
                // A row matches when its directory plus name equals an entry's thumbnail address;
                // wanted.size() < 2 stops after two matches, so at most two rows are ticked and
                // wanted holds their big pictures' addresses.
                if (e.thumbnail.url == f.at(2) + f.at(1) && e.viaPage.isEmpty() && wanted.size() < 2) {
                    ticks << f.at(0);
                    wanted << e.big.url;
                }
            }
        }
        // Fails if the shown rows held fewer than two thumbnails linked straight to their picture.
        QCOMPARE(wanted.size(), 2);
        // All chosen row numbers go to a single tick call.
        QCOMPARE(env.run(QStringList{QStringLiteral("tick"), name} + ticks).exitCode, 0);
        // A row number past the end of the list is refused with exit 2; the count below shows it
        // ticked nothing.
        QCOMPARE(env.run({QStringLiteral("tick"), name, QStringLiteral("999")}).exitCode, 2);
        int ticked = 0;
        for (const QString &row : rows())
            ticked += row.endsWith(QStringLiteral("\t1"));
        // Exactly the two rows given are ticked.
        QCOMPARE(ticked, 2);

        // After big, show's rows must be exactly the two big pictures, so the thumbnail rows are
        // no longer listed.
        QCOMPARE(env.run({QStringLiteral("big"), name}).exitCode, 0);
        QStringList got;
        for (const QString &row : rows()) {
            const QStringList f = row.split(u'\t');
            got << f.at(2) + f.at(1);
        }
        // Sorting both sides compares which addresses are there, whatever order show prints them
        // in.
        got.sort();
        wanted.sort();
        QCOMPARE(got, wanted);
        // The search's list line now carries the big and finished fields.
        QVERIFY(QString::fromUtf8(env.run({QStringLiteral("list")}).out)
                    .contains(QStringLiteral("\tbig\tfinished\t")));
    }

    // A profile copied elsewhere has rows naming the original's files:
    // deleting a search in the copy removes only the copy's own pictures
    // (it had removed the original's).
    void deleteInACopiedProfileLeavesTheOriginal()
    {
        TestEnv original;
        QCOMPARE(original.run({QStringLiteral("get"), m_thumbs.start}).exitCode, 0);
        const QString name =
            QString::fromUtf8(original.run({QStringLiteral("list")}).out).section(u'\t', 0, 0);
        // The original's pictures are counted and named here to compare after the delete in the
        // copy.
        const QString folder = original.workingFolder() + QStringLiteral("/Pictures/mypic");
        const QStringList pictures = QDir(folder).entryList(QDir::Files);
        QVERIFY(!pictures.isEmpty());

        TestEnv copy;
        // cp -a copies the whole data home, with modes and times, into the copy's root; exit 0
        // means the copy worked.
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), original.dataHome() + u'/',
                                                          copy.root() + QStringLiteral("/copied")}),
                 0);
        // Started by hand rather than through run, because the command must see XDG_DATA_HOME
        // pointing at the copied data.
        QProcessEnvironment e = copy.environment();
        e.insert(QStringLiteral("XDG_DATA_HOME"), copy.root() + QStringLiteral("/copied"));
        QProcess del;
        del.setProcessEnvironment(e);
        del.start(QStringLiteral(SNAPDREDGE_BINARY), {QStringLiteral("delete"), name});
        // Waits up to 60 seconds for the delete to end.
        QVERIFY(del.waitForFinished(60000));
        QCOMPARE(del.exitCode(), 0);
        // The original's folder still holds the same files, name for name.
        QCOMPARE(QDir(folder).entryList(QDir::Files), pictures);
        // The copy's files stay too: its rows name the original's folder, not them.
        QCOMPARE(QDir(copy.root() + QStringLiteral("/copied/Brelmark/Snapdredge/Pictures/mypic"))
                     .entryList(QDir::Files)
                     .size(),
                 pictures.size());
    }

    // Six gets at once into one profile: every one gets a search of its own,
    // with its database (one in 30 had failed with "File exists", and ghost
    // entries without a database were left).
    void sixGetsAtOnce()
    {
        TestEnv env;
        QList<QProcess *> runs;
        // All six start before any is waited on, so their gets overlap in one profile.
        for (int i = 0; i < 6; ++i) {
            // Parented to the test object, so processes left undeleted when a QVERIFY returns
            // early are still freed with it.
            auto *p = new QProcess(this);
            p->setProcessEnvironment(env.environment());
            p->start(QStringLiteral(SNAPDREDGE_BINARY), {QStringLiteral("get"), m_thumbs.start});
            runs << p;
        }
        for (QProcess *p : runs) {
            QVERIFY(p->waitForFinished(60000));
            // On failure the message is the process's standard error.
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            delete p;
        }
        const QStringList lines =
            QString::fromUtf8(env.run({QStringLiteral("list")}).out).split(u'\n', Qt::SkipEmptyParts);
        // On a wrong count the message also lists the files in the search folder, which shows a
        // database with no list line or a line with no database.
        QVERIFY2(lines.size() == 6, qPrintable(lines.join(u'\n') + u'\n' +
                                               QDir(env.searchFolder()).entryList(QDir::Files).join(u' ')));
        QSet<QString> names;
        for (const QString &line : lines) {
            const QString name = line.section(u'\t', 0, 0);
            names.insert(name);
            QVERIFY2(QFile::exists(env.searchFolder() + name + QStringLiteral(".dat")), qPrintable(name));
            QVERIFY2(line.contains(QStringLiteral("\tfinished\t")), qPrintable(line));
        }
        // Six distinct names: no two gets ended up with the same search.
        QCOMPARE(names.size(), 6);
    }

    // The delete test runs twice, once plain and once with --keep-pictures.
    void deleteWithAndWithoutPictures_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("pictures deleted") << false;
        QTest::newRow("pictures kept") << true;
    }
    void deleteWithAndWithoutPictures()
    {
        QFETCH(bool, keep);
        TestEnv env;
        QCOMPARE(env.run({QStringLiteral("get"), m_thumbs.start}).exitCode, 0);
        const QString name = QString::fromUtf8(env.run({QStringLiteral("list")}).out).section(u'\t', 0, 0);
        const QString folder = env.workingFolder() + QStringLiteral("/Pictures/mypic");
        // Counted before the delete to compare with what is left after it.
        const int files = int(QDir(folder).entryList(QDir::Files).size());
        QVERIFY(files > 0);
        // The desktop's shared thumbnails of each picture, and of a file
        // that stays.
        const QString cache = env.cacheHome() + QStringLiteral("/thumbnails/");
        QStringList thumbnails;
        const QFileInfoList pictures = QDir(folder).entryInfoList(QDir::Files);
        // For each picture, one thumbnail path per size folder, named by ThumbnailNames from the
        // uri of the picture's canonical path.
        for (const QFileInfo &picture : pictures) {
            for (const char *size : {"normal", "large"})
                thumbnails << cache + QLatin1StringView(size) + u'/' +
                                  ThumbnailNames::fileName(
                                      ThumbnailNames::uriOf(picture.canonicalFilePath()));
        }
        // A thumbnail for a file under the env root that is no picture of the search; it must
        // survive both runs.
        const QString other =
            cache + QStringLiteral("normal/") +
            ThumbnailNames::fileName(ThumbnailNames::uriOf(env.root() + QStringLiteral("/x.jpg")));
        // Both size folders must exist before files can be opened in them.
        QVERIFY(QDir().mkpath(cache + QStringLiteral("normal")) &&
                QDir().mkpath(cache + QStringLiteral("large")));
        // Opening WriteOnly makes each file empty; only whether it exists is checked later.
        for (const QString &thumbnail : thumbnails + QStringList{other}) {
            QFile file(thumbnail);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList args{QStringLiteral("delete"), name};
        if (keep)
            args << QStringLiteral("--keep-pictures");
        QCOMPARE(env.run(args).exitCode, 0);
        // Empty list output: the search is gone from the profile.
        QCOMPARE(QString::fromUtf8(env.run({QStringLiteral("list")}).out), QString());
        QVERIFY(!QFile::exists(env.searchFolder() + name + QStringLiteral(".dat")));
        // With --keep-pictures the folder keeps every file; without it, none are left.
        QCOMPARE(int(QDir(folder).entryList(QDir::Files).size()), keep ? files : 0);
        // A deleted picture's thumbnails go with it; nothing else does.
        for (const QString &thumbnail : std::as_const(thumbnails))
            QVERIFY2(QFile::exists(thumbnail) == keep, qPrintable(thumbnail));
        QVERIFY(QFile::exists(other));
        // A second delete of the same name is refused with exit 2, since no such search remains.
        QCOMPARE(env.run({QStringLiteral("delete"), name}).exitCode, 2);
    }

    // A search is run by one program at a time; a start whose database
    // cannot be made fails (exit 1) and says why.
    void heldSearchesAndFailedStarts()
    {
        TestEnv env;
        QCOMPARE(env.run({QStringLiteral("get"), QStringLiteral("--thumbnails"), m_thumbs.start}).exitCode,
                 0);
        const QString name = QString::fromUtf8(env.run({QStringLiteral("list")}).out).section(u'\t', 0, 0);
        // Looking at a search runs nothing, so there is no progress to print.
        const TestEnv::Result shown = env.run({QStringLiteral("show"), name});
        QCOMPARE(shown.exitCode, 0);
        QCOMPARE(shown.err, QByteArray());
        {
            // Takes the search's lock from this test process, as another program would; it is held
            // until the block ends.
            SearchLock otherProgram;
            QVERIFY(otherProgram.take(env.searchFolder(), name));
            const TestEnv::Result held = env.run({QStringLiteral("continue"), name});
            QCOMPARE(held.exitCode, 2);
            QVERIFY2(held.err.contains("being run by another program"), held.err.constData());
            // delete is refused too while the lock is held, and the database file stays.
            QCOMPARE(env.run({QStringLiteral("delete"), name}).exitCode, 2);
            QVERIFY(QFile::exists(env.searchFolder() + name + QStringLiteral(".dat")));
        }
        // Leaving the block released the lock, so continue now runs.
        QCOMPARE(env.run({QStringLiteral("continue"), name}).exitCode, 0);

        // Something that is no file stands where the new search's database must go.
        QVERIFY(QDir().mkpath(env.searchFolder() + QStringLiteral("None.dat")));
        const TestEnv::Result failed = env.run({QStringLiteral("get"), m_thumbs.start});
        // Exit 1 rather than 2: this is a start that fails, not a refused command.
        QCOMPARE(failed.exitCode, 1);
        QVERIFY2(failed.err.contains("Cannot create"), failed.err.constData());
        // The program leaves the folder where it was.
        QVERIFY(QFileInfo(env.searchFolder() + QStringLiteral("None.dat")).isDir());
    }

    void parentFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("parent");
        // A folder ending in a slash gives the one above it, also ending in a slash.
        QTest::newRow("program folder") << "/opt/apps/Snapdredge/"
                                        << "/opt/apps/";
        QTest::newRow("one level") << "/opt/"
                                   << "/";
        // A root, Unix or drive, has no parent and gives an empty string.
        QTest::newRow("root") << "/"
                              << "";
        QTest::newRow("drive root") << "C:/"
                                    << "";
        // A folder written without its trailing slash gives an empty string as well.
        QTest::newRow("no trailing slash") << "/opt/apps"
                                           << "";
    }
    void parentFolders()
    {
        QFETCH(QString, folder);
        QFETCH(QString, parent);
        QCOMPARE(parentFolder(folder), parent);
        // programFolder keeps a program path up to and including its last slash; this check runs
        // once per data row.
        QCOMPARE(programFolder(QStringLiteral("/opt/apps/Snapdredge/snapdredge")),
                 QStringLiteral("/opt/apps/Snapdredge/"));
    }

    // show --failed: every address not saved once, with its reason, in the
    // order found; addresses saved in the end are not listed.
    void failedAddresses()
    {
        // Builds a canned server response from a status, a content type and a body.
        const auto answer = [](int status, const QByteArray &type, const QByteArray &body) {
            HttpTestServer::Response r;
            r.status = status;
            r.contentType = type;
            r.body = body;
            return r;
        };
        const QByteArray big = TestImages::jpegOfSize(30 * 1024, 7);
        // The page sets up each way to fail: ok.png is named twice and served, gone.png is named
        // twice with no route, tiny.png declares width 5, and the link leads to another host.
        m_server.setRoute(QStringLiteral("/why/index.html"),
                          answer(200, "text/html",
                                 "<html><title>Why</title>"
                                 "<img src=\"ok.png\" width=\"50\" height=\"50\"><img src=\"ok.png\" "
                                 "width=\"50\" height=\"50\">"
                                 "<img src=\"anim.gif\" width=\"50\" height=\"50\"><img src=\"big.jpg\" "
                                 "width=\"50\" height=\"50\">"
                                 "<img src=\"gone.png\" width=\"50\" height=\"50\"><img src=\"gone.png\" "
                                 "width=\"50\" height=\"50\">"
                                 "<img src=\"fake.png\" width=\"50\" height=\"50\"><img src=\"tiny.png\" "
                                 "width=\"5\" height=\"50\">"
                                 "<a href=\"http://elsewhere.invalid/page.html\">out</a></html>"));
        m_server.setRoute(QStringLiteral("/why/ok.png"), answer(200, "image/png", TestImages::png(30, 20)));
        m_server.setRoute(QStringLiteral("/why/anim.gif"), answer(200, "image/gif", TestImages::gif(30, 20)));
        m_server.setRoute(QStringLiteral("/why/big.jpg"), answer(200, "image/jpeg", big));
        // Declared as image/png, but the body is 400 'z' bytes.
        m_server.setRoute(QStringLiteral("/why/fake.png"), answer(200, "image/png", QByteArray(400, 'z')));
        TestEnv env;
        // --no-gif is expected to stop anim.gif, --max-size 20 the 30 KiB big.jpg, --min-width 20
        // tiny.png's declared width of 5, and --within-site the other host's link.
        const TestEnv::Result run =
            env.run({QStringLiteral("get"), QStringLiteral("--no-gif"), QStringLiteral("--max-size"),
                     QStringLiteral("20"), QStringLiteral("--min-width"), QStringLiteral("20"),
                     QStringLiteral("--within-site"), m_server.url(QStringLiteral("/why/index.html"))});
        // A get with failed addresses still exits 0.
        QCOMPARE(run.exitCode, 0);
        const TestEnv::Result shown =
            env.run({QStringLiteral("show"), QStringLiteral("--failed"), QStringLiteral("Why")});
        QCOMPARE(shown.exitCode, 0);
        const auto at = [this](const char *path) { return m_server.url(QString::fromLatin1(path)); };
        // gone.png is expected once although the page names it twice, ok.png not at all since it
        // was saved, and tiny.png as filtered rather than 404 though no route serves it.
        QStringList expected{at("/why/anim.gif") + QStringLiteral("\tfiltered by type"),
                             QStringLiteral("http://elsewhere.invalid/page.html\toutside the site"),
                             at("/why/big.jpg") + QStringLiteral("\tfiltered by size"),
                             at("/why/gone.png") + QStringLiteral("\tHTTP status 404"),
                             at("/why/fake.png") + QStringLiteral("\tnot a picture"),
                             at("/why/tiny.png") + QStringLiteral("\tfiltered by declared width/height")};
        QStringList lines = QString::fromUtf8(shown.out).split(u'\n', Qt::SkipEmptyParts);
        // Sorting both lists makes the check cover which lines appear, not their order.
        lines.sort();
        expected.sort();
        QCOMPARE(lines, expected);
    }

private:
    // Shared by all tests; started once in initTestCase.
    HttpTestServer m_server;
    // The gallery built on m_server: its start address and its entries' thumbnail, big picture and
    // linking page drive the get, tick and big checks.
    TestSite::ThumbnailGallery m_thumbs;
};

QTEST_GUILESS_MAIN(TestSearchCommands)
#include "tst_searchcommands.moc"
