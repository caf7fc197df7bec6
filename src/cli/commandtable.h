#pragma once

#include <QString>
#include <QStringList>
#include <span>

class Settings;

// One option of a command. Its help, the manual page and the shell's
// completion are all written from this row, and `get` reads which options
// take a value from it. Where the option sets a setting, its default is the
// setting's first-start value and its range the one the setting table gives
// the command line: neither is written here a second time.
struct OptionRow
{
    enum class Value {
        None,
        Number,
        Text,
        File,
        // One of the words in `words`.
        Word,
    };

    const char *name = nullptr;
    Value value = Value::None;
    // What the value is called in the help ("N", "KB", "NAME").
    const char *valueName = nullptr;
    const char *meaning = nullptr;
    // The setting it sets, for its default and range.
    int Settings::*number = nullptr;
    // A default no number setting holds, worded from a first-start Settings.
    QString (*defaultOf)(const Settings &firstStart) = nullptr;
    const char *words = nullptr;
};

// A command's operands, for the completion.
enum class Operand { None, Address, SearchName, File };

struct CommandRow
{
    const char *name = nullptr;
    int (*run)(const QStringList &args) = nullptr;
    // Its usage lines after "snapdredge NAME", the first being the main one.
    std::span<const char *const> synopses;
    // What it does, in one line of the program's usage.
    const char *summary = nullptr;
    // What it does, in full, for its own help and the manual page.
    const char *description = nullptr;
    std::span<const OptionRow> options;
    Operand operand = Operand::None;
};

namespace CommandTable {

std::span<const CommandRow> commands();
const CommandRow *find(const QString &name);
const OptionRow *findOption(const CommandRow &command, const QString &option);
// The command's option a mistyped one begins, or the nearest (one letter
// off, two in a long name); empty when none is that near.
QString nearestOption(const CommandRow &command, const QString &mistyped);
QString nearestCommand(const QString &mistyped);

// "N (1 to 10, default 2)" and the like: the value's range and its default
// as a first start has them; empty when there is nothing to say.
QString defaultText(const OptionRow &option);

// What the program is, for the usage and the manual page.
QString programSummary();
QString programDescription();

} // namespace CommandTable
