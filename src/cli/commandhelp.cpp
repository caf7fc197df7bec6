/*
 * Builds the plain-text help from the command table: `usage` gives each command's main synopsis
 * and summary, and `ofCommand` gives one command's synopses, description and options. Both lay
 * their rows out through `twoColumns`, which wraps the right-hand text with `wrap` and aligns it
 * at a fixed column. `synopsis`, `optionWithValue` and `meaningWithDefault` supply the pieces of
 * each row, and the manual page reuses `meaningWithDefault`.
 */
#include "cli/commandhelp.h"

#include "cli/commandtable.h"

namespace {

// The right-hand text is wrapped to Width minus its start column: 40 characters for commands, 52
// for options.
constexpr int Width = 80;
// Where a command's summary or an option's meaning starts.
constexpr int Column = 40;
constexpr int OptionColumn = 28;

// `left`, then `text` from `column` on, wrapped; `left` gets a line of its
// own when it reaches into the column.
QString twoColumns(const QString &left, const QString &text, int column)
{
    const QStringList lines = CommandHelp::wrap(text, Width - column);
    QString out = left;
    const QString indent(column, u' ');
    // If the left part leaves no room for a space before the column, the text starts on the next
    // line, indented by the column. For example, the scan synopsis is far longer than 39
    // characters. Otherwise the left part is padded with spaces to exactly the column. With no
    // text lines, the left part stands alone, however long.
    if (out.size() + 1 > column && !lines.isEmpty())
        out += u'\n' + indent;
    else
        out = out.leftJustified(column);
    out += lines.join(u'\n' + indent);
    return out;
}

} // namespace

namespace CommandHelp {

QString synopsis(const CommandRow &command, const char *line)
{
    // trimmed drops the trailing space an empty synopsis leaves, so list's "" gives "snapdredge
    // list".
    return QStringLiteral("snapdredge %1 %2")
        .arg(QLatin1StringView(command.name), QLatin1StringView(line))
        .trimmed();
}

QStringList wrap(const QString &text, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A word longer than width still gets a line of its own and is never split. Runs of spaces
        // count as one, because empty parts are skipped.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString meaningWithDefault(const OptionRow &option)
{
    QString meaning = QLatin1StringView(option.meaning);
    const QString defaults = CommandTable::defaultText(option);
    if (defaults.isEmpty())
        return meaning;
    // Example: "How many addresses are fetched at once." with "1 to 10, default 2" becomes "How
    // many addresses are fetched at once (1 to 10, default 2)."
    if (meaning.endsWith(u'.'))
        meaning.chop(1);
    return meaning + QStringLiteral(" (%1).").arg(defaults);
}

QString optionWithValue(const OptionRow &option)
{
    QString text = QLatin1StringView(option.name);
    if (option.value == OptionRow::Value::Word)
        text += u' ' + QString::fromLatin1(option.words).replace(u' ', u'|');
    else if (option.value != OptionRow::Value::None)
        text += u' ' + QLatin1StringView(option.valueName);
    return text;
}

QString usage()
{
    QString text =
        QStringLiteral("Usage:\n") +
        twoColumns(QStringLiteral("  snapdredge"), QStringLiteral("start the desktop program"), Column);
    for (const CommandRow &command : CommandTable::commands()) {
        text += u'\n' + twoColumns(QStringLiteral("  ") + synopsis(command, command.synopses[0]),
                                   QLatin1StringView(command.summary), Column);
    }
    text += u'\n' + twoColumns(QStringLiteral("  snapdredge COMMAND --help"),
                               QStringLiteral("what a command does, and its options"), Column);
    text += u'\n' + twoColumns(QStringLiteral("  snapdredge --version"),
                               QStringLiteral("the program's version"), Column);
    return text;
}

QString ofCommand(const CommandRow &command)
{
    QString text = QStringLiteral("Usage:");
    for (const char *line : command.synopses)
        text += QStringLiteral("\n  ") + synopsis(command, line);
    text += QStringLiteral("\n\n") + wrap(QLatin1StringView(command.description), Width).join(u'\n');
    if (command.options.empty())
        return text;
    text += QStringLiteral("\n\nOptions:");
    for (const OptionRow &option : command.options) {
        text += u'\n' + twoColumns(QStringLiteral("  ") + optionWithValue(option), meaningWithDefault(option),
                                   OptionColumn);
    }
    return text;
}

} // namespace CommandHelp
