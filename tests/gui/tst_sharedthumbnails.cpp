// The grid's thumbnails shared with the desktop: the thumbnail loader reads
// the file manager's thumbnails instead of decoding, writes its own where
// the file manager looks, and keeps to the cache's rules (names, keys,
// validity, permissions, sizes). Every test has a private XDG_CACHE_HOME.

#include "app/mainwindow.h"
#include "openmainwindow.h"
#include "platform/settingsstore.h"
#include "store/currentsearch.h"
#include "store/historyfile.h"
#include "store/searchdatabase.h"
#include "store/searchinformation.h"
#include "support/picturefixtures.h"
#include "support/testenv.h"
#include "thumbnailfixtures.h"
#include "views/picturegridview.h"
#include "views/picturelistmodel.h"
#include "views/picturelistwindow.h"
#include "views/sharedthumbnails.h"
#include "views/thumbnaildelegate.h"
#include "views/thumbnailloader.h"

#include <QDir>
#include <QImageReader>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using namespace ThumbnailFixtures;

class TestSharedThumbnails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each one gets a new TestEnv: its own cache home,
    // settings and folders, with nothing left over from an earlier test. The pictures folder ends
    // in a slash so that file names can be added straight after it.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_pictures = m_env->root() + QStringLiteral("/pictures/");
        QVERIFY(QDir().mkpath(m_pictures));
    }
    // Destroys the environment after each test, before the next init makes a fresh one.
    void cleanup() { m_env.reset(); }

    // QTest runs each test function once for every row that its _data function adds, and the test
    // reads that row's values with QFETCH.
    void uriSpelling_data();
    void uriSpelling();
    void secondOpenDecodesNothing();
    void fileManagersThumbnailIsUsed_data();
    void fileManagersThumbnailIsUsed();
    void validity_data();
    void validity();
    void writtenThumbnail_data();
    void writtenThumbnail();
    void picturesAsShown_data();
    void picturesAsShown();
    void sharingOffWritesNothing();
    void failedDecodesLeaveNothing();
    void cacheFilesGetNoThumbnails();
    void notAFileIsPassedOver_data();
    void notAFileIsPassedOver();
    void twoLoadersAtOnce();
    void gridReopenedDecodesNothing_data();
    void gridReopenedDecodesNothing();

private:
    // The thumbnail root under this test's cache home, with a trailing slash, so that a class
    // folder such as normal, large or x-large can be added after it.
    QString cache() const { return m_env->cacheHome() + QStringLiteral("/thumbnails/"); }
    // The place where a picture's thumbnail of one class is expected: the class folder, then the
    // name that thumbnailName derives from the picture's path.
    QString thumbnailOf(const QString &picture, const char *folder) const
    {
        return cache() + QString::fromLatin1(folder) + u'/' + thumbnailName(picture);
    }

    // Held through a unique_ptr so that cleanup can destroy the environment before the next test
    // makes another.
    std::unique_ptr<TestEnv> m_env;
    QString m_pictures;
};

// Each row holds a path, the URI expected for it and the cache file expected for that URI. An
// empty file means only the URI is checked. A space becomes %20, é becomes its two UTF-8 bytes,
// characters a path may hold stay as they are, and the rest are percent-escaped.
void TestSharedThumbnails::uriSpelling_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("file");
    // freedesktop's own example, with its hash.
    QTest::newRow("plain") << QStringLiteral("/home/jens/photos/me.png")
                           << QStringLiteral("file:///home/jens/photos/me.png")
                           << QStringLiteral("/c/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
    QTest::newRow("space and UTF-8") << QStringLiteral("/p/a b/é.jpg")
                                     << QStringLiteral("file:///p/a%20b/%C3%A9.jpg") << QString();
    QTest::newRow("what a path may hold") << QStringLiteral("/p/~!$&'()*+,=:@-_.jpg")
                                          << QStringLiteral("file:///p/~!$&'()*+,=:@-_.jpg") << QString();
    QTest::newRow("what it may not") << QStringLiteral("/p/#?%;[]\"<>\\^`{|}.jpg")
                                     << QStringLiteral(
                                            "file:///p/%23%3F%25%3B%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D.jpg")
                                     << QString();
}

