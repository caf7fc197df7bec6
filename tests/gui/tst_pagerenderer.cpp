// The page renderer against a local site whose pages build, grow and load
// with scripts: what it finds on a gallery that only scripts build, where it
// stops on pages that never end, and that a dead render process costs only
// its page.

#include "platform/cookiefile.h"
#include "platform/renderenvironment.h"
#include "render/pagerenderer.h"
#include "support/httptestserver.h"
#include "support/scriptgallery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

Q_DECLARE_METATYPE(RenderStop)
Q_DECLARE_METATYPE(RenderBounds)

namespace {

constexpr int GalleryPages = ScriptGallery::Batches;
constexpr int GalleryPictures = ScriptGallery::Pictures;
const QString Agent = QStringLiteral("SnapdredgeRenderTest/1.0");
// The gallery at the server's root: /index.html, /thumbs/tN.png, /full/photo-N.jpg.
const QString GalleryPath = QStringLiteral("/index.html");

QString thumbPath(int n)
{
    return QStringLiteral("/thumbs/t%1.png").arg(n);
}

// Grows by 50 pictures at every scroll to the end, for ever.
const QByteArray GrowingPage = R"(<!doctype html>
<html><body><div id="feed"></div>
<script>
let n = 0;
function more() {
  const feed = document.getElementById('feed');
  for (let i = 0; i < 50; ++i) {
    const img = document.createElement('img');
    img.src = '/feed/' + (++n) + '.png';
    img.style.cssText = 'display:block;width:100px;height:100px';
    feed.appendChild(img);
  }
}
window.addEventListener('scroll', () => {
  if (window.innerHeight + window.scrollY >= document.body.scrollHeight - 10) more();
});
more();
</script></body></html>)";

// Shows 20 pictures, then asks the server something every 100 ms: the
// network never goes quiet.
const QByteArray BusyPage = R"(<!doctype html>
<html><body><div id="shown"></div>
<script>
const shown = document.getElementById('shown');
for (let i = 1; i <= 20; ++i) {
  const img = document.createElement('img');
  img.src = '/thumbs/t' + i + '.png';
  shown.appendChild(img);
}
let polls = 0;
setInterval(() => fetch('/poll?' + (++polls)).catch(() => {}), 100);
</script></body></html>)";

QSet<int> fullLinksIn(const QString &html)
{
    static const QRegularExpression link(QStringLiteral(R"re(href="/full/photo-(\d+)\.jpg")re"));
    QSet<int> found;
    for (auto it = link.globalMatch(html); it.hasNext();)
        found.insert(it.next().captured(1).toInt());
    return found;
}

} // namespace

class TestPageRenderer : public QObject
{
    Q_OBJECT

    HttpTestServer m_server;

    // Renders one page and waits for its end, however long the bounds let
    // it run (with room for a slow machine); `result` stays empty when the
    // render did not start or did not end.
    void renderPage(PageRenderer &renderer, const QString &path, std::optional<RenderedPage> &result)
    {
        QMetaObject::Connection c = connect(&renderer, &PageRenderer::finished, this,
                                            [&result](const RenderedPage &p) { result = p; });
        const auto cleanup = qScopeGuard([c] { disconnect(c); });
        const Result started = renderer.start(m_server.url(path), Agent);
        QVERIFY2(started, qPrintable(started.message));
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), renderer.bounds().maxMs + 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        const ScriptGallery gallery(m_server, QString());
        QCOMPARE(gallery.pagePath(), GalleryPath);
        m_server.setRoute(QStringLiteral("/growing.html"), HttpTestServer::Response::of(GrowingPage));
        m_server.setRoute(QStringLiteral("/busy.html"), HttpTestServer::Response::of(BusyPage));
        // A document that never ends: the load itself never finishes.
        HttpTestServer::Response endless =
            HttpTestServer::Response::of("<p><img src=\"/thumbs/t1.png\" width=20 height=15>\n");
        endless.endless = true;
        endless.trickleBytes = int(endless.body.size());
        endless.trickleIntervalMs = 50;
        m_server.setRoute(QStringLiteral("/endless.html"), endless);
        m_server.setRoute(QStringLiteral("/probe.html"),
                          HttpTestServer::Response::of("<html><body><p>probe</p></body></html>"));

