#include "app/desktop.h"
#include "cli/cli.h"

#include <malloc.h>

int main(int argc, char **argv)
{
    // Picture bodies of tens of kilobytes to a few megabytes come and go by
    // the thousand: kept in the heap rather than mapped and returned to the
    // system each time, they cost no page faults.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    if (isCommandLine(argc, argv))
        return runCommandLine(argc, argv);
    // The picture readers' complaints about colour profiles are no news to a
    // user who started the program from a terminal either.
    installImageMessageFilter();
    return runDesktop(argc, argv);
}