// The name GLib gives a file, so the file manager's thumbnail of it is ours.
void TestSharedThumbnails::uriSpelling()
{
    QFETCH(QString, path);
    QFETCH(QString, uri);
    QFETCH(QString, file);
    // The cache root /c/thumbnails keeps the expected file path short, and the file is compared
    // only in rows that give one.
    QCOMPARE(SharedThumbnails::uriOf(path), uri);
    if (!file.isEmpty())
        QCOMPARE(
            SharedThumbnails(QStringLiteral("/c/thumbnails")).fileFor(uri, SharedThumbnails::Size::Normal),
            file);
}

// A thousand small pictures: the first loader decodes each once, a second
// one (a search opened again, after a restart) decodes none.
void TestSharedThumbnails::secondOpenDecodesNothing()
{
    // The six sizes repeat through i % 6, so each size is used about 166 times. Some are smaller
    // than the 100 box (16x16, 64x48) and some are larger than 128 (200x150, 300x200, 90x300).
    const QList<QSize> sizes{{16, 16}, {64, 48}, {128, 128}, {200, 150}, {300, 200}, {90, 300}};
    QStringList paths;
    QHash<QString, QSize> whole;
    // Even numbers are written as PNG and odd ones as JPEG. For example, i = 7 gives p7.jpg at
    // 64x48.
    for (int i = 0; i < 1000; ++i) {
        const QSize size = sizes.at(i % sizes.size());
        const QString path =
            writePicture(m_pictures + QStringLiteral("p%1.%2").arg(i).arg(i % 2 ? "jpg" : "png"), size);
        QVERIFY(!path.isEmpty());
        paths << path;
        whole.insert(path, size);
    }
    const QSize box(100, 100);
    QHash<QString, QImage> first;
    {
        // Kept inside this block so the first loader is destroyed before its files are counted and
        // the second loader starts.
        ThumbnailLoader loader;
        const Filled filled = fill(loader, paths, box);
        QCOMPARE(filled.problems.size(), 0);
        QCOMPARE(filled.images.size(), 1000);
        QCOMPARE(loader.decodeCount(), 1000);
        first = filled.images;
    }
    // A box of 100 fits within the normal class, so every picture gets exactly one file in normal
    // and none goes elsewhere.
    QCOMPARE(QDir(cache() + QStringLiteral("normal")).entryList(QDir::Files).size(), 1000);

    // A new loader with no memory of the first one, so any zero decodes can only come from the
    // thumbnails in the cache.
    ThumbnailLoader again;
    const Filled filled = fill(again, paths, box);
    QCOMPARE(filled.images.size(), 1000);
    QCOMPARE(again.decodeCount(), 0);
    for (const QString &path : std::as_const(paths)) {
        const QImage image = filled.images.value(path);
        // A cell read back from a thumbnail must have the size that decoding the picture gave,
        // both by fitted and by the first pass.
        QCOMPARE(image.size(), fitted(whole.value(path), 100));
        QCOMPARE(image.size(), first.value(path).size());
        const QPoint middle(image.width() / 2, image.height() * 3 / 4);
        QVERIFY2(near(image.pixelColor(middle), Picture), qPrintable(path));
    }
}

// Columns: the folder where a file-manager thumbnail is placed, its longest edge, the cell box,
// whether the loader uses it, and which folder should then hold the loader's own thumbnail. A box
// of 170 is over 128, so a normal thumbnail would have to be enlarged.
void TestSharedThumbnails::fileManagersThumbnailIsUsed_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("edge");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("used");
    QTest::addColumn<QString>("written");
    QTest::newRow("normal for a small cell") << "normal" << 128 << QSize(100, 100) << true << QString();
    QTest::newRow("large when normal is missing") << "large" << 256 << QSize(100, 100) << true << QString();
    QTest::newRow("x-large when both are missing") << "x-large" << 512 << QSize(100, 80) << true << QString();
    QTest::newRow("large for a cell over 128") << "large" << 256 << QSize(170, 170) << true << QString();
    // A normal one would have to be enlarged: the large one is made.
    QTest::newRow("normal too small for the cell") << "normal" << 128 << QSize(170, 170) << false << "large";
    // Not a thumbnail of its class: made again, in its place.
    QTest::newRow("normal larger than 128") << "normal" << 256 << QSize(100, 100) << false << "normal";
}

