/*
 * Writes the roff source of the manual page from the command table: NAME, SYNOPSIS, DESCRIPTION,
 * COMMANDS, FILES, EXIT STATUS, EXAMPLES and SEE ALSO, joined in that order by `text`. Every text
 * taken from the table goes through `roff`, which escapes it. Section headings and the terms given
 * to `entry` already carry roff requests and are written as they are.
 */
#include "cli/manpage.h"

#include "cli/commandhelp.h"
#include "cli/commandtable.h"

#include <QRegularExpression>

namespace {

// Text as roff shows it literally: backslashes escaped, the dashes of an
// option (not a word's hyphen) as minus signs, a line never starting with a
// control character, `words` in bold.
QString roff(QString text)
{
    // Backslashes are escaped first, so the \- and \fB escapes added below are not escaped a
    // second time.
    text.replace(u'\\', QStringLiteral("\\e"));
    QString dashed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A dash counts as an option's when it starts the text, follows a character that is no
        // letter or digit, or follows another dash. "--keep-pictures" becomes "\-\-keep-pictures",
        // while its inner hyphen and the one in "Ctrl-C" stay hyphens.
        const bool optionDash =
            text[i] == u'-' && (i == 0 || !text[i - 1].isLetterOrNumber() || text[i - 1] == u'-');
        dashed += optionDash ? QStringLiteral("\\-") : QString(text[i]);
    }
    text = dashed;
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    text.replace(quoted, QStringLiteral("\\fB\\1\\fR"));
    // A leading dot or apostrophe would make roff read the line as a request; the zero-width \& in
    // front keeps it text.
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

QString paragraph(const QString &text)
{
    return roff(text) + u'\n';
}

QString synopses()
{
    QString out = QStringLiteral(".SH SYNOPSIS\n.B snapdredge\n");
    for (const CommandRow &command : CommandTable::commands()) {
        for (const char *line : command.synopses) {
            out += QStringLiteral(".br\n.B snapdredge %1\n").arg(QLatin1StringView(command.name));
            // An empty synopsis, as list's, adds only the bold command line.
            if (*line)
                out += paragraph(QLatin1StringView(line));
        }
    }
    // The two forms no table row holds: help with an optional command, and the version.
    out += QStringLiteral(".br\n.B snapdredge\n.RI [ COMMAND ] \" \\-\\-help\"\n");
    out += QStringLiteral(".br\n.B snapdredge \\-\\-version\n");
    return out;
}

QString commands()
{
    QString out = QStringLiteral(".SH COMMANDS\n");
    for (const CommandRow &command : CommandTable::commands()) {
        // Synopses are set unfilled (.nf), one per line, and .fi turns filling back on for the
        // description.
        out += QStringLiteral(".SS %1\n.nf\n").arg(QLatin1StringView(command.name));
        for (const char *line : command.synopses)
            out += QStringLiteral("\\fBsnapdredge %1\\fR %2\n")
                       .arg(QLatin1StringView(command.name), roff(QLatin1StringView(line)));
        out += QStringLiteral(".fi\n.PP\n") + paragraph(QLatin1StringView(command.description));
        for (const OptionRow &option : command.options) {
            // The .TP tag is built as optionWithValue builds it, but with the name in bold and the
            // value name or '|'-joined words in italics. The meaning with its default becomes the
            // indented paragraph.
            QString head = QStringLiteral("\\fB%1\\fR").arg(roff(QLatin1StringView(option.name)));
            if (option.value == OptionRow::Value::Word)
                head +=
                    QStringLiteral(" \\fI%1\\fR").arg(QString::fromLatin1(option.words).replace(u' ', u'|'));
            else if (option.value != OptionRow::Value::None)
                head += QStringLiteral(" \\fI%1\\fR").arg(QLatin1StringView(option.valueName));
            out +=
                QStringLiteral(".TP\n") + head + u'\n' + paragraph(CommandHelp::meaningWithDefault(option));
        }
    }
    return out;
}

QString entry(const QString &term, const QString &text)
{
    // The term goes out raw and must already be roff, as the .I and .B terms here are; only the
    // text is escaped.
    return QStringLiteral(".TP\n") + term + u'\n' + paragraph(text);
}

QString files()
{
    return QStringLiteral(".SH FILES\n") +
           entry(
               QStringLiteral(".I $XDG_DATA_HOME/Brelmark/Snapdredge/"),
               QStringLiteral("The working folder (XDG_DATA_HOME is ~/.local/share when unset). Its folder "
                              "mysearch holds the history of searches, his.dat, and one database per search; "
                              "Pictures holds the saved pictures, under the folder "
                              "that --subdir names; sites holds the addresses typed; Favorites the "
                              "favourites.")) +
           entry(QStringLiteral(".I $XDG_CONFIG_HOME/Brelmark/Snapdredge.ini"),
                 QStringLiteral("The settings, shared with the desktop program's Options dialog "
                                "(XDG_CONFIG_HOME is ~/.config when unset).")) +
           entry(
               QStringLiteral(".I $XDG_CACHE_HOME/thumbnails/"),
               QStringLiteral("Thumbnails the desktop program shares with file managers, as the freedesktop "
                              "thumbnail standard keeps them.")) +
           entry(QStringLiteral(".I /usr/share/snapdredge/help/"),
                 QStringLiteral("The help pages the desktop program's Help menu opens."));
}

QString exitStatus()
{
    // These match CliStatus: ExitDone 0, ExitFailure 1, ExitUsage 2, ExitStopped 130.
    return QStringLiteral(".SH \"EXIT STATUS\"\n") + entry(QStringLiteral(".B 0"), QStringLiteral("Done.")) +
           entry(QStringLiteral(".B 1"),
                 QStringLiteral("A failure: the start page could not be fetched, the disk is full, a file "
                                "could not be read or written.")) +
           entry(QStringLiteral(".B 2"), QStringLiteral("Bad usage, or input the program refuses.")) +
           entry(QStringLiteral(".B 130"),
                 QStringLiteral("Stopped by Ctrl-C; `snapdredge continue` takes the "
                                "search on."));
}

QString examples()
{
    // .nf keeps each command on its own line and .RS/.RE indent the block, while the options'
    // dashes still pass through roff.
    return QStringLiteral(".SH EXAMPLES\n") +
           paragraph(QStringLiteral("Thumbnails first, then the big pictures behind three of them:")) +
           QStringLiteral(".PP\n.nf\n.RS\n") +
           paragraph(QStringLiteral("snapdredge get --thumbnails --subdir cats https://example.org/gallery/\n"
                                    "snapdredge list\n"
                                    "snapdredge tick Gallery 1 4 7\n"
                                    "snapdredge big Gallery")) +
           QStringLiteral(".RE\n.fi\n");
}

} // namespace

namespace ManPage {

QString text()
{
    // The version comes from the SNAPDREDGE_VERSION macro, which the build must define for this to
    // compile. The NAME line takes the form "snapdredge \- summary".
    return QStringLiteral(".TH SNAPDREDGE 1 \"\" \"Snapdredge %1\" \"User Commands\"\n")
               .arg(QStringLiteral(SNAPDREDGE_VERSION)) +
           QStringLiteral(".SH NAME\nsnapdredge \\- %1\n").arg(roff(CommandTable::programSummary())) +
           synopses() + QStringLiteral(".SH DESCRIPTION\n") + paragraph(CommandTable::programDescription()) +
           commands() + files() + exitStatus() + examples() +
           QStringLiteral(".SH \"SEE ALSO\"\n.BR wget2 (1),\n.BR curl (1)\n");
}

} // namespace ManPage
