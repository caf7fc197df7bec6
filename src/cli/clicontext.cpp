/*
 * Sets up what every subcommand needs and how it writes text. The folder chain is built before the
 * settings are read, since the search settings are loaded with the working folder it gives. The
 * print helpers write UTF-8 lines.
 */
#include "cli/clicontext.h"

#include "platform/settingsstore.h"
#include "store/searchhistory.h"

#include <cstdio>

bool loadCliContext(CliContext &context)
{
    if (const Result built = WorkingFolders::build(context.folders); !built) {
        printErr(built.message);
        return false;
    }
    SettingsStore store;
    context.settings.loadSearchSettings(store, context.folders.working);
    context.settings.loadWindowSettings(store);
    return true;
}

void printOut(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printErr(const QString &line)
{
    // Flushing standard output first keeps an error line after the lines printed before it when
    // both streams go to one terminal or file.
    std::fflush(stdout);
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void reportHistoryFailures(SearchHistory &history)
{
    QObject::connect(&history, &SearchHistory::saveFailed, &history, [](const QString &message) {
        printErr(QStringLiteral("The history of searches was kept as it was: ") + message);
    });
}