void TestSharedThumbnails::fileManagersThumbnailIsUsed()
{
    QFETCH(QString, folder);
    QFETCH(int, edge);
    QFETCH(QSize, box);
    QFETCH(bool, used);
    QFETCH(QString, written);
    const QString picture = writePicture(m_pictures + QStringLiteral("photo.jpg"), QSize(900, 600));
    const QString file = cache() + folder + u'/' + thumbnailName(picture);
    // The foreign thumbnail is the 900x600 picture fitted to the class edge. It is written with
    // keys that match the picture, so only its size and folder decide whether it is used.
    const QSize foreign = fitted(QSize(900, 600), edge);
    QVERIFY(writeForeignThumbnail(file, foreign, rightKeys(picture)));

    ThumbnailLoader loader;
    const QImage image = fill(loader, {picture}, box).images.value(picture);
    // When the foreign thumbnail is not used, the cell comes from the picture. Qt's scaled
    // truncates, so 900x600 in 100x100 gives 100x66.
    QCOMPARE(image.size(), (used ? foreign : QSize(900, 600)).scaled(box, Qt::KeepAspectRatio));
    // Zero decodes when the cached thumbnail served the cell, and one when the picture itself had
    // to be read.
    QCOMPARE(loader.decodeCount(), used ? 0 : 1);
    // The two sources have different colours, so the colour at the sample point shows which one
    // filled the cell.
    QVERIFY(near(image.pixelColor(image.width() / 2, image.height() * 3 / 4), used ? FileManagers : Picture));
    // Where a thumbnail had to be made, the file read back from the named folder must hold the
    // picture's colour, not the file manager's.
    if (!written.isEmpty()) {
        const QImage stored(cache() + written + u'/' + thumbnailName(picture));
        QVERIFY(near(stored.pixelColor(stored.width() / 2, stored.height() * 3 / 4), Picture));
    }
}

// For uri and size, "right" stands for the true value, other text is written as it is, and a null
// string leaves the key out. mtime is an offset in seconds from the picture's own, with "soon"
// kept as text. damage "cut" halves the file, and any other bytes replace it.
void TestSharedThumbnails::validity_data()
{
    QTest::addColumn<QString>("uri");   // "right", or what the key holds; null: no key
    QTest::addColumn<QString>("mtime"); // the picture's plus this many seconds; null: no key
    QTest::addColumn<QString>("size");  // "right", or what the key holds; null: no key
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("used");
    const QString right = QStringLiteral("right");
    const QString none;
    QTest::newRow("all keys match") << right << "0" << right << QByteArray() << true;
    // The only row without a key that is still used: a missing size key is accepted, while a
    // missing URI or mtime is not.
    QTest::newRow("no size key") << right << "0" << none << QByteArray() << true;
    QTest::newRow("older") << right << "-1" << right << QByteArray() << false;
    QTest::newRow("newer") << right << "3600" << right << QByteArray() << false;
    QTest::newRow("another file's URI") << "file:///elsewhere/photo.jpg"
                                        << "0" << right << QByteArray() << false;
    QTest::newRow("no URI") << none << "0" << right << QByteArray() << false;
    QTest::newRow("no mtime") << right << none << right << QByteArray() << false;
    QTest::newRow("mtime not a number") << right << "soon" << right << QByteArray() << false;
    QTest::newRow("another size") << right << "0"
                                  << "12" << QByteArray() << false;
    QTest::newRow("cut short") << right << "0" << right << QByteArray("cut") << false;
    QTest::newRow("not a PNG") << right << "0" << right << QByteArray("GIF89a and nothing else") << false;
}

