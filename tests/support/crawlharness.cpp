/*
 * Sets up a crawl engine for tests over freshly built working folders, the stored search and
 * window settings and the saved search history, then runs a crawl until its finished signal or a
 * time limit. The search is built from settings, folders and history before the engine that wraps
 * it. Results are read back as sorted picture addresses or as one column of a table.
 */
#include "crawlharness.h"
#include "searchtables.h"

#include "platform/settingsstore.h"

#include <QSignalSpy>
#include <QTest>

CrawlHarness::CrawlHarness()
{
    QString error;
    WorkingFolders::build(folders, &error);
    SettingsStore store;
    settings.loadSearchSettings(store, folders.working);
    settings.loadWindowSettings(store);
    history.load(folders.search + QStringLiteral("his.dat"), settings.searchhisnum);
    search = std::make_unique<CurrentSearch>(settings, folders, history, host);
    engine = std::make_unique<CrawlEngine>(*search, host);
}

bool CrawlHarness::run(const std::function<bool()> &start, int timeoutMs)
{
    // The spy exists before start() runs, so a finished signal sent while start() is still running
    // is caught and no wait is needed.
    QSignalSpy finished(engine.get(), &CrawlEngine::finished);
    if (!start())
        return false;
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return false;
    return !engine->isRunning();
}

QStringList CrawlHarness::savedAddresses()
{
    QStringList out;
    for (const PictureRow &row : picturesOf(engine->database()))
        out << row.WebDirectory + row.OriginalName;
    out.sort();
    return out;
}

QStringList CrawlHarness::column(TinyTable &table, const QString &field)
{
    QStringList out;
    for (bool ok = table.first(); ok; ok = table.next())
        out << table.fieldText(field);
    return out;
}
