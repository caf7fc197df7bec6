/*
 * Exercises FavouriteStore, which keeps favourites as .url shortcut files in a tree of folders
 * under a root directory. Folders are named by paths relative to that root, and an empty path
 * stands for the root itself. Each test runs in a fresh temporary directory made by init and
 * builds files and folders there directly. It then calls the store and checks both its Result (ok,
 * value and message) and what is left on disk. Saving, reading and listing cover the file format,
 * and the folder and move tests check which names are refused and that a refused call leaves every
 * file in place.
 */
#include "sites/favouritestore.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFavourites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void saving();
    void savingReplacesWithoutAsking();
    void readRule_data();
    void readRule();
    void listing();
    void newFolder_data();
    void newFolder();
    void namesStayInside_data();
    void namesStayInside();
    void rootIsKept();
    void moveChecks_data();
    void moveChecks();
    void moveIntoCurrentParentDoesNothing();
    void realMoveKeepsFiles();
    void deleting();
    void movingAFavourite();

private:
    // Joins a path relative to the current test's temporary directory with '/'; it is valid only
    // after init has run.
    QString path(const QString &relative) const { return m_dir->path() + QLatin1Char('/') + relative; }

    // Replaced by init before every test; the reset destroys the previous QTemporaryDir, which
    // removes its directory, so no test sees another's files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFavourites::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFavourites::saving()
{
    FavouriteStore store(m_dir->path());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Art/Old")));
    const Result r = store.saveFavourite(QStringLiteral("Art/Old"), QStringLiteral("a:b?c\\d/e*f<g>h|i\"j"),
                                         QStringLiteral("http://example.com/x?y=1"));
    QVERIFY(r.ok);
    QCOMPARE(r.value, QStringLiteral("a-b-c-d-e-f-g-h-i-j"));
    // The file is named after the cleaned name plus .url and holds an [InternetShortcut] section
    // with a URL= line, both ended by CR LF; favourites and readFavourite then find it under the
    // cleaned name.
    QCOMPARE(readAll(path(QStringLiteral("Art/Old/a-b-c-d-e-f-g-h-i-j.url"))),
             QByteArray("[InternetShortcut]\r\nURL=http://example.com/x?y=1\r\n"));
    QCOMPARE(store.favourites(QStringLiteral("Art/Old")), QStringList{r.value});
    const Result back = store.readFavourite(QStringLiteral("Art/Old"), r.value);
    QVERIFY(back.ok);
    QCOMPARE(back.value, QStringLiteral("http://example.com/x?y=1"));
}

void TestFavourites::savingReplacesWithoutAsking()
{
    FavouriteStore store(m_dir->path());
    QVERIFY(store.saveFavourite({}, QStringLiteral("Cats"), QStringLiteral("http://a.example/")).ok);
    // A second save under the same name overwrites the first file, and only one favourite is
    // listed.
    QVERIFY(store.saveFavourite({}, QStringLiteral("Cats"), QStringLiteral("http://b.example/")).ok);
    QCOMPARE(readAll(path(QStringLiteral("Cats.url"))),
             QByteArray("[InternetShortcut]\r\nURL=http://b.example/\r\n"));
    QCOMPARE(store.favourites({}), QStringList{QStringLiteral("Cats")});
}

// Each row is a raw file body and the address readFavourite must return; in every row the read
// itself succeeds, even when no address is found.
void TestFavourites::readRule_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("address");

    // The key is matched in upper case only, so "url=" yields an empty address.
    QTest::newRow("no URL line") << QByteArray("[InternetShortcut]\r\nurl=http://x/\r\n") << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
    // Only the first URL line counts.
    QTest::newRow("first of two") << QByteArray("[InternetShortcut]\r\nURL=http://a/\r\nURL=http://b/\r\n")
                                  << QStringLiteral("http://a/");
    // The line is cut at its fifth character wherever "URL" was found in it.
    QTest::newRow("mid-line") << QByteArray("[X]\r\nBaseURL=http://c/\r\n")
                              << QStringLiteral("URL=http://c/");
    // Bare LF line ends and a last line with no end both work.
    QTest::newRow("LF only") << QByteArray("[InternetShortcut]\nURL=http://d/\n")
                             << QStringLiteral("http://d/");
    QTest::newRow("no line end") << QByteArray("URL=http://e/") << QStringLiteral("http://e/");
}

void TestFavourites::readRule()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, address);
    // The body goes to f.url while the name passed is "f", so the store adds the .url suffix
    // itself.
    QVERIFY(writeAll(path(QStringLiteral("f.url")), contents));
    const Result r = FavouriteStore(m_dir->path()).readFavourite({}, QStringLiteral("f"));
    QVERIFY(r.ok);
    QCOMPARE(r.value, address);
}