// A thumbnail counts only while it names the picture as it is now; any
// other is made again from the picture and replaces it.
void TestSharedThumbnails::validity()
{
    QFETCH(QString, uri);
    QFETCH(QString, mtime);
    QFETCH(QString, size);
    QFETCH(QByteArray, damage);
    QFETCH(bool, used);
    const QString picture = writePicture(m_pictures + QStringLiteral("photo.png"), QSize(300, 200));
    const Keys truth = rightKeys(picture);
    // Here "right" is swapped for the true key. The null strings from the row stay null, which
    // makes writeForeignThumbnail leave those keys out.
    Keys keys{uri == u"right" ? truth.uri : uri, mtime, size == u"right" ? truth.size : size};
    // Turns the offset into a time. For example, "-1" becomes the picture's mtime minus one, and
    // "3600" becomes one hour later. Null and "soon" are left as they are.
    if (!mtime.isNull() && mtime != u"soon")
        keys.mtime = QString::number(mtimeOf(picture) + mtime.toLongLong());
    const QString file = thumbnailOf(picture, "normal");
    // 300x200 fitted to the normal edge of 128 is 128x85, since 200·128/300 = 85.3.
    QVERIFY(writeForeignThumbnail(file, QSize(128, 85), keys));
    if (damage == "cut") {
        QVERIFY(QFile::resize(file, QFileInfo(file).size() / 2));
    } else if (!damage.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(damage) == damage.size());
    }
    // Opened before the loader runs and rewound after reading, so that afterwards this handle can
    // show whether the old file was overwritten in place.
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = before.readAll();
    QVERIFY(before.seek(0));

    ThumbnailLoader loader;
    const QImage image = fill(loader, {picture}, QSize(100, 100)).images.value(picture);
    // The cell is 100x66 whichever source was used, because the foreign thumbnail has the
    // picture's shape.
    QCOMPARE(image.size(), QSize(300, 200).scaled(100, 100, Qt::KeepAspectRatio));
    QCOMPARE(loader.decodeCount(), used ? 0 : 1);
    QVERIFY(near(image.pixelColor(50, 50), used ? FileManagers : Picture));
    const QImage stored(file);
    QVERIFY(!stored.isNull());
    // Whatever is now at the thumbnail's path: the untouched foreign file if it was used,
    // otherwise the loader's new one.
    QVERIFY(near(stored.pixelColor(64, 60), used ? FileManagers : Picture));
    // Replaced by a rename: a reader that had the old file open reads it
    // whole, never the new one half written over it.
    QCOMPARE(before.readAll(), oldBytes);
    // A replaced thumbnail carries the picture's true URI, mtime and size.
    if (!used) {
        QCOMPARE(stored.text(QStringLiteral("Thumb::URI")), truth.uri);
        QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")), truth.mtime);
        QCOMPARE(stored.text(QStringLiteral("Thumb::Size")), truth.size);
    }
}

// Columns: the picture size, the cell box, the class folder expected to get the thumbnail, and the
// other class, which must stay empty. A box of 128 still gives normal, and 129 gives large.
void TestSharedThumbnails::writtenThumbnail_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("other");
    QTest::newRow("wide, small cell") << QSize(300, 200) << QSize(100, 100) << "normal"
                                      << "large";
    QTest::newRow("tall, cell of 128") << QSize(200, 300) << QSize(128, 128) << "normal"
                                       << "large";
    QTest::newRow("wide, cell over 128") << QSize(300, 200) << QSize(129, 129) << "large"
                                         << "normal";
    QTest::newRow("larger than large") << QSize(1000, 400) << QSize(170, 170) << "large"
                                       << "normal";
    QTest::newRow("smaller than normal") << QSize(16, 16) << QSize(100, 100) << "normal"
                                         << "large";
    // Scaled to the box as it is, it would have no height, and no picture.
    QTest::newRow("a thin line") << QSize(1000, 2) << QSize(100, 100) << "normal"
                                 << "large";
    QTest::newRow("between the classes") << QSize(200, 150) << QSize(170, 170) << "large"
                                         << "normal";
}

