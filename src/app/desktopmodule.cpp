// The desktop program's entry, loaded by the executable when it starts
// without a command.
#include "app/desktop.h"
#include "cli/cli.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int snapdredgeDesktopMain(int argc, char **argv)
{
    // The picture readers' complaints about colour profiles are no news to a
    // user who started the program from a terminal either.
    installImageMessageFilter();
    return runDesktop(argc, argv);
}
