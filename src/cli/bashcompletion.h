#pragma once

#include <QString>

// The bash completion of `snapdredge`, written at build time from the command
// table: commands, each command's options and their words, files where a file
// is asked for, and the names of searches from `snapdredge list`.
namespace BashCompletion {

QString script();

} // namespace BashCompletion
