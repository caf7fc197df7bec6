/*
 * Holds the commands on one stored search: show, continue, big, tick and delete. Each opens the
 * search through StoredSearch, which loads the context and the history, finds the name, and
 * selects it in a CurrentSearch with a CrawlEngine bound to it. Continue and big run through
 * runStoredSearch, which may start the program again to render pages and then opens the search
 * anew. Show and tick work on the database alone, and delete removes the selected search.
 */
#include "cli/clicontext.h"
#include "cli/clihost.h"
#include "cli/clirun.h"
#include "cli/commands.h"
#include "crawl/crawlengine.h"
#include "settings/settingtable.h"
#include "store/currentsearch.h"
#include "store/searchhistory.h"

#include <QSet>
#include <functional>

namespace {

// Everything a command on one stored search needs: settings, history, engine.
struct StoredSearch
{
    // Members are destroyed in reverse order: the engine goes before the search it was made on,
    // and both go before the host and history they were given.
    CliContext context;
    SearchHistory history;
    CliHost host;
    std::unique_ptr<CurrentSearch> search;
    std::unique_ptr<CrawlEngine> engine;
    // The search's row in the history; -1 until open finds the name.
    int index = -1;

    // Prints the reason and gives the exit status when the search cannot be had.
    // `readOnly`: only looks at the search; the stored settings stay as they are
    // (opening a search otherwise makes its settings the current ones, as the history window does).
    // `needDatabase` off: a search whose file is gone can still be had (to delete it).
    int open(const QString &name, bool readOnly = false, bool needDatabase = true)
    {
        if (!loadCliContext(context))
            return ExitFailure;
        history.load(context.folders.search + QStringLiteral("his.dat"), context.settings.searchhisnum);
        reportHistoryFailures(history);
        search = std::make_unique<CurrentSearch>(context.settings, context.folders, history, host);
        search->settleInterruptedRuns();
        index = history.indexOf(name);
        if (index < 0) {
            printErr(QStringLiteral("There is no search named \"%1\" in the history.").arg(name));
            return ExitUsage;
        }
        // Set before select, which is the step that would make the search's settings the current
        // ones.
        search->setPersistSettings(!readOnly);
        engine = std::make_unique<CrawlEngine>(*search, host);
        engine->setProgressOnStatusBar(false);
        search->select(index);
        // Opening has said why it could not.
        if (needDatabase && !search->database().isOpen())
            return ExitFailure;
        return ExitDone;
    }
};

// Opens the search and runs it as `start` begins it. A search that runs page
// scripts, opened where they cannot run, is let go and run by the program
// started again where they can.
int runStoredSearch(const QString &name, const std::function<bool(StoredSearch &)> &start)
{
    {
        StoredSearch search;
        // Success is ExitDone, which this test reads as zero, so any other status ends the
        // command.
        if (const int status = search.open(name))
            return status;
        // When no restart is needed, the search runs here and the restart path below is never
        // reached.
        if (!needsRenderRestart(search.context.settings))
            return runSearchToEnd(*search.engine, search.host, [&]() { return start(search); });
    }
    // The first StoredSearch has already gone out of scope here. If exec fails, the search is
    // opened again and run by the plain application.
    restartToRender();
    StoredSearch search;
    if (const int status = search.open(name))
        return status;
    return runSearchToEnd(*search.engine, search.host, [&]() { return start(search); });
}

} // namespace

int cmdShow(const QStringList &args)
{
    // The form is `show [--failed] NAME`. The flag must come first, so `show --failed x` has two
    // arguments and `show x` one; the name is always the last.
    const bool failed = !args.isEmpty() && args.first() == u"--failed";
    if (args.size() != (failed ? 2 : 1))
        return usageError(QStringLiteral("show takes the name of a search"));
    StoredSearch search;
    // Opened read-only: looking at a search does not make its settings the current ones.
    if (const int status = search.open(args.last(), true))
        return status;
    if (failed) {
        const QList<QPair<QString, QString>> failures = search.search->database().failures();
        for (const auto &f : failures)
            printOut(f.first + u'\t' + f.second);
        return ExitDone;
    }
    // Rows are numbered from 1 as forEachPicture gives them; tick numbers rows by the same running
    // count as setTicks visits them.
    int n = 0;
    search.search->database().forEachPicture([&n](const PictureRow &r) {
        printOut(QStringList{QString::number(++n), r.OriginalName, r.WebDirectory, r.PictureName,
                             r.DiskDirectory, QString::number(r.Size), QString::number(r.Width),
                             QString::number(r.Height), QString::number(r.Type), QString::number(r.Checked)}
                     .join(u'\t'));
    });
    return ExitDone;
}

