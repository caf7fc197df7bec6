// A gallery that only scripts build, searched with "Run page scripts" as the
// program does it: the engine loads the render module on first need (in the
// desktop program's kind of application, made after the web engine's
// environment), and the command line makes its own application for
// `get --render auto`. Off finds none of the gallery's pictures; automatic
// saves each of its 150 full-size pictures once; a thumbnails search saves
// the 150 thumbnails and, ticked, their 150 big pictures.

#include "crawl/pagerendering.h"
#include "crawl/rendermodule.h"
#include "platform/renderenvironment.h"
#include "settings/settings.h"
#include "support/crawlharness.h"
#include "support/httptestserver.h"
#include "support/scriptgallery.h"
#include "support/searchtables.h"

#include <QApplication>
#include <QHash>
#include <QProcess>
#include <QTest>

#include <optional>

namespace {

// How often each picture of the gallery was saved, by its number; other
// pictures are counted under 0.
QHash<int, int> savedTimes(const QStringList &saved, const HttpTestServer &server,
                           const ScriptGallery &gallery, bool full)
{
    QHash<int, int> times;
    for (const QString &address : saved) {
        int n = 0;
        for (int i = 1; i <= ScriptGallery::Pictures && n == 0; ++i) {
            if (address == server.url(full ? gallery.fullPath(i) : gallery.thumbPath(i)))
                n = i;
        }
        ++times[n];
    }
    return times;
}

// Each of the 150 exactly once, and nothing else of the kind.
bool eachOnce(const QHash<int, int> &times)
{
    for (int n = 1; n <= ScriptGallery::Pictures; ++n) {
        if (times.value(n) != 1)
            return false;
    }
    return true;
}

} // namespace

class TestRenderGallery : public QObject
{
    Q_OBJECT

    HttpTestServer m_server;
    std::optional<ScriptGallery> m_gallery;

