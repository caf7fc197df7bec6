// A gallery as sites build them today: pictures in srcset and picture
// sources, behind lazy-loading attributes with placeholders, in noscript
// twins and og:image, as WebP and AVIF. An any-picture run saves the
// full-size pictures, each once, and asks for no thumbnail or placeholder.

#include "crawl/urlinfo.h"
#include "support/crawlharness.h"
#include "support/httptestserver.h"
#include "support/testimages.h"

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
        for (bool ok = db.TinyTableV1.first(); ok; ok = db.TinyTableV1.next()) {
            const PictureRow row = PictureRow::fromTable(db.TinyTableV1);
            types.insert(row.OriginalName, row.Type);
        }
        QCOMPARE(types.value(QStringLiteral("f2.avif")), int(ClassAvif));
        QCOMPARE(types.value(QStringLiteral("f4.webp")), int(ClassWebp));
        QCOMPARE(types.value(QStringLiteral("f3.png")), int(ClassPng));
    }

private:
    HttpTestServer m_server;
};

QTEST_GUILESS_MAIN(TestModernWeb)
#include "tst_modernweb.moc"