void TestFavourites::listing()
{
    QDir root(m_dir->path());
    // Directories count as folders whatever their name, even v1.2 and x.url, while the README file
    // does not.
    QVERIFY(root.mkdir(QStringLiteral("v1.2")));
    QVERIFY(root.mkdir(QStringLiteral("Plain")));
    QVERIFY(root.mkdir(QStringLiteral("x.url")));
    QVERIFY(writeAll(path(QStringLiteral("README")), "not a folder"));
    QVERIFY(writeAll(path(QStringLiteral("Dogs.url")), "URL=http://dogs/"));
    // Only files ending in lower-case .url are favourites: notes.txt and Upper.URL are not, and
    // neither is the x.url directory.
    QVERIFY(writeAll(path(QStringLiteral("notes.txt")), "URL=http://no/"));
    QVERIFY(writeAll(path(QStringLiteral("Upper.URL")), "URL=http://no/"));

    FavouriteStore store(m_dir->path());
    QStringList folders = store.subFolders({});
    // Sorted before comparing, since no listing order is relied on.
    folders.sort();
    QCOMPARE(folders,
             (QStringList{QStringLiteral("Plain"), QStringLiteral("v1.2"), QStringLiteral("x.url")}));
    QCOMPARE(store.favourites({}), QStringList{QStringLiteral("Dogs")});
    QVERIFY(store.subFolders(QStringLiteral("v1.2")).isEmpty());
    // A folder that does not exist lists as empty rather than failing.
    QVERIFY(store.subFolders(QStringLiteral("Missing")).isEmpty());
}

void TestFavourites::newFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");

    // This exact message is expected for each of these characters; the question mark is refused
    // with it too, though the message does not name it.
    const QString badName = QStringLiteral("Search name can not include char \\ / : * \" < > | .");
    QTest::newRow("new") << QStringLiteral("Fresh") << true << QString();
    QTest::newRow("dotted") << QStringLiteral("v2.0") << true << QString();
    // Old already exists under Art, because the test makes Art/Old before the call.
    QTest::newRow("existing") << QStringLiteral("Old") << false << QStringLiteral("Old has existed!");
    QTest::newRow("slash") << QStringLiteral("a/b") << false << badName;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false << badName;
    QTest::newRow("quote") << QStringLiteral("a\"b") << false << badName;
    QTest::newRow("question mark") << QStringLiteral("a?") << false << badName;
    QTest::newRow("dot dot") << QStringLiteral("..") << false
                             << QStringLiteral("A folder can not be named \"..\".");
    QTest::newRow("dot") << QStringLiteral(".") << false
                         << QStringLiteral("A folder can not be named \".\".");
    // A name of blanks only counts as no name.
    QTest::newRow("blank") << QStringLiteral("   ") << false
                           << QStringLiteral("Type the name of the new folder.");
}

void TestFavourites::newFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Art/Old")));
    FavouriteStore store(m_dir->path());
    const QStringList before = store.subFolders(QStringLiteral("Art"));

    const Result r = store.newFolder(QStringLiteral("Art"), name);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.message, message);
    // On success the folder exists on disk and Art lists one more sub-folder.
    if (ok) {
        QVERIFY(QFileInfo(path(QStringLiteral("Art/") + name)).isDir());
        QCOMPARE(store.subFolders(QStringLiteral("Art")).size(), before.size() + 1);
    } else {
        QCOMPARE(store.subFolders(QStringLiteral("Art")), before);
        // On failure nothing new appears anywhere: the root still holds only Art.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Art")});
    }
}

// Each row is a folder path that must resolve to no folder at all and make every operation fail.
void TestFavourites::namesStayInside_data()
{
    QTest::addColumn<QString>("folder");

    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("inner dot dot") << QStringLiteral("A/../..");
    QTest::newRow("absolute") << QStringLiteral("/tmp");
    // Even a trailing slash on a real folder is refused, as is a backslash.
    QTest::newRow("trailing slash") << QStringLiteral("A/");
    QTest::newRow("backslash") << QStringLiteral("A\\B");
    // Out and Loop are symbolic links made in the test, one to a second temporary directory and
    // one to the root itself; both are refused, though Loop leads back inside.
    QTest::newRow("link out") << QStringLiteral("Out");
    QTest::newRow("link to root") << QStringLiteral("Loop");
}

