// Where pages can and cannot be rendered: the render module found, missing
// or not one, and an application the web engine cannot run in. What the
// program does about it: a command line asked to render every page is
// refused with the reason, and one asked to render makes its application on
// the offscreen platform whatever display there is.

#include "crawl/pagerendering.h"
#include "crawl/rendermodule.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

class TestRenderModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // This process has the plain application, as every command line that
    // did not ask to render: it cannot render, and the module, which loads,
    // does not change that.
    void plainApplicationCannotRender()
    {
        qputenv("SNAPDREDGE_RENDER_MODULE", SNAPDREDGE_RENDER_MODULE_FILE);
        const Result before = RenderModule::available();
        QVERIFY(!before);
        QVERIFY2(before.message.contains(u"--render"), qPrintable(before.message));
        const Result loaded = RenderModule::load();
        QVERIFY2(loaded, qPrintable(loaded.message));
        QCOMPARE(loaded.value, QStringLiteral(SNAPDREDGE_RENDER_MODULE_FILE));
        const Result available = RenderModule::available();
        QVERIFY(!available);
        QVERIFY2(available.message.contains(u"--render"), qPrintable(available.message));
        QVERIFY(!RenderModule::makeRenderer());
    }

    // `get --render always` to an address nobody answers: refused (2) for
    // want of a renderer, with the reason, or, with one, the fetch fails (1).
    void commandLine_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/libsnapdredge-render.so") << QString() << 2
                                 << QStringLiteral("The page renderer is not installed");
        QTest::newRow("not a module") << QStringLiteral(SNAPDREDGE_TEST_DATA "/scan_modern.html") << QString()
                                      << 2 << QStringLiteral("The page renderer cannot be loaded");
        QTest::newRow("there") << QStringLiteral(SNAPDREDGE_RENDER_MODULE_FILE) << QString() << 1
                               << QStringLiteral("The start page could not be fetched");
        // No platform of that name: the command line renders offscreen anyway.
        QTest::newRow("there, a display it cannot use")
            << QStringLiteral(SNAPDREDGE_RENDER_MODULE_FILE) << QStringLiteral("nowhere") << 1
            << QStringLiteral("The start page could not be fetched");
    }
    void commandLine()
    {
        QFETCH(QString, module);
        QFETCH(QString, platform);
        QFETCH(int, status);
        QFETCH(QString, said);
        TestEnv env;
        QProcess process;
        QProcessEnvironment environment = env.environment();
        environment.insert(QStringLiteral("SNAPDREDGE_RENDER_MODULE"), module);
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(SNAPDREDGE_BINARY),
                      {QStringLiteral("get"), QStringLiteral("--render"), QStringLiteral("always"),
                       QStringLiteral("http://127.0.0.1:9/")});
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == status, qPrintable(err));
        QVERIFY2(err.contains(said), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestRenderModule)
#include "tst_rendermodule.moc"
