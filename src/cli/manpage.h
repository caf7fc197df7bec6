#pragma once

#include <QString>

// The manual page snapdredge(1), in roff, written at build time from the
// same command table as the command line's help.
namespace ManPage {

QString text();

} // namespace ManPage