    QString start() const { return m_server.url(m_gallery->pagePath()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_gallery.emplace(m_server);
        m_server.setRoute(QStringLiteral("/probe.html"),
                          HttpTestServer::Response::of("<html><body><p>probe</p></body></html>"));

        // The module the build made, whatever folder this test runs from.
        qputenv("SNAPDREDGE_RENDER_MODULE", SNAPDREDGE_RENDER_MODULE_FILE);
        const Result available = RenderModule::available();
        QVERIFY2(available, qPrintable(available.message));

        // Where the web engine cannot start (a sandbox it cannot set up),
        // every search here would fail for that one reason: say so once.
        std::unique_ptr<PageRendering> probe = RenderModule::makeRenderer();
        QVERIFY(probe);
        std::optional<RenderedPage> result;
        probe->render(m_server.url(QStringLiteral("/probe.html")), QString(),
                      [&result](const RenderedPage &page) { result = page; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 60000);
        if (result->error.isEmpty())
            return;
        if (qEnvironmentVariableIsSet("SNAPDREDGE_REQUIRE_WEBENGINE"))
            QFAIL(qPrintable(QStringLiteral("The probe page did not render: ") + result->error));
        QSKIP(qPrintable(QStringLiteral("The web engine cannot start here: ") + result->error));
    }

    void init() { m_server.clearLog(); }

    // The page as sent names no picture: without its scripts nothing of the
    // gallery is found.
    void off()
    {
        CrawlHarness h;
        h.settings.renderpages = Settings::RenderOff;
        QVERIFY(h.run([&] { return h.engine->getAnyPicture(start()); }));
        const QHash<int, int> full = savedTimes(h.savedAddresses(), m_server, *m_gallery, true);
        QCOMPARE(full.value(0), h.savedAddresses().size());
        QCOMPARE(m_server.requestCount(m_gallery->batchPath(1)), 0);
    }

    // Rendered and scrolled, the page shows all three batches: every
    // full-size picture is saved, once.
    void automatic()
    {
        CrawlHarness h;
        h.settings.renderpages = Settings::RenderAutomatic;
        QVERIFY(h.run([&] { return h.engine->getAnyPicture(start()); }, 120000));
        const QStringList saved = h.savedAddresses();
        QVERIFY2(eachOnce(savedTimes(saved, m_server, *m_gallery, true)),
                 qPrintable(QString::number(saved.size())));
        QVERIFY(eachOnce(savedTimes(saved, m_server, *m_gallery, false)));
        QCOMPARE(saved.size(), 2 * ScriptGallery::Pictures);
        for (int n = 1; n <= ScriptGallery::Pictures; ++n)
            QCOMPARE(m_server.requestCount(m_gallery->fullPath(n)), 1);
        SearchDatabase &db = h.engine->database();
        QCOMPARE(SearchTables(db).running().recordCount(), 0);
        QVERIFY(db.failures().isEmpty());
        QCOMPARE(h.engine->counters().picturesFailed, 0);
    }

    // Thumbnails first: the 150 thumbnails with their full-size pictures as
    // link targets; ticked, the big-picture pass saves those.
    void thumbnailsThenBigPictures()
    {
        CrawlHarness h;
        h.settings.renderpages = Settings::RenderAutomatic;
        QVERIFY(h.run([&] { return h.engine->getThumbnails(start()); }, 120000));
        QStringList saved = h.savedAddresses();
        QCOMPARE(saved.size(), ScriptGallery::Pictures);
        QVERIFY(eachOnce(savedTimes(saved, m_server, *m_gallery, false)));

        SearchDatabase &db = h.engine->database();
        QVERIFY(db.setTicks([](const PictureRow &) { return std::optional<bool>(true); }));
        QVERIFY(h.run([&] { return h.engine->getBigPictures(h.engine->startAddress()); }, 120000));
        saved = h.savedAddresses();
        QCOMPARE(saved.size(), ScriptGallery::Pictures);
        QVERIFY(eachOnce(savedTimes(saved, m_server, *m_gallery, true)));
    }

    // The command line asked to render makes an application the web engine
    // runs in, without a display, and finds the same.
    void commandLine()
    {
        TestEnv env;
        const TestEnv::Result got = env.run(
            {QStringLiteral("get"), QStringLiteral("--render"), QStringLiteral("auto"), start()}, 180000);
        QVERIFY2(got.exitCode == 0, got.err.constData());
        const TestEnv::Result shown = env.run({QStringLiteral("show"), QStringLiteral("Gallery")});
        QCOMPARE(shown.exitCode, 0);
        int full = 0;
        for (const QByteArray &line : shown.out.split('\n'))
            full += line.contains("\tphoto-");
        QCOMPARE(full, ScriptGallery::Pictures);
    }

    // The program killed while the gallery page renders: its running row
    // stayed, so Continue fetches and renders the page again and the search
    // ends with every full-size picture, once.
    void killedDuringRender()
    {
        TestEnv env;
        QProcess get;
        get.setProcessEnvironment(env.environment());
        get.start(QStringLiteral(SNAPDREDGE_BINARY),
                  {QStringLiteral("get"), QStringLiteral("--render"), QStringLiteral("auto"), start()});
        QVERIFY(get.waitForStarted());
        // The page's script asked for its first batch: the render is under way.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount(m_gallery->batchPath(1)) > 0, 60000);
        get.kill();
        QVERIFY(get.waitForFinished());
        // Once by the engine, once by the renderer.
        QCOMPARE(m_server.requestCount(m_gallery->pagePath()), 2);

        const TestEnv::Result listed = env.run({QStringLiteral("list")});
        const QList<QByteArray> searches = listed.out.trimmed().split('\n');
        QCOMPARE(searches.size(), 1);
        const QString name = QString::fromUtf8(searches.first().split('\t').first());
        const TestEnv::Result continued = env.run({QStringLiteral("continue"), name}, 180000);
        QVERIFY2(continued.exitCode == 0, continued.err.constData());
        QCOMPARE(m_server.requestCount(m_gallery->pagePath()), 4);
        const TestEnv::Result shown = env.run({QStringLiteral("show"), name});
        QHash<QByteArray, int> full;
        for (const QByteArray &line : shown.out.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 1 && fields.at(1).startsWith("photo-"))
                ++full[fields.at(1)];
        }
        QCOMPARE(full.size(), ScriptGallery::Pictures);
        for (auto it = full.cbegin(); it != full.cend(); ++it)
            QVERIFY2(it.value() == 1, it.key().constData());
    }

    // A search that runs page scripts, stopped before its start page was
    // rendered, continued on the command line: `continue` has the plain
    // application, so it starts the program again in one that renders, and
    // the search finds what its start would have.
    void continuedOnTheCommandLine()
    {
        CrawlHarness h;
        h.settings.renderpages = Settings::RenderAutomatic;
        QVERIFY(h.engine->getAnyPicture(start()));
        h.engine->stop();
        QVERIFY(!h.engine->isRunning());
        QVERIFY(h.savedAddresses().isEmpty());
        const QString name = h.engine->searchName();
        h.engine.reset();
        h.search.reset();

        const TestEnv::Result continued = h.env.run({QStringLiteral("continue"), name}, 180000);
        QVERIFY2(continued.exitCode == 0, continued.err.constData());
        const TestEnv::Result shown = h.env.run({QStringLiteral("show"), name});
        int full = 0;
        for (const QByteArray &line : shown.out.split('\n'))
            full += line.contains("\tphoto-");
        QCOMPARE(full, ScriptGallery::Pictures);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the desktop program does before its application.
    prepareRenderEnvironment();
    QApplication app(argc, argv);
    TestRenderGallery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rendergallery.moc"
