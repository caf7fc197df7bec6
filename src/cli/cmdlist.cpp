/*
 * Prints one tab-separated line per search in the repaired history: name, mode, state and
 * counters. The counters are read from the search's own database file. A search whose file is
 * missing or does not open prints the counters of a default SearchInformation. A search marked
 * running that no process holds is listed as stopped.
 */
#include "cli/clicontext.h"
#include "cli/commands.h"
#include "store/historyfile.h"
#include "store/historyrepair.h"
#include "store/searchdatabase.h"
#include "store/searchhistory.h"
#include "store/searchinformation.h"
#include "store/searchlock.h"

#include <QFile>

namespace {

// Any mode number other than 1 or 2 reads as any.
QString modeName(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("thumbnails");
    case 2:
        return QStringLiteral("big");
    default:
        return QStringLiteral("any");
    }
}

// Any state other than running or finished is printed as stopped.
QString stateName(int state)
{
    switch (state) {
    case StateRunning:
        return QStringLiteral("running");
    case StateFinished:
        return QStringLiteral("finished");
    default:
        return QStringLiteral("stopped");
    }
}

} // namespace

int cmdList(const QStringList &args)
{
    if (!args.isEmpty())
        return usageError(QStringLiteral("list takes no arguments"));
    CliContext context;
    if (!loadCliContext(context))
        return ExitFailure;
    SearchHistory history;
    history.load(context.folders.search + QStringLiteral("his.dat"), context.settings.searchhisnum);
    reportHistoryFailures(history);
    repairHistory(history, context.folders.search);
    for (const HistoryEntry &e : history.entries()) {
        SearchInformation info;
        const QString path = context.folders.search + e.name + QStringLiteral(".dat");
        if (QFile::exists(path)) {
            SearchDatabase db;
            if (db.open(path))
                info = SearchInformation::fromText(db.readSearchInformation());
        }
        // For 3 pages pending, 12 pictures pending, 40 saved and 2 failed, this gives 3:12->40:2,
        // the layout of the progress line's counters.
        const QString counters = QStringLiteral("%1:%2->%3:%4")
                                     .arg(info.pagesPending)
                                     .arg(info.picturesPending)
                                     .arg(info.picturesSaved)
                                     .arg(info.picturesFailed);
        int state = stateOfIcon(e.icon);
        // A run that no process holds was cut short.
        if (state == StateRunning && !SearchLock::isRunElsewhere(context.folders.search, e.name))
            state = StateStopped;
        printOut(e.name + u'\t' + modeName(modeOfIcon(e.icon)) + u'\t' + stateName(state) + u'\t' + counters);
    }
    return ExitDone;
}