void TestFavourites::namesStayInside()
{
    QFETCH(QString, folder);
    // A directory beside the root whose keep.url must survive every call below.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(writeAll(outside.path() + QStringLiteral("/keep.url"), "URL=http://keep/"));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("A/B")));
    QVERIFY(QFile::link(outside.path(), path(QStringLiteral("Out"))));
    QVERIFY(QFile::link(m_dir->path(), path(QStringLiteral("Loop"))));
    QVERIFY(writeAll(path(QStringLiteral("A/B/mine.url")), "URL=http://mine/"));

    FavouriteStore store(m_dir->path());
    // folderPath gives an empty string for a refused folder.
    QVERIFY(store.folderPath(folder).isEmpty());
    QVERIFY(!store.saveFavourite(folder, QStringLiteral("x"), QStringLiteral("http://x/")).ok);
    QVERIFY(!store.newFolder(folder, QStringLiteral("N")).ok);
    QVERIFY(!store.deleteFolder(folder).ok);
    QVERIFY(!store.moveFolder(folder, QStringLiteral("A")).ok);
    // The bad path is tried both as source and as destination of a move.
    QVERIFY(!store.moveFolder(QStringLiteral("A/B"), folder).ok);
    QVERIFY(!store.deleteFavourite(folder, QStringLiteral("keep")).ok);
    QVERIFY(!store.readFavourite(folder, QStringLiteral("keep")).ok);
    // A favourite name that climbs out through ../ is refused as well.
    QVERIFY(!store.deleteFavourite(QStringLiteral("A"), QStringLiteral("../../Out/keep")).ok);

    QVERIFY(QFile::exists(outside.path() + QStringLiteral("/keep.url")));
    QVERIFY(QFile::exists(path(QStringLiteral("A/B/mine.url"))));
    // The outside directory gains no file, so nothing was saved or made there.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("keep.url")});
}

void TestFavourites::rootIsKept()
{
    QVERIFY(writeAll(path(QStringLiteral("top.url")), "URL=http://top/"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("A")));
    FavouriteStore store(m_dir->path());

    // An empty source means the root, which can be neither moved nor deleted; each refusal carries
    // a message.
    const Result moved = store.moveFolder({}, QStringLiteral("A"));
    QVERIFY(!moved.ok);
    QVERIFY(!moved.message.isEmpty());
    const Result deleted = store.deleteFolder({});
    QVERIFY(!deleted.ok);
    QVERIFY(!deleted.message.isEmpty());
    QVERIFY(QFile::exists(path(QStringLiteral("top.url"))));
    QVERIFY(QFileInfo(path(QStringLiteral("A"))).isDir());
}

void TestFavourites::moveChecks_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("message");

    // The message text, spelling included, must match exactly.
    const QString sub = QStringLiteral("Can not copy a sub diretory to its parent directory!");
    QTest::newRow("into own sub-folder") << QStringLiteral("A") << QStringLiteral("A/B") << sub;
    QTest::newRow("into deeper sub-folder") << QStringLiteral("A") << QStringLiteral("A/B/C") << sub;
    // The program's test is on the text of the paths, so a sibling whose path
    // starts with the source's path is refused the same way.
    QTest::newRow("into sibling AB") << QStringLiteral("A") << QStringLiteral("AB") << sub;
    // %1 stands for the store's root path, filled in by the check in moveChecks.
    QTest::newRow("onto itself") << QStringLiteral("A") << QStringLiteral("A")
                                 << QStringLiteral("%1/A are same!");
}

void TestFavourites::moveChecks()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, message);
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("A/B/C")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("AB")));
    QVERIFY(writeAll(path(QStringLiteral("A/a.url")), "URL=http://a/"));

    FavouriteStore store(m_dir->path());
    const Result r = store.moveFolder(source, destination);
    QVERIFY(!r.ok);
    // Rows holding %1 are completed with root() before comparing; the others compare as given.
    QCOMPARE(r.message, message.contains(QLatin1String("%1")) ? message.arg(store.root()) : message);
    QVERIFY(QFile::exists(path(QStringLiteral("A/a.url"))));
    QVERIFY(QFileInfo(path(QStringLiteral("A/B/C"))).isDir());
    // AB gains nothing, so no refused move wrote into it.
    QVERIFY(store.subFolders(QStringLiteral("AB")).isEmpty());
}

void TestFavourites::moveIntoCurrentParentDoesNothing()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("P/A")));
    QVERIFY(writeAll(path(QStringLiteral("P/A/a.url")), "URL=http://a/"));
    FavouriteStore store(m_dir->path());

    // P is already A's parent, so the call succeeds with no message and changes nothing.
    const Result r = store.moveFolder(QStringLiteral("P/A"), QStringLiteral("P"));
    QVERIFY(r.ok);
    QVERIFY(r.message.isEmpty());
    QCOMPARE(store.subFolders(QStringLiteral("P")), QStringList{QStringLiteral("A")});
    QVERIFY(QFile::exists(path(QStringLiteral("P/A/a.url"))));
}

