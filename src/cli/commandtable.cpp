/*
 * Holds the command table as static arrays: each command with its runner, synopses, texts, options
 * and operand kind, and each option with its value kind and where its default comes from. The help
 * and manual page are written from these rows. `find` and `findOption` look rows up by exact name.
 * `nearestCommand` and `nearestOption` suggest a name for a typo, by prefix and then by edit
 * distance. `defaultText` words an option's range and default from a default-constructed Settings
 * and, for number options, the setting table's command-line range.
 */
#include "cli/commandtable.h"

#include "cli/commands.h"
#include "settings/settings.h"
#include "settings/settingtable.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

using S = Settings;
using V = OptionRow::Value;

// Which of two choices a first start makes, said beside the one it is.
template <auto Member, auto Value> QString defaultWhen(const Settings &s)
{
    // Yields "the default" only when the first-start value equals Value. For a bool member,
    // exactly one of a pair like --all-urls/--within-site carries it.
    return s.*Member == Value ? QStringLiteral("the default") : QString();
}

QString renderWord(const Settings &s)
{
    // The default branch covers the off setting and any value outside the two named ones.
    switch (s.renderpages) {
    case Settings::RenderAutomatic:
        return QStringLiteral("default auto");
    case Settings::RenderAlways:
        return QStringLiteral("default always");
    default:
        return QStringLiteral("default off");
    }
}

// The first synopsis is the one usage() lists; the command's own help and the manual page list
// both.
constexpr const char *GetSynopses[] = {"[OPTIONS] URL", "--thumbnails [OPTIONS] URL"};
// Rows appear in the help in this order. A row with a setting member gets its range and default
// through defaultText. A row with defaultOf gets its default from that function. A row with
// neither shows its meaning alone.
const OptionRow GetOptions[] = {
    {"--thumbnails", V::None, nullptr,
     "Take only thumbnails, the small pictures that link to bigger ones; tick some and `snapdredge big` "
     "fetches the big pictures behind them."},
    {"--depth", V::Number, "N", "How many links deep the search follows from the start page.", &S::max_level},
    {"--threads", V::Number, "N", "How many addresses are fetched at once.", &S::thread_num},
    {"--min-size", V::Number, "KB", "Pictures smaller than this many kilobytes are not saved.", &S::size},
    {"--max-size", V::Number, "KB", "Pictures larger than this many kilobytes are not saved.", &S::size1},
    {"--min-width", V::Number, "PX", "Pictures narrower than this many pixels are not saved.", &S::width},
    {"--min-height", V::Number, "PX", "Pictures lower than this many pixels are not saved.", &S::height},
    {"--subdir", V::Text, "NAME", "The folder under the pictures folder the pictures are saved in.", nullptr,
     [](const Settings &s) { return QStringLiteral("default ") + s.subdirectory; }},
    {"--original-names", V::None, nullptr, "Save each picture under the name its address gives it.", nullptr,
     defaultWhen<&S::save_mode, 0>},
    {"--stamped-names", V::None, nullptr,
     "Save each picture under its address's name with a time stamp before the ending, so that pictures of "
     "the same name never meet.",
     nullptr, defaultWhen<&S::save_mode, 1>},
    {"--all-urls", V::None, nullptr, "Follow links to other sites too.", nullptr,
     defaultWhen<&S::urllink, true>},
    {"--within-site", V::None, nullptr, "Follow only links inside the start page's site.", nullptr,
     defaultWhen<&S::urllink, false>},
    {"--timeout", V::Number, "S", "How many seconds to wait for a server that does not answer.", &S::timeout},
    {"--agent", V::Text, "TEXT", "The browser name sent to servers.", nullptr,
     [](const Settings &s) { return QStringLiteral("default \"%1\"").arg(s.agent); }},
    {"--no-jpg", V::None, nullptr, "Do not save JPEG pictures."},
    {"--no-gif", V::None, nullptr, "Do not save GIF pictures."},
    {"--url-include", V::Text, "TEXT", "Save only pictures whose address contains TEXT."},
    {"--substrings", V::Text, "TEXT",
     "Follow only the links of the part of the start page that leads up to the phrase TEXT."},
    {"--cookies", V::File, "FILE", "Send the cookies of this Netscape cookies.txt where they belong.",
     nullptr,
     [](const Settings &s) {
         // An empty cookie file setting reads as "default none" instead of an empty name.
         return s.cookiefile.isEmpty() ? QStringLiteral("default none")
                                       : QStringLiteral("default ") + s.cookiefile;
     }},
    {"--render", V::Word, "WORD",
     "Run a page's scripts and scroll it before reading it: off; auto, for pages with scripts that show "
     "fewer than 3 pictures; or always.",
     nullptr, renderWord, "off auto always"},
};