// Named by the URI's hash, in the class the cell needs, private, with its
// keys, and the picture shrunk to the class (never enlarged).
void TestSharedThumbnails::writtenThumbnail()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QString, folder);
    QFETCH(QString, other);
    const QString path = writePicture(m_pictures + QStringLiteral("photo.jpg"), picture);
    ThumbnailLoader loader;
    const QImage cell = fill(loader, {path}, box).images.value(path);
    // The boxes are square, so the cell is fitted to the box's width.
    QCOMPARE(cell.size(), fitted(picture, box.width()));

    const QString file = cache() + folder + u'/' + thumbnailName(path);
    QVERIFY2(QFile::exists(file), qPrintable(file));
    QVERIFY(filesUnder(cache() + other).isEmpty());
    // The thumbnail is readable only by its owner, and the cache root and the class folder only by
    // their owner.
    QCOMPARE(modeOf(file), 0600);
    QCOMPARE(modeOf(cache()), 0700);
    QCOMPARE(modeOf(cache() + folder), 0700);
    // Hidden files are counted too, so a leftover temporary file next to the thumbnail would make
    // this two.
    QCOMPARE(QDir(cache() + folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    QImageReader reader(file);
    // PNG with an alpha channel, the format the cache's files are expected to have.
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.imageFormat(), QImage::Format_ARGB32);
    const QImage stored = reader.read();
    // normal thumbnails are fitted to 128 and large ones to 256.
    const int edge = folder == u"normal" ? 128 : 256;
    QCOMPARE(stored.size(), fitted(picture, edge));
    const Keys truth = rightKeys(path);
    QCOMPARE(stored.text(QStringLiteral("Thumb::URI")), truth.uri);
    QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")), truth.mtime);
    QCOMPARE(stored.text(QStringLiteral("Thumb::Size")), truth.size);
    // The width and height keys record the original picture's size, not the thumbnail's.
    QCOMPARE(stored.text(QStringLiteral("Thumb::Image::Width")), QString::number(picture.width()));
    QCOMPARE(stored.text(QStringLiteral("Thumb::Image::Height")), QString::number(picture.height()));
    QCOMPARE(stored.text(QStringLiteral("Software")), QStringLiteral("Snapdredge " SNAPDREDGE_VERSION));
    // The URI of any real path is longer than what Qt leaves uncompressed.
    QVERIFY(truth.uri.size() > 40);
    // plainTexts reads the file's text entries as stored, so this checks that the three keys are
    // kept readable without decompressing and not only through QImage.
    const QHash<QByteArray, QByteArray> plain = plainTexts(file);
    QCOMPARE(plain.value("Thumb::URI"), truth.uri.toLatin1());
    QCOMPARE(plain.value("Thumb::MTime"), truth.mtime.toLatin1());
    QCOMPARE(plain.value("Thumb::Size"), truth.size.toLatin1());
}

void TestSharedThumbnails::picturesAsShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    // One row for each entry of PictureFixtures::shown(): a file name, its bytes, the size as
    // shown and the two colours mismatch expects.
    for (const PictureFixtures::Shown &p : PictureFixtures::shown())
        QTest::newRow(p.row) << p.name << p.bytes << p.size << p.first << p.second;
}

// Whatever the file's format or the way its file says to turn it, the
// thumbnail holds the picture as every view shows it, and so does the cell
// read back from it.
void TestSharedThumbnails::picturesAsShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QVERIFY(!bytes.isEmpty());
    const QString path = m_pictures + name;
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();
    {
        ThumbnailLoader loader;
        fill(loader, {path}, QSize(100, 100));
    }
    // mismatch returns an empty string when the image has the expected size and colours. The
    // thumbnail is expected fitted to 128.
    const QString wrong =
        PictureFixtures::mismatch(QImage(thumbnailOf(path, "normal")), fitted(size, 128), first, second);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // A second loader must take the cell from that thumbnail without decoding, and still get the
    // picture as shown at 100.
    ThumbnailLoader again;
    const QImage cell = fill(again, {path}, QSize(100, 100)).images.value(path);
    QCOMPARE(again.decodeCount(), 0);
    const QString cellWrong = PictureFixtures::mismatch(cell, fitted(size, 100), first, second);
    QVERIFY2(cellWrong.isEmpty(), qPrintable(cellWrong));
}

// Sharing off: nothing is written, but what is there is still read.
void TestSharedThumbnails::sharingOffWritesNothing()
{
    // fresh has no thumbnail, while known has a valid one from the file manager, so one loader
    // shows both reading and not writing.
    const QString fresh = writePicture(m_pictures + QStringLiteral("fresh.png"), QSize(300, 200));
    const QString known = writePicture(m_pictures + QStringLiteral("known.png"), QSize(300, 200));
    QVERIFY(writeForeignThumbnail(thumbnailOf(known, "normal"), QSize(128, 85), rightKeys(known)));
    ThumbnailLoader loader;
    // The loader asks this callable whether to write, and here the answer is always no.
    loader.setWritesShared([] { return false; });
    const Filled filled = fill(loader, {fresh, known}, QSize(100, 100));
    // Only fresh is decoded. known comes from its cached thumbnail even though writing is off.
    QCOMPARE(loader.decodeCount(), 1);
    QVERIFY(near(filled.images.value(known).pixelColor(50, 50), FileManagers));
    QVERIFY(near(filled.images.value(fresh).pixelColor(50, 50), Picture));
    // The cache still holds only the file-manager thumbnail: nothing was written for fresh.
    QCOMPARE(filesUnder(cache()), QStringList{thumbnailOf(known, "normal")});
}