        // Where the web engine cannot start (no libraries, a sandbox it
        // cannot set up), every test here would fail for that one reason:
        // say so once and skip, unless the environment asks for the engine.
        PageRenderer probe;
        std::optional<RenderedPage> result;
        connect(&probe, &PageRenderer::finished, this, [&result](const RenderedPage &p) { result = p; });
        const Result started = probe.start(m_server.url(QStringLiteral("/probe.html")));
        QVERIFY2(started, qPrintable(started.message));
        bool sawProcess = false;
        QElapsedTimer waited;
        waited.start();
        while (!result && waited.elapsed() < 60000) {
            sawProcess = sawProcess || probe.renderProcessPid() > 0;
            QTest::qWait(20);
        }
        if (result && result->error.isEmpty())
            return;
        const QString why = result ? result->error : QStringLiteral("no answer within 60 s");
        if (sawProcess || qEnvironmentVariableIsSet("SNAPDREDGE_REQUIRE_WEBENGINE"))
            QFAIL(qPrintable(QStringLiteral("The probe page did not render: ") + why));
        QSKIP(qPrintable(QStringLiteral("The web engine cannot start here: ") + why));
    }

    // The whole gallery: every batch the scrolls brought is in the document,
    // the thumbnails came from the page's own requests, in order, and the
    // search's agent asked for them.
    void scriptGallery()
    {
        m_server.clearLog();
        PageRenderer renderer;
        std::optional<RenderedPage> page;
        renderPage(renderer, GalleryPath, page);
        QVERIFY(page);
        QVERIFY2(page->error.isEmpty(), qPrintable(page->error));
        QCOMPARE(page->stopReason, RenderStop::Quiet);
        QCOMPARE(page->scrolls, GalleryPages); // two that brought more, one that found the end

        QSet<int> expected;
        QStringList thumbs;
        for (int n = 1; n <= GalleryPictures; ++n) {
            expected.insert(n);
            thumbs.append(m_server.url(thumbPath(n)));
        }
        QCOMPARE(fullLinksIn(page->html), expected);
        QCOMPARE(page->pictureUrls, thumbs);

        bool sawGallery = false;
        for (const HttpTestServer::Request &r : m_server.requests()) {
            if (r.pathAndQuery == GalleryPath) {
                sawGallery = true;
                QCOMPARE(r.header("User-Agent"), Agent.toUtf8());
            }
        }
        QVERIFY(sawGallery);
    }

    // Pages that would go on for ever end at the bound they reach first, and
    // hand back what they showed by then.
    void bounds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<RenderBounds>("bounds");
        QTest::addColumn<RenderStop>("stop");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("scrolls"); // -1: any
        QTest::addColumn<QString>("shown");

        RenderBounds time;
        time.maxMs = 3000;
        QTest::newRow("network never quiet") << QStringLiteral("/busy.html") << time << RenderStop::TimeBound
                                             << 20 << 0 << QStringLiteral("/thumbs/t20.png");
        QTest::newRow("document never ends")
            << QStringLiteral("/endless.html") << time << RenderStop::TimeBound << 1 << 0
            << QStringLiteral("/thumbs/t1.png");
        RenderBounds scrolls;
        scrolls.maxScrolls = 3;
        QTest::newRow("grows at every scroll")
            << QStringLiteral("/growing.html") << scrolls << RenderStop::ScrollBound << 200 << 3
            << QStringLiteral("/feed/200.png");
        RenderBounds pictures;
        pictures.maxPictures = 60;
        QTest::newRow("more pictures than allowed") << GalleryPath << pictures << RenderStop::PictureBound
                                                    << 60 << -1 << QStringLiteral("/full/photo-50.jpg");
    }

    void bounds()
    {
        QFETCH(QString, path);
        QFETCH(RenderBounds, bounds);
        QFETCH(RenderStop, stop);
        QFETCH(int, pictures);
        QFETCH(int, scrolls);
        QFETCH(QString, shown);

        PageRenderer renderer;
        renderer.setBounds(bounds);
        std::optional<RenderedPage> page;
        renderPage(renderer, path, page);
        QVERIFY(page);
        QVERIFY2(page->error.isEmpty(), qPrintable(page->error));
        QCOMPARE(page->stopReason, stop);
        QCOMPARE(page->pictureUrls.size(), pictures);
        if (scrolls >= 0)
            QCOMPARE(page->scrolls, scrolls);
        QVERIFY2(page->html.contains(shown), qPrintable(page->html.left(2000)));
    }

    // A render process killed in the middle of a page ends that page with a
    // reason; the renderer refuses a second page meanwhile and renders the
    // next one in a new process.
    void deadRenderProcess()
    {
        PageRenderer renderer;
        std::optional<RenderedPage> result;
        connect(&renderer, &PageRenderer::finished, this, [&result](const RenderedPage &p) { result = p; });
        QVERIFY(renderer.start(m_server.url(QStringLiteral("/busy.html"))));

        std::optional<RenderedPage> refused;
        renderer.render(m_server.url(GalleryPath), Agent, [&refused](const RenderedPage &p) { refused = p; });
        QTRY_VERIFY(refused.has_value());
        QCOMPARE(refused->stopReason, RenderStop::Failed);
        QVERIFY(!refused->error.isEmpty());
        QVERIFY(!result);

        QTRY_VERIFY_WITH_TIMEOUT(renderer.renderProcessPid() > 0, 30000);
        const qint64 pid = renderer.renderProcessPid();
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
        QCOMPARE(result->stopReason, RenderStop::Failed);
        QVERIFY2(result->error.contains(QStringLiteral("render process")), qPrintable(result->error));

        std::optional<RenderedPage> next;
        renderer.render(m_server.url(GalleryPath), Agent, [&next](const RenderedPage &p) { next = p; });
        QTRY_VERIFY_WITH_TIMEOUT(next.has_value(), renderer.bounds().maxMs + 60000);
        QVERIFY2(next->error.isEmpty(), qPrintable(next->error));
        QCOMPARE(next->pictureUrls.size(), GalleryPictures);
        QVERIFY(renderer.renderProcessPid() == 0);
    }

    // A render starts with the search's cookies and no others: each goes
    // only where its domain says, and the next render without them sends none.
    void cookiesOfTheSearch()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cookies.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-value\n"
                   "other.example\tTRUE\t/\tFALSE\t0\telsewhere\tno\n"
                   "127.0.0.1\tFALSE\t/\tFALSE\t1000\texpired\tno\n");
        file.close();
        auto cookies = std::make_shared<CookieFile>();
        QVERIFY(cookies->load(path));

        PageRenderer renderer;
        renderer.setCookies(cookies);
        for (const bool withCookies : {true, false}) {
            m_server.clearLog();
            if (!withCookies)
                renderer.setCookies(nullptr);
            std::optional<RenderedPage> page;
            renderPage(renderer, GalleryPath, page);
            QVERIFY(page);
            QVERIFY2(page->error.isEmpty(), qPrintable(page->error));
            int asked = 0;
            for (const HttpTestServer::Request &r : m_server.requests()) {
                if (r.pathAndQuery != GalleryPath && !r.pathAndQuery.startsWith(u"/api/"))
                    continue;
                ++asked;
                QCOMPARE(r.header("Cookie"), withCookies ? QByteArray("sid=secret-value") : QByteArray());
            }
            QCOMPARE(asked, 1 + GalleryPages);
        }
    }

    // A page that cannot be fetched fails with a reason, not an empty page
    // passed off as rendered.
    void unreachablePage()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();

        PageRenderer renderer;
        std::optional<RenderedPage> result;
        renderer.render(QStringLiteral("http://127.0.0.1:%1/gone.html").arg(port), Agent,
                        [&result](const RenderedPage &p) { result = p; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 60000);
        QCOMPARE(result->stopReason, RenderStop::Failed);
        QVERIFY(!result->error.isEmpty());
        QVERIFY(result->html.isEmpty());
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareRenderEnvironment();
    QApplication app(argc, argv);
    TestPageRenderer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagerenderer.moc"
