// "Run page scripts" in the engine, with a renderer that hands back prepared
// documents instead of running a web engine: which pages are rendered, what
// the rendered page adds, what a failed or missing renderer leaves, and that
// a page being rendered keeps its running row through a stop.

#include "crawl/pagerendering.h"
#include "crawl/pagescan.h"
#include "crawl/renderqueue.h"
#include "html/urlinfo.h"
#include "platform/cookiefile.h"
#include "settings/settings.h"
#include "support/crawlharness.h"
#include "support/httptestserver.h"
#include "support/searchtables.h"
#include "support/testimages.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// What the stand-in renderer knows and did, shared with the test: the engine
// owns the renderer itself.
struct RenderScript
{
    // By path; a path without one renders as an empty document.
    QHash<QString, RenderedPage> pages;
    QStringList asked;   // paths, in the order asked
    int overlapping = 0; // asked while it was still busy
    bool holdNext = false;
    std::function<void()> release; // answers a held page
    QString agent;
    std::shared_ptr<const CookieFile> cookies;
};

// Answers from the event loop, as the real one does, and refuses a page
// while one is rendering, as the real one does.
class ScriptedRenderer : public PageRendering
{
public:
    explicit ScriptedRenderer(std::shared_ptr<RenderScript> script) : m_script(std::move(script)) {}

    void render(const QString &url, const QString &agent,
                std::function<void(const RenderedPage &)> done) override
    {
        const QString path = QUrl(url).path();
        if (m_busy) {
            ++m_script->overlapping;
            RenderedPage refused;
            refused.stopReason = RenderStop::Failed;
            refused.error = QStringLiteral("busy");
            QTimer::singleShot(0, [done, refused] { done(refused); });
            return;
        }
        m_busy = true;
        m_script->asked << path;
        m_script->agent = agent;
        const RenderedPage page = m_script->pages.value(path);
        auto answer = [this, done, page] {
            m_busy = false;
            done(page);
        };
        if (std::exchange(m_script->holdNext, false))
            m_script->release = answer;
        else
            QTimer::singleShot(5, answer);
    }

    void setCookies(std::shared_ptr<const CookieFile> cookies) override
    {
        m_script->cookies = std::move(cookies);
    }

private:
    std::shared_ptr<RenderScript> m_script;
    bool m_busy = false;
};

RendererSource scripted(const std::shared_ptr<RenderScript> &script)
{
    return {[] { return Result::success(); },
            [script] { return std::unique_ptr<PageRendering>(new ScriptedRenderer(script)); }};
}

RendererSource missing(const QString &why)
{
    return {[why] { return Result::failure(why); }, [] { return std::unique_ptr<PageRendering>(); }};
}

ScanResult foundPictures(int pictures, int refusedBySize = 0)
{
    ScanResult result;
    for (int i = 0; i < pictures; ++i) {
        urlinfo info;
        info.address = QStringLiteral("http://h/p%1.jpg").arg(i);
        info.addressClass = ClassJpeg;
        result.found << info.toText();
    }
    urlinfo page;
    page.address = QStringLiteral("http://h/next.html");
    page.addressClass = ClassPage;
    result.found << page.toText();
    for (int i = 0; i < refusedBySize; ++i)
        result.refusedBySize << QStringLiteral("http://h/small%1.jpg").arg(i);
    return result;
}

QStringList addressesOf(const QStringList &texts)
{
    QStringList addresses;
    for (const QString &text : texts)
        addresses << urlinfo::fromText(text).address;
    return addresses;
}

} // namespace

class TestPageScripts : public QObject
{
    Q_OBJECT

    HttpTestServer m_server;

    QString url(const QString &path) const { return m_server.url(path); }