// A picture that cannot be shown leaves no thumbnail: the desktop would
// take a placeholder for the picture.
void TestSharedThumbnails::failedDecodesLeaveNothing()
{
    QStringList paths;
    // Each refused fixture is written under its own name, and every path is passed to both loaders
    // below.
    for (const PictureFixtures::Refused &p : PictureFixtures::refused()) {
        QFile f(m_pictures + p.name);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(p.bytes) == p.bytes.size());
        paths << f.fileName();
    }
    QVERIFY(!paths.isEmpty());
    // Two boxes, so both the normal and the large class are tried.
    for (const QSize &box : {QSize(100, 100), QSize(170, 170)}) {
        ThumbnailLoader loader;
        const Filled filled = fill(loader, paths, box);
        // Every refused picture is reported as a problem.
        QCOMPARE(filled.problems.size(), paths.size());
    }
    // Neither pass left any file in the cache for the refused pictures.
    QCOMPARE(filesUnder(cache()), QStringList());
}

// The cache's own files are never thumbnailed: each would add another.
void TestSharedThumbnails::cacheFilesGetNoThumbnails()
{
    // A box of 170 makes the loader write a large thumbnail for the picture.
    const QString picture = writePicture(m_pictures + QStringLiteral("photo.png"), QSize(300, 200));
    {
        ThumbnailLoader loader;
        fill(loader, {picture}, QSize(170, 170));
    }
    const QString inCache = thumbnailOf(picture, "large");
    QVERIFY(QFile::exists(inCache));
    // The thumbnail file itself is now handed over as a picture. It is decoded once and shown, but
    // the cache must still hold only that one file.
    ThumbnailLoader loader;
    const Filled filled = fill(loader, {inCache}, QSize(100, 100));
    QCOMPARE(filled.images.size(), 1);
    QCOMPARE(loader.decodeCount(), 1);
    QCOMPARE(filesUnder(cache()), QStringList{inCache});
}

void TestSharedThumbnails::notAFileIsPassedOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a device") << "device";
    QTest::newRow("a folder") << "folder";
}

// Whatever stands where a thumbnail would be, only a file is read: opening a
// pipe would hold a pool thread, and the program's exit, until something
// wrote to it; a device would be read without end.
void TestSharedThumbnails::notAFileIsPassedOver()
{
    QFETCH(QString, kind);
    const QString picture = writePicture(m_pictures + QStringLiteral("photo.png"), QSize(300, 200));
    const QString file = thumbnailOf(picture, "normal");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // The cache name is taken by something other than a file: a FIFO made with mkfifo, a symlink
    // to /dev/zero, or a directory.
    if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (kind == u"device")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    else
        QVERIFY(QDir().mkdir(file));
    ThumbnailLoader loader;
    const Filled filled = fill(loader, {picture}, QSize(100, 100));
    // The loader falls back to decoding the picture and returns, so the cell is 100x66 after
    // exactly one decode.
    QCOMPARE(filled.images.value(picture).size(), QSize(300, 200).scaled(100, 100, Qt::KeepAspectRatio));
    QCOMPARE(loader.decodeCount(), 1);
}

// Two programs filling the same cache at once: every thumbnail ends whole
// and valid, and no temporary file is left.
void TestSharedThumbnails::twoLoadersAtOnce()
{
    QStringList paths;
    // 300 PNGs, 150 high and 200 to 249 wide, so their shapes differ.
    for (int i = 0; i < 300; ++i)
        paths << writePicture(m_pictures + QStringLiteral("p%1.png").arg(i), QSize(200 + i % 50, 150));
    ThumbnailLoader one;
    ThumbnailLoader two;
    // two is asked for every path first. Then one fills the same paths, and two's work is waited
    // for only afterwards, so both loaders write the same normal folder in the same period.
    for (const QString &path : std::as_const(paths))
        two.image(path, QSize(100, 100));
    const Filled filled = fill(one, paths, QSize(100, 100));
    two.waitForDone();
    QCOMPARE(filled.images.size(), paths.size());
    // Exactly one file per picture under normal, so no temporary file is left and no name appears
    // twice.
    QCOMPARE(filesUnder(cache() + QStringLiteral("normal")).size(), paths.size());
    const SharedThumbnails shared(cache());
    for (const QString &path : std::as_const(paths)) {
        // original gives the data that SharedThumbnails::find checks a thumbnail against. A
        // non-null result means the file is whole and its keys are right.
        const auto original = SharedThumbnails::original(path);
        QVERIFY(original);
        QVERIFY2(!shared.find(*original, SharedThumbnails::Size::Normal).isNull(), qPrintable(path));
    }
}

