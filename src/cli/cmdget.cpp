/*
 * Runs `get`, a new search from one address. Flag options are set directly, options that take a
 * value go through applyOption, and the one bare word is the address. Then the search history, a
 * CurrentSearch that does not persist its settings, the address history and a CrawlEngine are set
 * up. runSearchToEnd starts either a thumbnails run or an any-picture run.
 */
#include "cli/clicontext.h"
#include "cli/clihost.h"
#include "cli/clirun.h"
#include "cli/commands.h"
#include "cli/commandtable.h"
#include "crawl/crawlengine.h"
#include "settings/settingtable.h"

#include "sites/addresshistory.h"
#include "store/currentsearch.h"
#include "store/searchhistory.h"
#include <QFileInfo>

namespace {

// The options of `get` that set a number, and the setting each one sets: its
// range is the one the setting table gives the command line.
struct NumberOption
{
    const char *option;
    // A pointer to the Settings field, so one loop serves every number option, and
    // SettingTable::find looks up its row by the same pointer.
    int Settings::*member;
};
constexpr NumberOption NumberOptions[] = {
    {"--depth", &Settings::max_level}, {"--threads", &Settings::thread_num},
    {"--min-size", &Settings::size},   {"--max-size", &Settings::size1},
    {"--min-width", &Settings::width}, {"--min-height", &Settings::height},
    {"--timeout", &Settings::timeout},
};

// Applies one option of `get` to the settings of this search; false on bad usage.
bool applyOption(Settings &s, const QString &option, const QString &value, QString *error)
{
    // Number options are matched first. For example, `--depth 3` finds the row of max_level,
    // checks 3 against its command-line range and sets max_level to 3. A value such as `3x` fails
    // toInt and gives the message with the range.
    for (const NumberOption &number : NumberOptions) {
        if (option != QLatin1StringView(number.option))
            continue;
        const SettingRow *row = SettingTable::find(number.member);
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < row->commandLineMin || n > row->commandLineMax) {
            *error = QStringLiteral("%1 needs a number from %2 to %3")
                         .arg(option)
                         .arg(row->commandLineMin)
                         .arg(row->commandLineMax);
            return false;
        }
        s.*number.member = n;
        return true;
    }
    if (option == u"--subdir")
        s.subdirectory = value;
    else if (option == u"--agent")
        s.agent = value;
    else if (option == u"--render") {
        const int render = renderPagesOf(value);
        if (render < 0) {
            *error = QStringLiteral("--render needs off, auto or always");
            return false;
        }
        s.renderpages = render;
    } else if (option == u"--cookies")
        s.cookiefile = QFileInfo(value).absoluteFilePath();
    else if (option == u"--substrings") {
        // The one given substring stands as the whole list. Its text form starts with a space, and
        // an empty value turns substrings off.
        s.substrListbox = QStringList{value};
        s.substringsText = u' ' + value;
        s.substringsFlag = !value.isEmpty();
    } else {
        *error = QStringLiteral("unknown option %1").arg(option);
        return false;
    }
    return true;
}

} // namespace

// Maps the words of --render to Settings values. Any other word gives -1, which applyOption
// refuses.
int renderPagesOf(const QString &word)
{
    if (word == u"off")
        return Settings::RenderOff;
    if (word == u"auto")
        return Settings::RenderAutomatic;
    if (word == u"always")
        return Settings::RenderAlways;
    return -1;
}

int cmdGet(const QStringList &args)
{
    CliContext context;
    if (!loadCliContext(context))
        return ExitFailure;
    Settings &s = context.settings;
    bool thumbnails = false;
    QString url;
    QString urlInclude;
    const CommandRow &command = *CommandTable::find(QStringLiteral("get"));
    // The flags are tested before the table lookup is used. A trailing --url-include, with no word
    // after it, falls through to the later branches, which refuse it.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const OptionRow *option = CommandTable::findOption(command, a);
        if (a == u"--thumbnails")
            thumbnails = true;
        else if (a == u"--original-names")
            s.save_mode = 0;
        else if (a == u"--stamped-names")
            s.save_mode = 1;
        else if (a == u"--all-urls")
            s.urllink = true;
        else if (a == u"--within-site")
            s.urllink = false;
        else if (a == u"--no-jpg")
            s.jpg = false;
        else if (a == u"--no-gif")
            s.gif = false;
        else if (a == u"--url-include" && i + 1 < args.size())
            urlInclude = args.at(++i);
        else if (option && option->value != OptionRow::Value::None) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("%1 needs a value").arg(a));
            QString error;
            if (!applyOption(s, a, args.at(++i), &error))
                return usageError(error);
        } else if (a.startsWith(u'-') && a.size() > 1) {
            return unknownOption(a);
        } else if (url.isEmpty()) {
            url = a;
        } else {
            return usageError(QStringLiteral("get takes one address"));
        }
    }
    if (url.isEmpty())
        return usageError(QStringLiteral("get needs an address"));

    SearchHistory history;
    history.load(context.folders.search + QStringLiteral("his.dat"), s.searchhisnum);
    CliHost host;
    reportHistoryFailures(history);
    CurrentSearch search(s, context.folders, history, host);
    // The options above change the settings of this run only; they are not made the stored ones.
    search.setPersistSettings(false);
    search.settleInterruptedRuns();
    // The desktop's address box lists what the command line started from too.
    AddressHistory addresses;
    addresses.load(context.folders.sites + AddressHistory::fileName(), s.urlhisnum);
    CrawlEngine engine(search, host);
    engine.setAddressHistory(&addresses);
    engine.setProgressOnStatusBar(false);
    // The --url-include text is kept for the next start only, which the function passed below
    // makes.
    engine.setUrlIncludeForNextStart(urlInclude);
    // The exit status comes from runSearchToEnd: ExitUsage when the start is refused, ExitStopped
    // after Ctrl-C, otherwise ExitDone or ExitFailure by the outcome.
    return runSearchToEnd(
        engine, host, [&]() { return thumbnails ? engine.getThumbnails(url) : engine.getAnyPicture(url); });
}
