#include "cli/cli.h"

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

// The folder of the running program, from the kernel: no Qt is running yet.
std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

// Beside the program in a build; under the library folder once installed.
int runDesktopModule(int argc, char **argv)
{
    const std::string folder = programFolder();
    const std::string candidates[] = {folder + "/libsnapdredge-desktop.so",
                                      folder + "/" SNAPDREDGE_INSTALLED_MODULE "/libsnapdredge-desktop.so"};
    std::string errors;
    for (const std::string &candidate : candidates) {
        void *module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            errors += std::string("\n  ") + ::dlerror();
            continue;
        }
        using Entry = int (*)(int, char **);
        if (auto entry = reinterpret_cast<Entry>(::dlsym(module, "snapdredgeDesktopMain")))
            return entry(argc, argv);
        errors += "\n  " + candidate + ": no desktop entry in it";
    }
    std::fprintf(stderr, "snapdredge: the desktop program cannot be loaded:%s\n", errors.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Picture bodies of tens of kilobytes to a few megabytes come and go by
    // the thousand: kept in the heap rather than mapped and returned to the
    // system each time, they cost no page faults.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    if (isCommandLine(argc, argv))
        return runCommandLine(argc, argv);
    return runDesktopModule(argc, argv);
}
