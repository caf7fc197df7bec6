#include "crawl/picturecheck.h"
#include "crawl/picturefiles.h"
#include "crawl/picturenames.h"
#include "html/urlinfo.h"
#include "store/searchdatabase.h"
#include "support/picturefixtures.h"
#include "support/searchtables.h"
#include "support/testfiles.h"
#include "support/testimages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Everything in a folder, hidden files too, sorted.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A JPEG whose Exif segment carries a thumbnail of another size before the
// picture's own frame header.
QByteArray jpegWithThumbnail()
{
    const QByteArray picture = TestImages::jpeg(64, 48, 3);
    const QByteArray thumbnail = TestImages::jpeg(16, 12, 4);
    QByteArray app1 = "Exif\0\0"_qba + thumbnail;
    const int length = int(app1.size()) + 2;
    QByteArray segment = "\xFF\xE1"_qba;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(app1);
    return picture.left(2) + segment + picture.mid(2);
}

} // namespace

class TestPictureFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("type");
        QTest::newRow("jpeg") << TestImages::jpeg(40, 30) << int(ClassJpeg);
        QTest::newRow("png") << TestImages::png(40, 30) << int(ClassPng);
        QTest::newRow("gif") << TestImages::gif(40, 30) << int(ClassGif);
        QTest::newRow("webp") << TestImages::webp(40, 30) << int(ClassWebp);
        QTest::newRow("avif") << TestImages::avif(40, 30) << int(ClassAvif);
        QTest::newRow("riff but not webp") << QByteArray("RIFF\x90\0\0\0WAVEfmt ").append(140, 'x') << -1;
        QTest::newRow("html") << QByteArray("<html><body>no</body></html>").repeated(10) << -1;
        QTest::newRow("zip") << QByteArray("PK\x03\x04").append(QByteArray(200, 'x')) << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void formats()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, type);
        QCOMPARE(pictureFormatOf(body), type);
        QCOMPARE(checkPictureBody(body).type, type);
    }

    void cutPicturesAreRefused()
    {
        for (const QByteArray &whole :
             {TestImages::jpeg(60, 40), TestImages::png(60, 40), TestImages::gif(60, 40),
              TestImages::webp(60, 40), TestImages::avif(60, 40)})
            QCOMPARE(checkPictureBody(whole.left(whole.size() * 2 / 3)).type, -1);
    }

    // The size read from the header is the one Qt's readers see; a header cut
    // short or broken gives none.
    void headerSizes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::newRow("jpeg") << TestImages::jpeg(641, 479) << int(ClassJpeg) << QSize(641, 479);
        QSize noiseSize;
        const QByteArray noise = TestImages::jpegOfSize(9000, 1, &noiseSize);
        QTest::newRow("padded jpeg") << noise << int(ClassJpeg) << noiseSize;
        QTest::newRow("jpeg with an Exif thumbnail")
            << jpegWithThumbnail() << int(ClassJpeg) << QSize(64, 48);
        QTest::newRow("png") << TestImages::png(300, 7) << int(ClassPng) << QSize(300, 7);
        QTest::newRow("gif") << TestImages::gif(513, 2) << int(ClassGif) << QSize(513, 2);
        QTest::newRow("lossy webp") << TestImages::webp(301, 77) << int(ClassWebp) << QSize(301, 77);
        const QImage drawn = TestImages::drawing(64, 50, 2);
        QByteArray lossless;
        {
            QBuffer buffer(&lossless);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "webp");
            writer.setQuality(100); // lossless
            writer.write(drawn.convertToFormat(QImage::Format_ARGB32));
        }
        QTest::newRow("lossless webp") << lossless << int(ClassWebp) << QSize(64, 50);
        QTest::newRow("avif") << TestImages::avif(1920, 1080) << int(ClassAvif) << QSize(1920, 1080);
        QTest::newRow("avif without ispe") << QByteArray("\0\0\0\x14"
                                                         "ftypavif\0\0\0\0avif",
                                                         20)
                                                  .append(100, 'x')
                                           << int(ClassAvif) << QSize();
        QTest::newRow("jpeg cut in its header")
            << TestImages::jpeg(40, 30).left(20) << int(ClassJpeg) << QSize();
        QTest::newRow("png without IHDR")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDX").append(8, '\1') << int(ClassPng) << QSize();
        QTest::newRow("jpeg scan before a frame")
            << QByteArray("\xFF\xD8\xFF\xDA\0\x08", 6).append(40, '\0') << int(ClassJpeg) << QSize();
        // The size as every view shows it: turned by the EXIF orientation or
        // the AVIF rotation (stored 40 x 20 both).
        QTest::newRow("jpeg turned by exif orientation 6")
            << PictureFixtures::data("exif-orientation6-40x20.jpg") << int(ClassJpeg) << QSize(20, 40);
        QTest::newRow("avif turned a quarter")
            << PictureFixtures::data("red-blue-40x20-irot1.avif") << int(ClassAvif) << QSize(20, 40);
        QTest::newRow("avif not turned")
            << PictureFixtures::data("red-blue-40x20.avif") << int(ClassAvif) << QSize(40, 20);
        QByteArray cutExif = PictureFixtures::data("exif-orientation6-40x20.jpg");
        const qsizetype exif = cutExif.indexOf("Exif");
        if (exif > 0)
            cutExif[exif + 6] = 'X'; // no byte order: no orientation
        QTest::newRow("exif without a byte order") << cutExif << int(ClassJpeg) << QSize(40, 20);
    }
    void headerSizes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, type);
        QFETCH(QSize, size);
        QCOMPARE(pictureHeaderSize(type, body), size);
        if (size.isValid() && type != ClassAvif) {
            QBuffer buffer(&body);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            QSize shown = reader.size();
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                shown.transpose();
            QCOMPARE(shown, size);
        }
    }

    // A PNG under a .jpg name is written as what it is, named after its
    // address with the ending of what it is (the row keeps the address as it
    // was), which it claims at once beside its temporary name; the temporary
    // name goes at publish. A body that is no picture leaves no file.
    void writeThenPublish()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        PictureFiles files(folder, QStringLiteral("0badcafe"));
        const QByteArray png = TestImages::png(50, 20);
        const PictureFiles::Written w =
            files.write(QStringLiteral("http://s.test/img/rotate.jpg"), png, 0, {});
        QCOMPARE(w.outcome, PictureFiles::Outcome::Written);
        QVERIFY(w.claimed);
        QCOMPARE(w.row.Type, int(ClassPng));
        QCOMPARE(w.row.PictureName, QStringLiteral("rotate.png"));
        QCOMPARE(w.row.OriginalName, QStringLiteral("rotate.jpg"));
        QCOMPARE(w.row.DiskDirectory, folder);
        QCOMPARE(w.row.WebDirectory, QStringLiteral("http://s.test/img/"));
        QCOMPARE(QSize(w.row.Width, w.row.Height), QSize(50, 20));
        QCOMPARE(entries(folder),
                 (QStringList{QStringLiteral(".rotate.png.0badcafe.part"), QStringLiteral("rotate.png")}));

        QCOMPARE(files.publish(w.temporary, w.row.PictureName, w.claimed), QStringLiteral("rotate.png"));
        QCOMPARE(entries(folder), QStringList{QStringLiteral("rotate.png")});
        QCOMPARE(readAll(folder + QStringLiteral("rotate.png")), png);

        const PictureFiles::Written notPicture =
            files.write(QStringLiteral("http://s.test/img/x.jpg"), QByteArray(500, 'x'), 0, {});
        QCOMPARE(notPicture.outcome, PictureFiles::Outcome::NotAPicture);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("rotate.png")});
    }

    // A clash never replaces a file: not one on disk, not one written but not
    // yet published, not one another program makes in between. The name a
    // picture's row gets is the name its file has, before the row is recorded.
    void clashesNeverReplace()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        PictureFiles files(folder, QStringLiteral("0badcafe"));
        QVERIFY(writeAll(folder + QStringLiteral("image(3).jpg"), "someone else's"));
        const QByteArray a = TestImages::jpeg(30, 30, 1);
        const QByteArray b = TestImages::jpeg(30, 30, 2);
        const QByteArray c = TestImages::jpeg(30, 30, 3);
        const PictureFiles::Written first =
            files.write(QStringLiteral("http://s.test/a/image.jpg"), a, 0, {});
        const PictureFiles::Written second =
            files.write(QStringLiteral("http://s.test/b/image.jpg"), b, 0, {});
        const PictureFiles::Written third =
            files.write(QStringLiteral("http://s.test/c/image.jpg"), c, 0, {});
        QCOMPARE(first.row.PictureName, QStringLiteral("image.jpg"));
        QCOMPARE(second.row.PictureName, QStringLiteral("image(2).jpg"));
        QCOMPARE(third.row.PictureName, QStringLiteral("image(4).jpg"));
        QCOMPARE(files.publish(first.temporary, first.row.PictureName, first.claimed),
                 QStringLiteral("image.jpg"));
        QCOMPARE(files.publish(second.temporary, second.row.PictureName, second.claimed),
                 QStringLiteral("image(2).jpg"));
        QCOMPARE(readAll(folder + QStringLiteral("image(3).jpg")), QByteArray("someone else's"));
        QCOMPARE(readAll(folder + QStringLiteral("image.jpg")), a);
        QCOMPARE(readAll(folder + QStringLiteral("image(2).jpg")), b);

        // A discarded picture leaves neither its temporary nor the name it claimed.
        files.discard(third.temporary, third.row.PictureName, third.claimed);
        QVERIFY(!QFile::exists(third.temporary));
        QVERIFY(!QFile::exists(folder + QStringLiteral("image(4).jpg")));
        const PictureFiles::Written again =
            files.write(QStringLiteral("http://s.test/d/image.jpg"), c, 0, {});
        QCOMPARE(again.row.PictureName, QStringLiteral("image(5).jpg"));
    }

    // A folder empty at the start holds only what this run saved, so names
    // are not looked up on the disk; another program's file (a second search
    // saving into the same folder) is then found when the picture claims its
    // name, which moves on to the next, and from then on every name is
    // looked up before it is given.
    void emptyFolderNamesFromWhatItSaved()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        PictureFiles files(folder, QStringLiteral("0badcafe"));
        const QByteArray a = TestImages::jpeg(30, 30, 1);
        const QByteArray b = TestImages::jpeg(30, 30, 2);
        const PictureFiles::Written first =
            files.write(QStringLiteral("http://s.test/a/image.jpg"), a, 0, {});
        QCOMPARE(files.publish(first.temporary, first.row.PictureName, first.claimed),
                 QStringLiteral("image.jpg"));
        const PictureFiles::Written second =
            files.write(QStringLiteral("http://s.test/b/image.jpg"), b, 0, {});
        QCOMPARE(second.row.PictureName, QStringLiteral("image(2).jpg"));

        QVERIFY(writeAll(folder + QStringLiteral("pic.jpg"), "another program's"));
        const PictureFiles::Written third = files.write(QStringLiteral("http://s.test/pic.jpg"), a, 0, {});
        QCOMPARE(third.row.PictureName, QStringLiteral("pic(2).jpg"));
        QCOMPARE(third.temporary, folder + PictureFiles::temporaryName(QStringLiteral("pic(2).jpg"),
                                                                       QStringLiteral("0badcafe")));
        QCOMPARE(files.publish(third.temporary, third.row.PictureName, third.claimed),
                 QStringLiteral("pic(2).jpg"));
        QCOMPARE(readAll(folder + QStringLiteral("pic.jpg")), QByteArray("another program's"));
        QCOMPARE(readAll(folder + QStringLiteral("pic(2).jpg")), a);

        QVERIFY(writeAll(folder + QStringLiteral("late.jpg"), "another program's"));
        const PictureFiles::Written fourth = files.write(QStringLiteral("http://s.test/late.jpg"), b, 0, {});
        QCOMPARE(fourth.row.PictureName, QStringLiteral("late(2).jpg"));
    }

    // After the program died: a temporary whose row is in the file keeps the
    // name it claimed, or takes its name (another when that was taken); a
    // temporary without a row goes, with the name it claimed; another
    // search's files in the same folder are left alone.
    void recoverAfterACrash()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const QString token = QStringLiteral("0badcafe");
        for (const char *name : {"kept.jpg", "lost.jpg", "taken.jpg", "claimed.jpg", "claimedlost.jpg"})
            QVERIFY(writeAll(folder + PictureFiles::temporaryName(QLatin1String(name), token), name));
        // Killed after the claim: the name is a hard link to the temporary.
        for (const char *name : {"claimed.jpg", "claimedlost.jpg"}) {
            const QByteArray from =
                QFile::encodeName(folder + PictureFiles::temporaryName(QLatin1String(name), token));
            const QByteArray to = QFile::encodeName(folder + QLatin1String(name));
            QCOMPARE(::link(from.constData(), to.constData()), 0);
        }
        QVERIFY(writeAll(
            folder + PictureFiles::temporaryName(QStringLiteral("other.jpg"), QStringLiteral("12345678")),
            "another search's"));
        QVERIFY(writeAll(folder + QStringLiteral("taken.jpg"), "someone else's"));
        QVERIFY(writeAll(folder + QStringLiteral("lost.jpg"), "someone else's too"));

        const QStringList rows{QStringLiteral("kept.jpg"), QStringLiteral("taken.jpg"),
                               QStringLiteral("claimed.jpg")};
        const QHash<QString, QString> renamed =
            PictureFiles::recover(folder, token, [&](const QString &name) { return rows.contains(name); });
        QCOMPARE(renamed,
                 (QHash<QString, QString>{{QStringLiteral("taken.jpg"), QStringLiteral("taken(2).jpg")}}));
        QCOMPARE(entries(folder),
                 (QStringList{QStringLiteral(".other.jpg.12345678.part"), QStringLiteral("claimed.jpg"),
                              QStringLiteral("kept.jpg"), QStringLiteral("lost.jpg"),
                              QStringLiteral("taken(2).jpg"), QStringLiteral("taken.jpg")}));
        QCOMPARE(readAll(folder + QStringLiteral("kept.jpg")), QByteArray("kept.jpg"));
        QCOMPARE(readAll(folder + QStringLiteral("claimed.jpg")), QByteArray("claimed.jpg"));
        QCOMPARE(readAll(folder + QStringLiteral("lost.jpg")), QByteArray("someone else's too"));
        QCOMPARE(readAll(folder + QStringLiteral("taken(2).jpg")), QByteArray("taken.jpg"));
    }

    // Files a run of an older version noted for running work are removed on
    // Continue only when no picture row owns them.
    void continueKeepsEarlierPictures()
    {
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("s.dat"))));
        const QString folder = dir.path() + u'/';
        PictureRow row;
        row.PictureName = QStringLiteral("image.jpg");
        row.DiskDirectory = folder;
        QVERIFY(db.appendPicture(row, {}));
        QVERIFY(writeAll(folder + QStringLiteral("image.jpg"), "first"));
        QVERIFY(writeAll(folder + QStringLiteral("image(3).jpg"), ""));
        const QString address = QStringLiteral("http://s.test/c/image.jpg");
        QVERIFY(SearchTables(db).running().append(
            {address, QString(), 0, 0, folder + QStringLiteral("image.jpg")}));
        QVERIFY(SearchTables(db).running().append(
            {address, QString(), 0, 0, folder + QStringLiteral("image(3).jpg")}));
        QCOMPARE(db.requeueRunning(), 2);
        QCOMPARE(readAll(folder + QStringLiteral("image.jpg")), QByteArray("first"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("image(3).jpg")));
    }

    // Two folders of a site may hold pictures of the same name.
    void savedLookupCoversEveryFolder()
    {
        QTemporaryDir dir;
        SearchDatabase db;
        QVERIFY(db.create(dir.filePath(QStringLiteral("s.dat"))));
        PictureFiles files(dir.path() + u'/', QStringLiteral("0badcafe"));
        const auto isSaved = [&db](const QString &address) {
            return db.savedPictureKeys().contains(SearchDatabase::savedPictureKeyOf(address));
        };
        const auto addressIn = [](const char *folder) {
            return QStringLiteral("http://s.test/menus/") + QLatin1String(folder) +
                   QStringLiteral("rotate.png");
        };
        for (const char *folder : {"image/", "layer/", "select/"}) {
            QVERIFY(!isSaved(addressIn(folder)));
            const PictureFiles::Written w = files.write(addressIn(folder), TestImages::png(20, 20), 0, {});
            QCOMPARE(w.outcome, PictureFiles::Outcome::Written);
            QVERIFY(db.appendPicture(w.row, {}));
        }
        for (const char *folder : {"image/", "layer/", "select/"})
            QVERIFY(isSaved(addressIn(folder)));
        QVERIFY(!isSaved(addressIn("other/")));
    }

    // The run's mark is made once and kept by the file.
    void runTokenIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.dat"));
        SearchDatabase db;
        QVERIFY(db.create(path));
        const QString token = db.runToken();
        QCOMPARE(token.size(), 8);
        QCOMPARE(db.runToken(), token);
        db.close();
        QVERIFY(db.open(path));
        QCOMPARE(db.runToken(), token);
    }

    // The name a picture is saved under: the address's last path segment as
    // the stem, and always the ending of the format its bytes are (type).
    void names_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("saveMode");
        QTest::addColumn<QString>("name");
        QTest::newRow("original") << "http://s.test/a/rose.jpg" << int(ClassJpeg) << 0 << "rose.jpg";
        QTest::newRow("own spelling and case kept")
            << "http://s.test/a/IMG_1.JPEG" << int(ClassJpeg) << 0 << "IMG_1.JPEG";
        // The stamp's date separators become "-": the name stored on disk.
        QTest::newRow("stamped") << "http://s.test/a/rose.jpg" << int(ClassJpeg) << 1
                                 << "rose_09-12-2026_20-11-05.jpg";
        QTest::newRow("stamped jpeg")
            << "http://s.test/a/picture.jpeg" << int(ClassJpeg) << 1 << "picture_09-12-2026_20-11-05.jpeg";
        QTest::newRow("nameless") << "http://s.test/a/" << int(ClassPng) << 0 << "picture.png";
        QTest::newRow("nameless, query only") << "http://s.test/?id=3" << int(ClassGif) << 0 << "picture.gif";
        // The stamp goes before an ending of any length.
        QTest::newRow("stamped gif") << "http://s.test/a/g.gif" << int(ClassGif) << 1
                                     << "g_09-12-2026_20-11-05.gif";
        QTest::newRow("stamped webp")
            << "http://s.test/a/w1.webp" << int(ClassWebp) << 1 << "w1_09-12-2026_20-11-05.webp";
        QTest::newRow("stamped avif")
            << "http://s.test/a/hero.avif" << int(ClassAvif) << 1 << "hero_09-12-2026_20-11-05.avif";
        // No ending: the format's is added, after the stamp.
        QTest::newRow("no ending") << "http://s.test/full/4" << int(ClassJpeg) << 0 << "4.jpg";
        QTest::newRow("stamped, no ending")
            << "http://s.test/full/4" << int(ClassJpeg) << 1 << "4_09-12-2026_20-11-05.jpg";
        QTest::newRow("no ending, avif") << "http://s.test/photo/abc" << int(ClassAvif) << 0 << "abc.avif";
        // A query and a fragment never become part of the name.
        QTest::newRow("query dropped")
            << "http://cdn.test/img/101?w=1600&fm=jpg" << int(ClassJpeg) << 0 << "101.jpg";
        QTest::newRow("query dropped, stamped") << "http://cdn.test/img/102?w=1600&fm=webp" << int(ClassWebp)
                                                << 1 << "102_09-12-2026_20-11-05.webp";
        QTest::newRow("slash in the query")
            << "http://s.test/get?u=/a/b.png" << int(ClassPng) << 0 << "get.png";
        QTest::newRow("fragment dropped") << "http://s.test/a/k.png#top" << int(ClassPng) << 0 << "k.png";
        QTest::newRow("server page") << "http://s.test/a/p.php?id=1" << int(ClassPng) << 0 << "p.png";
        // A wrong ending for the bytes: the stem stays, the ending is the bytes'.
        QTest::newRow("png at .jpg") << "http://s.test/a/x.jpg" << int(ClassPng) << 0 << "x.png";
        QTest::newRow("webp at .png, stamped")
            << "http://s.test/a/x.png" << int(ClassWebp) << 1 << "x_09-12-2026_20-11-05.webp";
        QTest::newRow("jpeg at .gif") << "http://s.test/a/y.GIF" << int(ClassJpeg) << 0 << "y.jpg";
        // Any other dotted part is part of the stem.
        QTest::newRow("dotted stem") << "http://s.test/a/v1.2" << int(ClassGif) << 0 << "v1.2.gif";
        QTest::newRow("executable ending stays harmless")
            << "http://s.test/a/setup.exe" << int(ClassPng) << 0 << "setup.exe.png";
        // Neither a hidden file nor a name that reads backwards.
        QTest::newRow("leading dots") << "http://s.test/a/..hidden.png" << int(ClassPng) << 0 << "hidden.png";
        QTest::newRow("only dots") << "http://s.test/a/..." << int(ClassPng) << 0 << "picture.png";
        QTest::newRow("direction override")
            << QString::fromUtf16(u"http://s.test/a/x\u202Egnp.exe") << int(ClassPng) << 0 << "xgnp.exe.png";
        QTest::newRow("long name keeps its ending")
            << "http://s.test/a/" + QString(300, u'n') + ".webp" << int(ClassWebp) << 1
            << QString(200 - 20 - 5, u'n') + "_09-12-2026_20-11-05.webp";
    }
    void names()
    {
        QFETCH(QString, address);
        QFETCH(int, type);
        QFETCH(int, saveMode);
        QFETCH(QString, name);
        const QDateTime when(QDate(2026, 12, 9), QTime(20, 11, 5));
        QCOMPARE(pictureFileName(address, type, saveMode, when), name);
    }
};

QTEST_GUILESS_MAIN(TestPictureFiles)
#include "tst_picturefiles.moc"
