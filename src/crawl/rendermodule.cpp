#include "crawl/rendermodule.h"

#include "crawl/pagerendering.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace {

const char ModuleFile[] = "libsnapdredge-render.so";

struct Loaded
{
    bool tried = false;
    Result result;
    QCoreApplication *(*makeApplication)(int *, char **) = nullptr;
    PageRendering *(*makeRenderer)() = nullptr;
};

Loaded &loaded()
{
    static Loaded module;
    return module;
}

// Read from the kernel: makeApplication runs before any Qt application
// could say where the program is.
QString programFolder()
{
    return QFileInfo(QFile::decodeName(QByteArrayLiteral("/proc/self/exe"))).canonicalPath();
}

QStringList candidates()
{
    // A module named on purpose is the only one tried.
    const QString named = qEnvironmentVariable("SNAPDREDGE_RENDER_MODULE");
    if (!named.isEmpty())
        return {named};
    QStringList files;
    const QString folder = programFolder();
    const QString file = QString::fromLatin1(ModuleFile);
    files << folder + u'/' + file << folder + QStringLiteral("/" SNAPDREDGE_INSTALLED_MODULE "/") + file;
    return files;
}

} // namespace

namespace RenderModule {

Result load()
{
    Loaded &module = loaded();
    if (module.tried)
        return module.result;
    module.tried = true;
    QStringList problems;
    for (const QString &file : candidates()) {
        if (!QFileInfo::exists(file)) {
            problems << file + QStringLiteral(": not there");
            continue;
        }
        void *handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // The file is there; what it needs is not (a library of the web
            // engine, most likely): that is the answer, not the next file.
            module.result = Result::failure(QStringLiteral("The page renderer cannot be loaded: %1")
                                                .arg(QString::fromLocal8Bit(::dlerror())));
            return module.result;
        }
        module.makeApplication = reinterpret_cast<QCoreApplication *(*)(int *, char **)>(
            ::dlsym(handle, "snapdredgeRenderApplication"));
        module.makeRenderer =
            reinterpret_cast<PageRendering *(*)()>(::dlsym(handle, "snapdredgeCreatePageRenderer"));
        if (!module.makeApplication || !module.makeRenderer) {
            module.result = Result::failure(
                QStringLiteral("The page renderer cannot be loaded: %1 is not the program's renderer")
                    .arg(file));
            return module.result;
        }
        module.result = Result::success(file);
        return module.result;
    }
    module.result = Result::failure(
        QStringLiteral("The page renderer is not installed (%1).").arg(problems.join(QStringLiteral("; "))));
    return module.result;
}

std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    if (!load())
        return nullptr;
    return std::unique_ptr<QCoreApplication>(loaded().makeApplication(&argc, argv));
}

Result available()
{
    if (const Result module = load(); !module)
        return module;
    // The core sees no QApplication; its class name is enough.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication"))
        return Result::failure(QStringLiteral("Pages can be rendered only in the desktop program, or on the "
                                              "command line by get --render auto or always."));
    return Result::success();
}

std::unique_ptr<PageRendering> makeRenderer()
{
    if (!available())
        return nullptr;
    return std::unique_ptr<PageRendering>(loaded().makeRenderer());
}

} // namespace RenderModule