constexpr const char *NameSynopsis[] = {"NAME"};
constexpr const char *TickSynopses[] = {"NAME all|none|ROW..."};
constexpr const char *BigSynopses[] = {"NAME [--extended-depth N]"};
const OptionRow BigOptions[] = {
    {"--extended-depth", V::Number, "N",
     "How many links further to look behind a ticked thumbnail for its big picture.", &S::extendedlevel},
};
// One empty synopsis, not none: usage() reads synopses[0], so every command needs at least one
// entry. This one prints as "snapdredge list" and adds no operand line to the manual page.
constexpr const char *NoSynopsis[] = {""};
constexpr const char *ShowSynopses[] = {"NAME", "--failed NAME"};
const OptionRow ShowOptions[] = {
    {"--failed", V::None, nullptr, "List the addresses the search did not save, and why, instead."},
};
constexpr const char *DeleteSynopses[] = {"NAME [--keep-pictures]"};
const OptionRow DeleteOptions[] = {
    {"--keep-pictures", V::None, nullptr, "Leave the search's saved pictures where they are."},
};
constexpr const char *ScanSynopses[] = {"--url PAGE_URL [--level N] [--thumbnails] FILE"};
const OptionRow ScanOptions[] = {
    {"--url", V::Text, "PAGE_URL", "The address the page was fetched from (needed)."},
    {"--level", V::Number, "N", "The depth the page is scanned at, as a search would.", nullptr,
     [](const Settings &) { return QStringLiteral("default 1"); }},
    {"--thumbnails", V::None, nullptr, "Scan as a thumbnails search does."},
};

// This order is the order of usage and the manual page, and it breaks ties in nearestCommand. An
// empty options span ({}) makes ofCommand stop before the Options heading.
const CommandRow Commands[] = {
    {"get", cmdGet, GetSynopses, "get any picture from URL",
     "Starts a new search from URL and runs it to its end: every page it admits is scanned, every "
     "picture that passes the filters is saved. The search is named after the start page's title and "
     "stays in the history, where `continue`, `tick`, `big` and the desktop program find it. Options not "
     "given take the values the desktop program's Options dialog last stored; the defaults below are "
     "those of a first start. Ctrl-C stops the search so that `continue` can take it on.",
     GetOptions, Operand::Address},
    {"continue",
     cmdContinue,
     NameSynopsis,
     "resume a stopped search",
     "Runs a stopped or interrupted search on from where it was: what it had queued is fetched, what "
     "it saved stays.",
     {},
     Operand::SearchName},
    {"tick",
     cmdTick,
     TickSynopses,
     "tick thumbnails for `big`",
     "Ticks the thumbnails of a search: all, none, or the rows given, counted from 1 in saving order as "
     "`show` numbers them. Rows not given keep their ticks.",
     {},
     Operand::SearchName},
    {"big", cmdBig, BigSynopses, "the big pictures of ticked thumbnails",
     "Fetches the big pictures that the ticked thumbnails of a thumbnails search link to.", BigOptions,
     Operand::SearchName},
    {"list",
     cmdList,
     NoSynopsis,
     "the searches of the history",
     "Lists the searches of the history, one per line, tab-separated: name, mode (any, thumbnails, "
     "big), state (running, stopped, finished) and the counters pages queued:pictures "
     "queued->saved:failed.",
     {},
     Operand::None},
    {"show", cmdShow, ShowSynopses, "the picture rows of a search",
     "Prints the picture rows of a search, tab-separated: row, original name, web folder, saved name, "
     "disk folder, bytes, width, height, type, ticked.",
     ShowOptions, Operand::SearchName},
    {"delete", cmdDelete, DeleteSynopses, "delete a search",
     "Deletes a search: its entry in the history and its database, and its saved pictures unless "
     "--keep-pictures is given or the Options dialog keeps the pictures of deleted searches. A search "
     "that another process runs is not deleted.",
     DeleteOptions, Operand::SearchName},
    {"scan", cmdScan, ScanSynopses, "what the scanner finds on a saved page",
     "Shows what a search would take from one saved page, with the stored settings: each address it "
     "finds, then the title a search would be named after.",
     ScanOptions, Operand::File},
};

