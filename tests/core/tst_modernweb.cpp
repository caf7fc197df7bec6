// A gallery as sites build them today: pictures in srcset and picture
// sources, behind lazy-loading attributes with placeholders, in noscript
// twins and og:image, as WebP and AVIF. An any-picture run saves the
// full-size pictures, each once, and asks for no thumbnail or placeholder.

#include "html/urlinfo.h"
#include "support/crawlharness.h"
#include "support/httptestserver.h"
#include "support/searchtables.h"
#include "support/testimages.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

using Answer = HttpTestServer::Response;

} // namespace

class TestModernWeb : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }

    void modernGallery()
    {
        const QByteArray page =
            "<!DOCTYPE html><html><head><title>Modern gallery</title>"
            "<meta property=\"og:image\" content=\"/mg/cover.jpg\"></head><body>\n"
            "<img class=\"lazyload\" "
            "src=\"data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=\" "
            "data-src=\"/mg/t1.jpg\" data-srcset=\"/mg/t1.jpg 320w, /mg/f1.jpg 1280w\" width=\"320\" "
            "height=\"200\">\n"
            "<picture><source type=\"image/avif\" srcset=\"/mg/f2.avif 1600w, /mg/m2.avif 800w\">"
            "<source type=\"image/webp\" srcset=\"/mg/f2.webp 1500w\"><img src=\"/mg/t2.jpg\"></picture>\n"
            "<img src=\"/mg/t3.png\" srcset=\"/mg/t3.png 1x, /mg/f3.png 2x\">\n"
            "<img class=\"lazy\" src=\"/mg/pixel.gif\" width=\"1\" height=\"1\" data-src=\"/mg/f4.webp\">"
            "<noscript><img src=\"/mg/f4.webp\"></noscript>\n"
            "</body></html>";
        m_server.setRoute(QStringLiteral("/mg/index.html"), Answer::of(page));
        const QList<QPair<const char *, HttpTestServer::Response>> full = {
            {"/mg/cover.jpg", Answer::of(TestImages::jpeg(120, 80, 1), "image/jpeg")},
            {"/mg/f1.jpg", Answer::of(TestImages::jpeg(128, 80, 2), "image/jpeg")},
            {"/mg/f2.avif", Answer::of(TestImages::avif(160, 100), "image/avif")},
            {"/mg/f3.png", Answer::of(TestImages::png(64, 48, 3), "image/png")},
            {"/mg/f4.webp", Answer::of(TestImages::webp(96, 64, 4), "image/webp")},
        };
        for (const auto &p : full)
            m_server.setRoute(QString::fromLatin1(p.first), p.second);
        const QStringList small = {"/mg/t1.jpg",  "/mg/t2.jpg",  "/mg/t3.png",
                                   "/mg/m2.avif", "/mg/f2.webp", "/mg/pixel.gif"};
        for (const QString &path : small)
            m_server.setRoute(path, Answer::of(TestImages::jpeg(32, 20, 9), "image/jpeg"));

        CrawlHarness h;
        h.settings.max_level = 1;
        QVERIFY(
            h.run([&]() { return h.engine->getAnyPicture(m_server.url(QStringLiteral("/mg/index.html"))); }));
        QStringList expected;
        for (const auto &p : full)
            expected << m_server.url(QString::fromLatin1(p.first));
        expected.sort();
        QCOMPARE(h.savedAddresses(), expected);
        for (const QString &path : small)
            QVERIFY2(m_server.requestCount(path) == 0, qPrintable(path));
        QCOMPARE(m_server.requestCount(QStringLiteral("/mg/f4.webp")), 1);

        // Each picture's row has its own format as its type.
        QHash<QString, int> types;
        SearchDatabase &db = h.engine->database();
        for (const PictureRow &row : picturesOf(db)) {
            types.insert(row.OriginalName, row.Type);
        }
        QCOMPARE(types.value(QStringLiteral("f2.avif")), int(ClassAvif));
        QCOMPARE(types.value(QStringLiteral("f4.webp")), int(ClassWebp));
        QCOMPARE(types.value(QStringLiteral("f3.png")), int(ClassPng));
    }

    // A gallery built the way sites build them today: pages on one host,
    // pictures on another (a CDN), at addresses without endings, in styles,
    // behind a lazy background attribute and in the page's script data. An
    // any-picture run saves the full-size pictures, each once, byte for byte,
    // each named with the ending of what it is, in both naming modes; a
    // style sheet and a script of the site are never taken for pictures, and
    // the thumbnails (below the run's smallest size) are left.
    void cdnGallery_data()
    {
        QTest::addColumn<int>("saveMode");
        QTest::newRow("original names") << 0;
        QTest::newRow("time-stamped names") << 1;
    }
    void cdnGallery()
    {
        QFETCH(int, saveMode);
        HttpTestServer site;
        HttpTestServer cdn;
        cdn.setHost(QStringLiteral("127.0.0.2"));
        QVERIFY(site.start());
        QVERIFY2(cdn.start(), "127.0.0.2 must be a loopback address here");
        const QByteArray c = cdn.baseUrl().toUtf8();
        QByteArray escaped = c;
        escaped.replace("/", "\\/");
        QByteArray unicodeEscaped = c;
        unicodeEscaped.replace("/", "\\u002F");
        const QByteArray page =
            "<!DOCTYPE html><html><head><title>CDN gallery</title>"
            "<link rel=\"stylesheet\" href=\"/site.css\"><script src=\"/app.js\"></script>"
            "<style>.hero { background-image: url(\"" +
            c +
            "/hero/7?w=1600\"); }</style></head><body>\n"
            "<div class=\"banner\" style=\"background: #000 url('" +
            c +
            "/style/8') no-repeat\"></div>\n"
            "<div class=\"tile\" data-bg=\"" +
            c +
            "/tile/9\"></div>\n"
            "<img src=\"" +
            c +
            "/img/101?w=1600&amp;fm=jpg\">\n"
            "<img src=\"" +
            c + "/img/102?w=400&amp;fm=webp\" srcset=\"" + c + "/img/102?w=400&amp;fm=webp 400w, " + c +
            "/img/102?w=1600&amp;fm=webp 1600w\">\n"
            "<a href=\"" +
            c + "/full/4\"><img src=\"" + c +
            "/thumb/4?w=200\"></a>\n"
            "<img src=\"" +
            c +
            "/x.gif?v=3\">\n"
            "<a href=\"/page2.html\">more</a>\n"
            "<script>var id = 3; var u = \"" +
            c +
            "/code/\" + id + \".jpg\";\n"
            "window.__DATA__ = {\"gallery\":[{\"src\":\"" +
            escaped +
            "\\/api\\/photo\\/55\"}]};</script>\n"
            "<script type=\"application/ld+json\">{\"@type\":\"ImageObject\",\"contentUrl\":\"" +
            unicodeEscaped +
            "\\u002Fld\\u002Fphoto.jpg\"}</script>\n"
            "</body></html>";
        site.setRoute(QStringLiteral("/index.html"), Answer::of(page));
        site.setRoute(QStringLiteral("/page2.html"),
                      Answer::of("<html><body><img src=\"" + c + "/p2/shot\"></body></html>"));
        site.setRoute(QStringLiteral("/site.css"),
                      Answer::of("body { background: url(" + c + "/css/only.png) }", "text/css"));
        site.setRoute(QStringLiteral("/app.js"),
                      Answer::of("var x = '" + c + "/js/only.jpg';", "application/javascript"));

        // Path, bytes, type served, and the ending the saved file must have.
        struct Full
        {
            const char *path;
            QByteArray bytes;
            QByteArray type;
            QString stem;
            QString ending;
        };
        const QList<Full> full = {
            {"/img/101?w=1600&fm=jpg", TestImages::jpegOfSize(9000, 1), "image/jpeg", "101", ".jpg"},
            {"/img/102?w=1600&fm=webp", TestImages::webp(480, 360, 2), "image/webp", "102", ".webp"},
            {"/full/4", TestImages::jpegOfSize(9500, 4), "image/jpeg", "4", ".jpg"},
            {"/hero/7?w=1600", TestImages::jpegOfSize(9100, 7), "image/jpeg", "7", ".jpg"},
            {"/style/8", TestImages::png(200, 160, 8), "image/png", "8", ".png"},
            {"/tile/9", TestImages::jpegOfSize(9200, 9), "application/octet-stream", "9", ".jpg"},
            {"/x.gif?v=3", TestImages::gif(160, 120, 3), "image/gif", "x", ".gif"},
            {"/api/photo/55", TestImages::avif(320, 240, 9000), "image/avif", "55", ".avif"},
            // Named .jpg in the page, a PNG in truth.
            {"/ld/photo.jpg", TestImages::png(210, 150, 5), "image/jpeg", "photo", ".png"},
            {"/p2/shot", TestImages::jpegOfSize(9300, 12), "image/jpeg", "shot", ".jpg"},
        };
        for (const Full &f : full) {
            QVERIFY2(f.bytes.size() > 1024, f.path); // above the run's smallest size
            cdn.setRoute(QString::fromLatin1(f.path), Answer::of(f.bytes, f.type));
        }
        const QStringList small = {"/thumb/4?w=200", "/img/102?w=400&fm=webp"};
        const QByteArray thumbnail = TestImages::jpeg(24, 16, 9);
        QVERIFY(thumbnail.size() < 1024);
        for (const QString &path : small)
            cdn.setRoute(path, Answer::of(thumbnail, "image/jpeg"));
        const QStringList never = {"/code/", "/css/only.png", "/js/only.jpg"};

        CrawlHarness h;
        h.settings.max_level = 2;
        h.settings.urllink = true;
        h.settings.size = 1; // KB: the thumbnails are smaller
        h.settings.size1 = 100000;
        h.settings.save_mode = saveMode;
        QVERIFY(h.run([&]() { return h.engine->getAnyPicture(site.url(QStringLiteral("/index.html"))); }));

        QStringList expected;
        for (const Full &f : full)
            expected << cdn.url(QString::fromLatin1(f.path));
        expected.sort();
        QCOMPARE(h.savedAddresses(), expected);
        for (const QString &path : never)
            QCOMPARE(cdn.requestCount(path), 0);
        QCOMPARE(cdn.requestCount(QStringLiteral("/img/102?w=400&fm=webp")), 0);

        // Each file: once, byte for byte, with the ending of its format, the
        // stamp (in its mode) before the ending; the row keeps the address.
        const QRegularExpression stamp(QStringLiteral("^_\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d$"));
        int seen = 0;
        for (const PictureRow &row : picturesOf(h.engine->database())) {
            const QString address = row.WebDirectory + row.OriginalName;
            const auto f = std::find_if(full.cbegin(), full.cend(), [&](const Full &x) {
                return cdn.url(QString::fromLatin1(x.path)) == address;
            });
            QVERIFY2(f != full.cend(), qPrintable(address));
            ++seen;
            QVERIFY2(row.PictureName.startsWith(f->stem) && row.PictureName.endsWith(f->ending),
                     qPrintable(row.PictureName));
            const QString middle = row.PictureName.mid(f->stem.size(), row.PictureName.size() -
                                                                           f->stem.size() - f->ending.size());
            if (saveMode == 1)
                QVERIFY2(stamp.match(middle).hasMatch(), qPrintable(row.PictureName));
            else
                QCOMPARE(middle, QString());
            QFile file(row.path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), f->bytes);
            QCOMPARE(cdn.requestCount(QString::fromLatin1(f->path)), 1);
        }
        QCOMPARE(seen, full.size());
    }

    // The same kind of gallery in a thumbnails run: the thumbnails (one at an
    // address without an ending) are saved with their real endings, and the
    // big-picture pass fetches what their links lead to, an address without
    // an ending answered as a picture among them.
    void cdnThumbnailsThenBigPictures()
    {
        HttpTestServer site;
        HttpTestServer cdn;
        cdn.setHost(QStringLiteral("127.0.0.2"));
        QVERIFY(site.start());
        QVERIFY(cdn.start());
        const QByteArray c = cdn.baseUrl().toUtf8();
        site.setRoute(QStringLiteral("/index.html"),
                      Answer::of("<html><head><title>CDN thumbnails</title></head><body>"
                                 "<a href=\"" +
                                 c + "/full/4\"><img src=\"" + c +
                                 "/thumb/4?w=200\"></a>\n"
                                 "<a href=\"" +
                                 c + "/full/5.png\"><img src=\"" + c +
                                 "/thumb/5.png\"></a>\n"
                                 "<img src=\"" +
                                 c +
                                 "/thumb/6\">\n"
                                 "</body></html>"));
        const QByteArray thumb4 = TestImages::png(60, 40, 4);
        const QByteArray thumb5 = TestImages::jpeg(60, 40, 5);
        const QByteArray full4 = TestImages::jpeg(600, 400, 14);
        const QByteArray full5 = TestImages::png(500, 300, 15);
        cdn.setRoute(QStringLiteral("/thumb/4?w=200"), Answer::of(thumb4, "image/png"));
        // A JPEG at a .png address.
        cdn.setRoute(QStringLiteral("/thumb/5.png"), Answer::of(thumb5, "image/png"));
        cdn.setRoute(QStringLiteral("/thumb/6"), Answer::of(TestImages::gif(60, 40, 6), "image/gif"));
        cdn.setRoute(QStringLiteral("/full/4"), Answer::of(full4, "image/jpeg"));
        cdn.setRoute(QStringLiteral("/full/5.png"), Answer::of(full5, "image/png"));

        CrawlHarness h;
        h.settings.urllink = true;
        h.settings.extendedlevel = 1;
        QVERIFY(h.run([&]() { return h.engine->getThumbnails(site.url(QStringLiteral("/index.html"))); }));
        QCOMPARE(h.savedAddresses(),
                 (QStringList{cdn.url(QStringLiteral("/thumb/4?w=200")),
                              cdn.url(QStringLiteral("/thumb/5.png")), cdn.url(QStringLiteral("/thumb/6"))}));
        QHash<QString, QString> names;
        SearchDatabase &db = h.engine->database();
        for (const PictureRow &row : picturesOf(db))
            names.insert(row.WebDirectory + row.OriginalName, row.PictureName);
        QVERIFY(db.setTicks([](const PictureRow &) { return std::optional<bool>(true); }));
        QVERIFY2(names.value(cdn.url(QStringLiteral("/thumb/4?w=200"))).endsWith(u".png"),
                 qPrintable(names.value(cdn.url(QStringLiteral("/thumb/4?w=200")))));
        QVERIFY2(names.value(cdn.url(QStringLiteral("/thumb/5.png"))).endsWith(u".jpg"),
                 qPrintable(names.value(cdn.url(QStringLiteral("/thumb/5.png")))));

        QVERIFY(h.run([&]() { return h.engine->getBigPictures(h.engine->startAddress()); }));
        const QHash<QString, QByteArray> big = {{cdn.url(QStringLiteral("/full/4")), full4},
                                                {cdn.url(QStringLiteral("/full/5.png")), full5}};
        int found = 0;
        for (const PictureRow &row : picturesOf(db)) {
            const QString address = row.WebDirectory + row.OriginalName;
            if (!big.contains(address))
                continue;
            ++found;
            QVERIFY2(row.PictureName.endsWith(address.endsWith(u"/4") ? u".jpg" : u".png"),
                     qPrintable(row.PictureName));
            QFile file(row.path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), big.value(address));
        }
        QVERIFY2(found == 2, qPrintable(h.savedAddresses().join(u' ')));
        QCOMPARE(cdn.requestCount(QStringLiteral("/full/4")), 1);
        QCOMPARE(cdn.requestCount(QStringLiteral("/full/5.png")), 1);
        // The lone thumbnail (no link around it) leads nowhere: nothing is
        // fetched for it, and nothing fails.
        QCOMPARE(site.requestCount(QStringLiteral("/*")), 0);
        QCOMPARE(cdn.requestCount(QStringLiteral("/*")), 0);
        QCOMPARE(h.engine->counters().picturesFailed, 0);
    }

    // A picture whose address names no kind is judged by the search's type
    // switches once its answer names one: GIF off passes a GIF over, by its
    // type or, sent without a telling type, by its bytes; not counted failed.
    void kindOfAnAddressWithoutEndingIsFilteredByItsAnswer()
    {
        m_server.setRoute(QStringLiteral("/kind/index.html"),
                          Answer::of("<html><body><img src=\"/kind/p/1\"><img src=\"/kind/p/2\">"
                                     "<img src=\"/kind/p/3\"></body></html>"));
        const QByteArray gif = TestImages::gif(120, 80, 1);
        const QByteArray jpeg = TestImages::jpeg(120, 80, 3);
        m_server.setRoute(QStringLiteral("/kind/p/1"), Answer::of(gif, "image/gif"));
        m_server.setRoute(QStringLiteral("/kind/p/2"), Answer::of(gif, "application/octet-stream"));
        m_server.setRoute(QStringLiteral("/kind/p/3"), Answer::of(jpeg, "application/octet-stream"));
        CrawlHarness h;
        h.settings.max_level = 1;
        h.settings.gif = false;
        QVERIFY(h.run(
            [&]() { return h.engine->getAnyPicture(m_server.url(QStringLiteral("/kind/index.html"))); }));
        QCOMPARE(h.savedAddresses(), QStringList{m_server.url(QStringLiteral("/kind/p/3"))});
        const RunCounters c = h.engine->counters();
        QCOMPARE(c.picturesFailed, 0);
        QCOMPARE(c.picturesPending, 0);
    }

private:
    HttpTestServer m_server;
};

QTEST_GUILESS_MAIN(TestModernWeb)
#include "tst_modernweb.moc"
