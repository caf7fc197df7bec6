/*
 * Writes a bash completion script from the program's command table. script fills the Frame
 * template with every command name, every option name that takes a value, and one case per command
 * from commandCase. For each command, the case completes an option's value from $prev, offers the
 * options and --help after a dash, and otherwise completes operands by the command's operand kind.
 * The frame's loop skips the word after any option that takes a value, so the count of operands,
 * which decides where search names are offered, is not thrown off by option values.
 */
#include "cli/bashcompletion.h"

#include "cli/commandtable.h"

namespace {

// The options of a command that take a value, by what completes it.
QString valueCases(const CommandRow &command)
{
    QString cases;
    QStringList none;
    // File options complete file names and Word options complete their own word list. Any other
    // value kind stops completion, and options with no value add no case here.
    for (const OptionRow &option : command.options) {
        const QString name = QLatin1StringView(option.name);
        switch (option.value) {
        case OptionRow::Value::None:
            break;
        case OptionRow::Value::File:
            // An option named -o with a File value gives the line "-o) _snapdredge_files; return
            // ;;".
            cases += QStringLiteral("        %1) _snapdredge_files; return ;;\n").arg(name);
            break;
        case OptionRow::Value::Word:
            cases += QStringLiteral("        %1) _snapdredge_words '%2'; return ;;\n")
                         .arg(name, QLatin1StringView(option.words));
            break;
        default:
            none << name;
        }
    }
    // Numbers and free text: nothing to offer, and no option either.
    if (!none.isEmpty())
        cases += QStringLiteral("        %1) return ;;\n").arg(none.join(u'|'));
    return cases;
}

QString operandCompletion(Operand operand)
{
    switch (operand) {
    case Operand::SearchName:
        // Search names are offered only for the first operand, while files are offered for every
        // operand.
        return QStringLiteral("        ((operands == 0)) && _snapdredge_searches\n");
    case Operand::File:
        return QStringLiteral("        _snapdredge_files\n");
    default:
        // Any other operand kind adds nothing, so nothing is offered once the options are past.
        return {};
    }
}

QString commandCase(const CommandRow &command)
{
    QStringList options{QStringLiteral("--help")};
    for (const OptionRow &option : command.options)
        options << QLatin1StringView(option.name);
    QString text = QStringLiteral("    %1)\n").arg(QLatin1StringView(command.name));
    // The $prev switch is left out entirely when no option of the command takes a value.
    if (const QString cases = valueCases(command); !cases.isEmpty())
        text += QStringLiteral("        case $prev in\n") + cases + QStringLiteral("        esac\n");
    // Value options have already returned above, so the word after, say, a file option is never
    // offered options.
    text += QStringLiteral("        if [[ $cur == -* ]]; then _snapdredge_words '%1'; return; fi\n")
                .arg(options.join(u' '));
    text += operandCompletion(command.operand);
    return text + QStringLiteral("        ;;\n");
}

// The helpers and the frame around the cases; %1 the command names, %2 the
// options that take a value (operands are counted past them), %3 the cases.
constexpr char Frame[] =
    R"bash(# bash completion for snapdredge(1)                               -*- shell-script -*-
# Written by the build from the program's own command table.

_snapdredge_words()
{
    local IFS=$' \t\n'
    COMPREPLY=($(compgen -W "$1" -- "$cur"))
}

_snapdredge_files()
{
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}

# The names of the searches in the history, quoted for the command line.
_snapdredge_searches()
{
    local name names=()
    while IFS=$'\t' read -r name _; do
        [[ $name == "$cur"* ]] && names+=("$(printf '%q' "$name")")
    done < <("${COMP_WORDS[0]}" list 2>/dev/null)
    COMPREPLY=("${names[@]}")
}

_snapdredge()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        _snapdredge_words '%1 --help --version'
        return
    fi
    local i operands=0
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        %2) ((i++)) ;;
        -*) ;;
        *) ((operands++)) ;;
        esac
    done
    case ${COMP_WORDS[1]} in
%3    esac
} &&
    complete -F _snapdredge snapdredge
)bash";

} // namespace

namespace BashCompletion {

QString script()
{
    QStringList names;
    QStringList withValue;
    QString cases;
    for (const CommandRow &command : CommandTable::commands()) {
        names << QLatin1StringView(command.name);
        for (const OptionRow &option : command.options) {
            // Each value-taking option is collected once across all commands. The skip pattern is
            // shared, so one command's value option is also skipped in every other command's
            // operand count.
            if (option.value != OptionRow::Value::None && !withValue.contains(QLatin1StringView(option.name)))
                withValue << QLatin1StringView(option.name);
        }
        cases += commandCase(command);
    }
    // %3 starts a line in Frame, so each case's own four-space indent lines up. The three markers
    // are filled in a single pass, so a % inside a name is not expanded again.
    return QString::fromLatin1(Frame).arg(names.join(u' '), withValue.join(u'|'), cases);
}

} // namespace BashCompletion
