#pragma once

#include <QString>

struct CommandRow;
struct OptionRow;

// The command line's help, written from the command table for a terminal
// of 80 columns.
namespace CommandHelp {

// Every command in one line each: `snapdredge --help`.
QString usage();
// A command's synopses, description and options with their defaults:
// `snapdredge NAME --help`.
QString ofCommand(const CommandRow &command);
// "snapdredge NAME " and one of the command's synopses.
QString synopsis(const CommandRow &command, const char *line);
// "--depth N", "--render off|auto|always", "--no-jpg".
QString optionWithValue(const OptionRow &option);
// The option's meaning with its range and default, as a sentence.
QString meaningWithDefault(const OptionRow &option);
// The words of `text` in lines of at most `width` characters.
QStringList wrap(const QString &text, int width);

} // namespace CommandHelp