// A null value leaves the setting unset, so the default applies. "0" stores sharing off.
void TestSharedThumbnails::gridReopenedDecodesNothing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shared");
    QTest::newRow("sharing by default") << QString() << true;
    QTest::newRow("sharing off in the settings") << "0" << false;
}

// Through the program: the search opened in the grid, the program closed,
// and the search opened again.
void TestSharedThumbnails::gridReopenedDecodesNothing()
{
    QFETCH(QString, stored);
    QFETCH(bool, shared);
    // Written before any window opens, so the loader made for the grid reads it.
    if (!stored.isNull())
        SettingsStore().setValue(QStringLiteral("sharethumbnails"), stored);
    // A search database named Pics with 40 saved pictures on disk, 240+i by 180, each row holding
    // its file's real size.
    const QString folder = m_env->workingFolder() + QStringLiteral("/Pictures/pics/");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(m_env->searchFolder()));
    {
        SearchDatabase db;
        QVERIFY(db.create(m_env->searchFolder() + QStringLiteral("Pics.dat")));
        SearchInformation info;
        info.startAddress = QStringLiteral("http://s.test/");
        info.name = QStringLiteral("Pics");
        info.picturesSaved = 40;
        QVERIFY(db.writeSearchInformation(info.toText()));
        for (int i = 0; i < 40; ++i) {
            PictureRow row;
            row.PictureName = row.OriginalName = QStringLiteral("pic%1.jpg").arg(i);
            row.WebDirectory = QStringLiteral("http://s.test/");
            row.DiskDirectory = folder;
            QVERIFY(!writePicture(row.path(), QSize(240 + i, 180)).isEmpty());
            row.Size = int(QFileInfo(row.path()).size());
            row.Width = 240 + i;
            row.Height = 180;
            QVERIFY(db.appendPicture(row, QStringLiteral("link-%1").arg(i)));
        }
        db.close();
        // A history file with one finished entry, so the opened window lists the search.
        QVERIFY(saveHistoryFile(m_env->searchFolder() + QStringLiteral("his.dat"),
                                {HistoryEntry{stateIcon(0, StateFinished), QStringLiteral("Pics")}})
                    .ok);
    }

    // decodes[0] counts the first opening and decodes[1] the second. Each pass builds, uses and
    // destroys a whole main window.
    int decodes[2] = {};
    for (int &opened : decodes) {
        std::unique_ptr<MainWindow> form;
        QVERIFY(openMainWindow(form));
        runCommand(*form, "Thumbs1");
        form->search()->select(0);
        PictureListWindow *list = form->pictureListWindow();
        QVERIFY(list->model()->rowCount() > 0);
        ThumbnailLoader *loader = list->loader();
        // The loader must follow the stored setting, which is on by default and off after "0".
        QCOMPARE(loader->writesShared(), shared);
        PictureGridView *grid = list->grid();
        auto *delegate = qobject_cast<ThumbnailDelegate *>(grid->itemDelegate());
        QVERIFY(delegate);
        // Every cell on show gets its picture.
        const auto allShown = [&] {
            grid->viewport()->repaint();
            int shown = 0;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                const QRect cell = grid->visualRect(index);
                if (!cell.intersects(grid->viewport()->rect()))
                    continue;
                const QString path = index.data(PictureListModel::PathRole).toString();
                if (loader->image(path, delegate->pictureBox(cell).size()).isNull())
                    return false;
                ++shown;
            }
            return shown > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allShown(), 30000);
        // Waits for pending work so that the decode count read next is final.
        loader->waitForDone();
        opened = loader->decodeCount();
        form->setExitWithoutAsking(true);
        form.reset();
    }
    // The first opening has to decode, since the cache starts empty.
    QVERIFY(decodes[0] > 0);
    // When sharing is on, the second opening takes every cell from the cache. When it is off,
    // nothing was written, so it decodes again.
    QVERIFY(shared ? decodes[1] == 0 : decodes[1] > 0);
    // With sharing on, each decode in the first opening left one normal thumbnail. With sharing
    // off, the folder stays empty.
    QCOMPARE(filesUnder(cache() + QStringLiteral("normal")).size(), shared ? decodes[0] : 0);
}

QTEST_MAIN(TestSharedThumbnails)
#include "tst_sharedthumbnails.moc"