void TestFavourites::realMoveKeepsFiles()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("A/Inner")));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Z")));
    QVERIFY(writeAll(path(QStringLiteral("A/a.url")), "[InternetShortcut]\r\nURL=http://a/\r\n"));
    QVERIFY(writeAll(path(QStringLiteral("A/Inner/b.url")), "[InternetShortcut]\r\nURL=http://b/\r\n"));
    FavouriteStore store(m_dir->path());

    // A moves into Z as Z/A with its files and its Inner sub-folder, and A is gone from the root.
    const Result r = store.moveFolder(QStringLiteral("A"), QStringLiteral("Z"));
    QVERIFY(r.ok);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("A"))));
    QCOMPARE(store.favourites(QStringLiteral("Z/A")), QStringList{QStringLiteral("a")});
    QCOMPARE(store.readFavourite(QStringLiteral("Z/A/Inner"), QStringLiteral("b")).value,
             QStringLiteral("http://b/"));

    // Moving back up to the root works as well; a name taken there is refused.
    QVERIFY(store.moveFolder(QStringLiteral("Z/A"), {}).ok);
    QVERIFY(QFile::exists(path(QStringLiteral("A/Inner/b.url"))));
    // Z/A is made again so that the next move of A into Z meets a folder of the same name; the
    // message names it and A stays where it was.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Z/A")));
    const Result taken = store.moveFolder(QStringLiteral("A"), QStringLiteral("Z"));
    QVERIFY(!taken.ok);
    QCOMPARE(taken.message, QStringLiteral("A has existed!"));
    QVERIFY(QFile::exists(path(QStringLiteral("A/a.url"))));
}

void TestFavourites::deleting()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("A/B")));
    QVERIFY(writeAll(path(QStringLiteral("A/B/b.url")), "URL=http://b/"));
    QVERIFY(writeAll(path(QStringLiteral("A/a.url")), "URL=http://a/"));
    QVERIFY(writeAll(path(QStringLiteral("A/keep.url")), "URL=http://keep/"));
    FavouriteStore store(m_dir->path());

    QVERIFY(store.deleteFavourite(QStringLiteral("A"), QStringLiteral("a")).ok);
    QCOMPARE(store.favourites(QStringLiteral("A")), QStringList{QStringLiteral("keep")});
    // Deleting the same favourite again fails, since its file is gone.
    QVERIFY(!store.deleteFavourite(QStringLiteral("A"), QStringLiteral("a")).ok);
    // deleteFolder removes a folder that still holds a favourite, here b.url.
    QVERIFY(store.deleteFolder(QStringLiteral("A/B")).ok);
    QVERIFY(store.subFolders(QStringLiteral("A")).isEmpty());
    QVERIFY(QFile::exists(path(QStringLiteral("A/keep.url"))));
}

// A favourite moves between folders; never onto itself, over another of its
// name, or out of the favourites folder.
void TestFavourites::movingAFavourite()
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("A")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("B")));
    QVERIFY(writeAll(path(QStringLiteral("A/a.url")), "URL=http://a/"));
    QVERIFY(writeAll(path(QStringLiteral("B/a.url")), "URL=http://other/"));
    QVERIFY(writeAll(path(QStringLiteral("A/c.url")), "URL=http://c/"));
    FavouriteStore store(m_dir->path());

    // Moving a favourite into the folder it is already in is refused with a message.
    const Result itself = store.moveFavourite(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("A"));
    QCOMPARE(itself.message, QStringLiteral("You can not move URL to itself!"));
    const Result taken = store.moveFavourite(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B"));
    QCOMPARE(taken.message, QStringLiteral("a has existed!"));
    // B's own a.url, read by full path through readFavouriteFile, is unchanged.
    QCOMPARE(FavouriteStore::readFavouriteFile(path(QStringLiteral("B/a.url"))).value,
             QStringLiteral("http://other/"));
    // A destination of ".." and a name holding ../ are both refused.
    QVERIFY(!store.moveFavourite(QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("..")).ok);
    QVERIFY(!store.moveFavourite(QStringLiteral("A"), QStringLiteral("../x"), QStringLiteral("B")).ok);

    // A null destination stands for the root; c leaves A while a stays.
    QVERIFY(store.moveFavourite(QStringLiteral("A"), QStringLiteral("c"), QString()).ok);
    QCOMPARE(store.favourites(QString()), QStringList{QStringLiteral("c")});
    QCOMPARE(store.favourites(QStringLiteral("A")), QStringList{QStringLiteral("a")});
}

QTEST_GUILESS_MAIN(TestFavourites)
#include "tst_favourites.moc"