    // A start page with a script and no picture, two pages it links: one
    // showing three pictures without a script, one with a script and one
    // picture. Rendered, the start page shows two thumbnails linking their
    // big pictures and asked for a third picture only a script named.
    void buildSite()
    {
        const QByteArray png = TestImages::png(40, 30);
        const QByteArray jpeg = TestImages::jpeg(200, 150);
        m_server.setRoute(QStringLiteral("/s/start.html"),
                          HttpTestServer::Response::of("<html><head><title>Scripted</title>"
                                                       "<script src=\"/s/app.js\"></script></head><body>"
                                                       "<a href=\"/s/plain.html\">plain</a> "
                                                       "<a href=\"/s/other.html\">other</a></body></html>"));
        m_server.setRoute(
            QStringLiteral("/s/plain.html"),
            HttpTestServer::Response::of("<html><body><img src=\"/p/plain1.png\">"
                                         "<img src=\"/p/plain2.png\"><img src=\"/p/plain3.png\">"
                                         "</body></html>"));
        m_server.setRoute(QStringLiteral("/s/other.html"),
                          HttpTestServer::Response::of("<html><body><img src=\"/p/other.png\">"
                                                       "<SCRIPT>load()</SCRIPT></body></html>"));
        for (const char *name : {"plain1", "plain2", "plain3", "other", "t1", "t2", "asked", "late"})
            m_server.setRoute(QStringLiteral("/p/%1.png").arg(QLatin1String(name)),
                              HttpTestServer::Response::of(png, "image/png"));
        for (const char *name : {"full1", "full2"})
            m_server.setRoute(QStringLiteral("/p/%1.jpg").arg(QLatin1String(name)),
                              HttpTestServer::Response::of(jpeg, "image/jpeg"));
    }

    std::shared_ptr<RenderScript> renderScript() const
    {
        auto script = std::make_shared<RenderScript>();
        RenderedPage start;
        start.html = QStringLiteral("<html><body><a href=\"/p/full1.jpg\"><img src=\"/p/t1.png\"></a>"
                                    "<a href=\"/p/full2.jpg\"><img src=\"/p/t2.png\"></a></body></html>");
        start.pictureUrls = {url(QStringLiteral("/p/t1.png")), url(QStringLiteral("/p/t2.png")),
                             url(QStringLiteral("/p/asked.png")), url(QStringLiteral("/icons/logo.svg"))};
        script->pages.insert(QStringLiteral("/s/start.html"), start);
        RenderedPage other;
        other.html =
            QStringLiteral("<html><body><img src=\"/p/other.png\"><img src=\"/p/late.png\"></body></html>");
        script->pages.insert(QStringLiteral("/s/other.html"), other);
        return script;
    }

    QStringList pictures(std::initializer_list<const char *> paths) const
    {
        QStringList out;
        for (const char *path : paths)
            out << url(QString::fromLatin1(path));
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        buildSite();
    }