// Letters to change, add, drop or swap with the next to get from one word to
// the other (optimal string alignment).
int editDistance(const QString &a, const QString &b)
{
    // d[i][j] is the distance between the first i letters of a and the first j of b. The first
    // column and row count deleting or inserting every letter.
    QList<QList<int>> d(a.size() + 1, QList<int>(b.size() + 1));
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min(
                {d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1), d[i - 1][j] + 1, d[i][j - 1] + 1});
            // A swap of two adjacent letters costs one instead of two. For example, "--dpeth"
            // against "--depth" comes out at 1 through d[i-2][j-2] + 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The one candidate the mistyped word begins, or else the nearest: one slip
// in a short word, two in a long one; a word as far from everything is
// better left unexplained than matched to something unrelated.
QString nearest(const QString &mistyped, const QStringList &candidates)
{
    // The prefix is escaped, so the dashes and any other characters of the typo match literally.
    // "--dep" begins only "--depth" among get's options and is returned whatever its distance.
    // "--th" begins both "--thumbnails" and "--threads", so it falls through to the distance
    // search.
    const QStringList begun =
        candidates.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(mistyped)));
    if (begun.size() == 1)
        return begun.first();
    QString best;
    // The limit starts one above the slips allowed and only strictly smaller distances win. So a
    // word under 10 characters, dashes included, accepts one slip, and "--min-size" (10) or longer
    // accepts two. On a tie, the earlier candidate stays.
    int bestDistance = (mistyped.size() >= 10 ? 2 : 1) + 1;
    for (const QString &candidate : candidates) {
        const int distance = editDistance(mistyped, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // Empty when no candidate was near enough. An empty typo's regex "^" matches all, so it is
    // matched only when there is a single candidate.
    return best;
}

} // namespace

namespace CommandTable {

std::span<const CommandRow> commands()
{
    // The span views the static array, so it stays valid for the whole run.
    return Commands;
}

const CommandRow *find(const QString &name)
{
    for (const CommandRow &command : Commands) {
        // Case-sensitive exact match; nullptr when no command has that name.
        if (name == QLatin1StringView(command.name))
            return &command;
    }
    return nullptr;
}

const OptionRow *findOption(const CommandRow &command, const QString &option)
{
    // "--help" is no row, so it is not found here, though nearestOption offers it.
    for (const OptionRow &row : command.options) {
        if (option == QLatin1StringView(row.name))
            return &row;
    }
    return nullptr;
}

QString nearestOption(const CommandRow &command, const QString &mistyped)
{
    // --help is offered too, so a slip like "--hlep" suggests it for any command.
    QStringList names{QStringLiteral("--help")};
    for (const OptionRow &row : command.options)
        names << QLatin1StringView(row.name);
    return nearest(mistyped, names);
}

QString nearestCommand(const QString &mistyped)
{
    QStringList names;
    for (const CommandRow &command : Commands)
        names << QLatin1StringView(command.name);
    return nearest(mistyped, names);
}

QString defaultText(const OptionRow &option)
{
    // A default-constructed Settings holds first-start values, not the stored ones. So the help
    // shows the same defaults whatever the Options dialog last stored, as get's description says.
    const Settings firstStart;
    // Example: a row whose setting has command-line range 1 to 10 and first-start value 2 gives "1
    // to 10, default 2".
    if (option.number) {
        const SettingRow *row = SettingTable::find(option.number);
        return QStringLiteral("%1 to %2, default %3")
            .arg(row->commandLineMin)
            .arg(row->commandLineMax)
            .arg(firstStart.*option.number);
    }
    // With neither a setting nor defaultOf, the text is empty, and meaningWithDefault returns the
    // meaning unchanged.
    return option.defaultOf ? option.defaultOf(firstStart) : QString();
}

QString programSummary()
{
    // Used for the manual page's NAME line.
    return QStringLiteral("harvest the pictures of web sites");
}

QString programDescription()
{
    // The DESCRIPTION paragraph of the manual page, escaped there like every table text.
    return QStringLiteral(
        "Snapdredge walks a web site from the address of one page, admits or refuses every address by "
        "the user's filters, and saves the pictures it finds. Every search is kept in a small database "
        "of its own, so that it can be reopened, continued after a stop or a crash, narrowed by ticking "
        "thumbnails, and deleted. Without a command it starts the desktop program; with one it works "
        "without a display, on the same searches and settings.");
}

} // namespace CommandTable