int cmdContinue(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("continue takes the name of a search"));
    return runStoredSearch(args.first(), [](StoredSearch &search) { return search.engine->continueRun(); });
}

int cmdBig(const QStringList &args)
{
    // -1 keeps the stored extendedlevel. The option is accepted only as the second and third
    // arguments, after the name.
    int depth = -1;
    if (args.size() == 3 && args.at(1) == u"--extended-depth") {
        const SettingRow *row = SettingTable::find(&Settings::extendedlevel);
        bool ok = false;
        depth = args.at(2).toInt(&ok);
        if (!ok || depth < row->commandLineMin || depth > row->commandLineMax)
            return usageError(QStringLiteral("--extended-depth needs a number from %1 to %2")
                                  .arg(row->commandLineMin)
                                  .arg(row->commandLineMax));
    } else if (args.size() != 1) {
        return usageError(QStringLiteral("big takes the name of a search and optionally --extended-depth N"));
    }
    return runStoredSearch(args.first(), [depth](StoredSearch &search) {
        // Set inside the start function, so it also holds for the search that is opened again
        // after a restart that failed.
        if (depth >= 0)
            search.context.settings.extendedlevel = depth;
        // The big-pictures run starts from the address the search began at.
        return search.engine->getBigPictures(search.engine->startAddress());
    });
}

int cmdTick(const QStringList &args)
{
    if (args.size() < 2)
        return usageError(QStringLiteral("tick takes the name of a search and all, none or row numbers"));
    QSet<int> rowsToTick;
    const QString what = args.at(1);
    // All and none count only when alone, so `tick s all 3` is read as row numbers and fails on
    // `all`.
    const bool all = what == u"all" && args.size() == 2;
    const bool none = what == u"none" && args.size() == 2;
    if (!all && !none) {
        for (const QString &a : args.mid(1)) {
            bool ok = false;
            const int row = a.toInt(&ok);
            if (!ok || row < 1)
                return usageError(QStringLiteral("not a row number: %1").arg(a));
            rowsToTick.insert(row);
        }
    }
    StoredSearch search;
    if (const int status = search.open(args.first(), true))
        return status;
    int n = 0;
    // Each picture comes in turn with n as its 1-based row. All gives true, none gives false, a
    // listed row gives true, and other rows give nullopt to keep their tick. For example, `tick s
    // 2 5` on 4 pictures ticks row 2 and only then reports that there is no row 5.
    search.search->database().setTicks([&](const PictureRow &) -> std::optional<bool> {
        ++n;
        if (all || none || rowsToTick.contains(n))
            return all || rowsToTick.contains(n);
        return std::nullopt;
    });
    for (int row : std::as_const(rowsToTick)) {
        if (row > n) {
            printErr(QStringLiteral("The search \"%1\" has %2 pictures; there is no row %3.")
                         .arg(args.first())
                         .arg(n)
                         .arg(row));
            return ExitUsage;
        }
    }
    return ExitDone;
}

int cmdDelete(const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && args.at(1) != u"--keep-pictures"))
        return usageError(QStringLiteral("delete takes the name of a search and optionally --keep-pictures"));
    StoredSearch search;
    // Opened not read-only and without needing the database, so a search whose file is gone still
    // reaches deleteSelected.
    if (const int status = search.open(args.first(), false, false))
        return status;
    // --keep-pictures turns off isdeletepic in the loaded settings before the delete.
    if (args.size() == 2)
        search.context.settings.isdeletepic = false;
    // It says why it would not (another program runs the search).
    return search.search->deleteSelected(false) ? ExitDone : ExitUsage;
}