    // Which pages a search hands to the renderer: automatic takes a page
    // with a script whose plain scan showed fewer than three pictures.
    void wanted_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("refusedBySize");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("wanted");
        const QByteArray scripted = "<p>x</p><script src=a.js></script>";
        const QByteArray plain = "<p>x</p><noscript>y</noscript><scripts>";
        QTest::newRow("off") << 0 << 0 << 0 << scripted << false;
        QTest::newRow("always, plain page full of pictures") << 2 << 40 << 0 << plain << true;
        QTest::newRow("automatic, nothing found") << 1 << 0 << 0 << scripted << true;
        QTest::newRow("automatic, two pictures") << 1 << 2 << 0 << scripted << true;
        QTest::newRow("automatic, three pictures") << 1 << 3 << 0 << scripted << false;
        QTest::newRow("automatic, filtered ones count") << 1 << 1 << 2 << scripted << false;
        QTest::newRow("automatic, no script") << 1 << 0 << 0 << plain << false;
        QTest::newRow("automatic, script in capitals")
            << 1 << 0 << 0 << QByteArray("<SCRIPT>go()</SCRIPT>") << true;
        QTest::newRow("automatic, tag cut at the end") << 1 << 0 << 0 << QByteArray("<p><scri") << false;
        QTest::newRow("automatic, script tag last") << 1 << 0 << 0 << QByteArray("<p><script") << false;
        QTest::newRow("automatic, script with a newline")
            << 1 << 0 << 0 << QByteArray("<script\ntype=module>") << true;
    }
    void wanted()
    {
        QFETCH(int, setting);
        QFETCH(int, pictures);
        QFETCH(int, refusedBySize);
        QFETCH(QByteArray, page);
        QFETCH(bool, wanted);
        QCOMPARE(RenderQueue::wanted(setting, foundPictures(pictures, refusedBySize), page), wanted);
    }

    // What a rendered page gives: the document's links as any scan takes
    // them, and in any-picture scans the pictures only the page's requests
    // named, once, without icons and drawings, refused by a size minimum.
    void renderedPage_data()
    {
        QTest::addColumn<bool>("thumbnails");
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("refusedBySize");
        const QString h = QStringLiteral("http://h");
        QTest::newRow("any picture") << false << 0
                                     << QStringList{h + "/full1.jpg", h + "/t1.png", h + "/bg.jpg",
                                                    h + "/img/7?w=900"}
                                     << QStringList{};
        QTest::newRow("with a width minimum")
            << false << 50 << QStringList{h + "/full1.jpg"}
            << QStringList{h + "/t1.png", h + "/bg.jpg", h + "/img/7?w=900"};
        QTest::newRow("thumbnails") << true << 0 << QStringList{h + "/t1.png"} << QStringList{};
    }
    void renderedPage()
    {
        QFETCH(bool, thumbnails);
        QFETCH(int, minWidth);
        QFETCH(QStringList, found);
        QFETCH(QStringList, refusedBySize);
        Settings settings;
        RenderedPage page;
        page.html = QStringLiteral("<a href=\"/full1.jpg\"><img src=\"t1.png\"></a>");
        page.pictureUrls = {
            QStringLiteral("http://h/t1.png"),      QStringLiteral("http://h/bg.jpg"),
            QStringLiteral("http://h/icon.svg"),    QStringLiteral("data:image/png;base64,AAAA"),
            QStringLiteral("http://h/img/7?w=900"), QStringLiteral("http://h/bg.jpg")};
        PageScan scan(settings, 1, minWidth, 0, thumbnails, false);
        const ScanResult result = scan.rendered(page, QStringLiteral("http://h/index.html"));
        QCOMPARE(addressesOf(result.found), found);
        QCOMPARE(result.refusedBySize, refusedBySize);
        for (const QString &text : result.found) {
            const urlinfo info = urlinfo::fromText(text);
            QCOMPARE(info.referrer, QStringLiteral("http://h/index.html"));
            if (info.address.endsWith(u"?w=900"))
                QCOMPARE(info.addressClass, int(ClassPicture));
        }
        // The link target as written, which the big-picture pass resolves.
        if (thumbnails)
            QCOMPARE(urlinfo::fromText(result.found.first()).linkAddress, QStringLiteral("/full1.jpg"));
    }

    // The same site under each setting: what was rendered, in order and
    // one at a time, and what was saved.
    void settingDecides_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QStringList>("rendered");
        QTest::addColumn<QStringList>("saved");
        const QStringList plainPages =
            pictures({"/p/plain1.png", "/p/plain2.png", "/p/plain3.png", "/p/other.png"});
        QStringList renderedFinds = plainPages + pictures({"/p/t1.png", "/p/t2.png", "/p/full1.jpg",
                                                           "/p/full2.jpg", "/p/asked.png", "/p/late.png"});
        renderedFinds.sort();
        QTest::newRow("off") << 0 << QStringList{} << plainPages;
        QTest::newRow("automatic") << 1 << QStringList{"/s/start.html", "/s/other.html"} << renderedFinds;
        QTest::newRow("always") << 2 << QStringList{"/s/start.html", "/s/plain.html", "/s/other.html"}
                                << renderedFinds;
    }
    void settingDecides()
    {
        QFETCH(int, setting);
        QFETCH(QStringList, rendered);
        QFETCH(QStringList, saved);
        CrawlHarness h;
        h.settings.renderpages = setting;
        h.settings.thread_num = 2;
        const auto script = renderScript();
        h.engine->setRendererSource(scripted(script));
        QVERIFY(h.run([&] { return h.engine->getAnyPicture(url(QStringLiteral("/s/start.html"))); }));
        QCOMPARE(h.savedAddresses(), saved);
        QCOMPARE(script->overlapping, 0);
        QStringList asked = script->asked;
        // The start page first; the pages it links wait in the order they came.
        if (!asked.isEmpty())
            QCOMPARE(asked.first(), QStringLiteral("/s/start.html"));
        asked.sort();
        rendered.sort();
        QCOMPARE(asked, rendered);
        if (!rendered.isEmpty())
            QCOMPARE(script->agent, h.settings.agent);
        QVERIFY(!script->cookies);
        // A render takes seconds: the status line says whose.
        for (const QString &page : std::as_const(rendered))
            QVERIFY(h.host.statuses.contains(QStringLiteral("3 Running the scripts of ") + url(page)));
        SearchDatabase &db = h.engine->database();
        QCOMPARE(SearchTables(db).running().recordCount(), 0);
        QCOMPARE(db.pagesPending(), 0);
        // Every page was fetched once: the one being rendered is not found again meanwhile.
        for (const char *page : {"/s/start.html", "/s/plain.html", "/s/other.html"})
            QCOMPARE(m_server.requestCount(QString::fromLatin1(page)), 1);
        m_server.clearLog();
        QCOMPARE(h.engine->counters().picturesSaved, int(saved.size()));
        QCOMPARE(h.engine->counters().picturesFailed, 0);
    }

    // A render that fails costs its page's rendered links, with the reason
    // among the addresses not saved; a renderer that cannot be had says why
    // for each page it would have rendered; the search goes on either way.
    void failedRenders_data()
    {
        QTest::addColumn<bool>("rendererThere");
        QTest::addColumn<QStringList>("failedPages");
        QTest::addColumn<QString>("reason");
        QTest::newRow("render failed") << true << QStringList{"/s/other.html"}
                                       << QStringLiteral("page scripts not run: its process crashed");
        QTest::newRow("no renderer") << false << QStringList{"/s/start.html", "/s/other.html"}
                                     << QStringLiteral("page scripts not run: no web engine here");
    }
    void failedRenders()
    {
        QFETCH(bool, rendererThere);
        QFETCH(QStringList, failedPages);
        QFETCH(QString, reason);
        CrawlHarness h;
        h.settings.renderpages = Settings::RenderAutomatic;
        const auto script = renderScript();
        RenderedPage crashed;
        crashed.stopReason = RenderStop::Failed;
        crashed.error = QStringLiteral("its process crashed");
        script->pages.insert(QStringLiteral("/s/other.html"), crashed);
        h.engine->setRendererSource(rendererThere ? scripted(script)
                                                  : missing(QStringLiteral("no web engine here")));
        QVERIFY(h.run([&] { return h.engine->getAnyPicture(url(QStringLiteral("/s/start.html"))); }));
        m_server.clearLog();

        QHash<QString, QString> failures;
        for (const auto &[address, why] : h.engine->database().failures())
            failures.insert(address, why);
        for (const QString &page : failedPages)
            QCOMPARE(failures.value(url(page)), reason);
        QStringList expected = pictures({"/p/plain1.png", "/p/plain2.png", "/p/plain3.png", "/p/other.png"});
        if (rendererThere)
            expected = pictures({"/p/plain1.png", "/p/plain2.png", "/p/plain3.png", "/p/other.png",
                                 "/p/t1.png", "/p/t2.png", "/p/full1.jpg", "/p/full2.jpg", "/p/asked.png"});
        QCOMPARE(h.savedAddresses(), expected);
        // Pages are no pictures: the failed counter counts pictures only.
        QCOMPARE(h.engine->counters().picturesFailed, 0);
        QVERIFY(h.host.warnings.isEmpty());
    }

    // The renderer is given the search's cookies file, as every request is.
    void cookiesGoToTheRenderer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cookies.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-value\n");
        file.close();
        CrawlHarness h;
        h.settings.renderpages = Settings::RenderAutomatic;
        h.settings.cookiefile = path;
        const auto script = renderScript();
        h.engine->setRendererSource(scripted(script));
        QVERIFY(h.run([&] { return h.engine->getAnyPicture(url(QStringLiteral("/s/start.html"))); }));
        m_server.clearLog();
        QVERIFY(script->cookies);
        QCOMPARE(script->cookies->cookies().size(), 1);
        QCOMPARE(script->cookies->cookies().first().value, QByteArray("secret-value"));
    }

    // "Always" where no page can be rendered does not start: finding
    // nothing without saying why would be worse.
    void alwaysWithoutRendererIsRefused()
    {
        CrawlHarness h;
        h.settings.renderpages = Settings::RenderAlways;
        h.engine->setRendererSource(missing(QStringLiteral("no web engine here")));
        QVERIFY(!h.engine->getAnyPicture(url(QStringLiteral("/s/start.html"))));
        QCOMPARE(h.host.warnings.size(), 1);
        QVERIFY2(h.host.warnings.first().contains(u"no web engine here"),
                 qPrintable(h.host.warnings.first()));
        QVERIFY(h.host.warnings.first().contains(u"Always"));
        QCOMPARE(h.history.count(), 0);
        QCOMPARE(m_server.requestCount(QStringLiteral("/s/start.html")), 0);
        QVERIFY(h.engine->runOutcome());
    }

    // A page keeps its running row until its render is done: committed to
    // the file (a kill then leaves it to Continue), put back into the page
    // queue by Stop, and fetched and rendered again by Continue, while the
    // answer of the render cut short is ignored.
    void stopDuringRender()
    {
        CrawlHarness h;
        h.settings.renderpages = Settings::RenderAutomatic;
        const auto script = renderScript();
        script->holdNext = true;
        h.engine->setRendererSource(scripted(script));
        QVERIFY(h.engine->getAnyPicture(url(QStringLiteral("/s/start.html"))));
        QTRY_VERIFY(script->release);
        // Past the group commit: what a kill would leave on disk.
        QTest::qWait(300);
        QVERIFY(h.engine->isRunning());
        const QString start = url(QStringLiteral("/s/start.html"));
        {
            SearchDatabase other;
            QVERIFY(other.open(h.engine->database().path()));
            QVERIFY(h.column(SearchTables(other).running(), QStringLiteral("Url")).contains(start));
        }

        h.engine->stop();
        QVERIFY(!h.engine->isRunning());
        SearchDatabase &db = h.engine->database();
        QCOMPARE(SearchTables(db).running().recordCount(), 0);
        QVERIFY(h.column(SearchTables(db).pageQueue(), QStringLiteral("Url")).contains(start));
        QVERIFY(!h.savedAddresses().contains(url(QStringLiteral("/p/full1.jpg"))));

        QVERIFY(h.run([&] {
            if (!h.engine->continueRun())
                return false;
            // The stopped run's render answers late, into the continued run.
            script->release();
            return true;
        }));
        QCOMPARE(m_server.requestCount(QStringLiteral("/s/start.html")), 2);
        QCOMPARE(script->asked.count(QStringLiteral("/s/start.html")), 2);
        QCOMPARE(script->overlapping, 0);
        const QStringList saved = h.savedAddresses();
        for (const char *path : {"/p/full1.jpg", "/p/full2.jpg", "/p/asked.png", "/p/late.png"})
            QVERIFY2(saved.count(url(QString::fromLatin1(path))) == 1, path);
        QCOMPARE(SearchTables(db).running().recordCount(), 0);
        m_server.clearLog();
    }
};

QTEST_GUILESS_MAIN(TestPageScripts)
#include "tst_pagescripts.moc"
