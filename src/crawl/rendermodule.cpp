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
    // A module that could not be loaded is the first reason, even where the
    // application could not have rendered: `get --render` asked for it.
    if (const Loaded &module = loaded(); module.tried && !module.result)
        return module.result;
    // The core sees no QApplication; its class name is enough. Asked first,
    // so that a plain command line does not load the web engine to learn it.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication"))
        return Result::failure(QStringLiteral("Pages can be rendered only in the desktop program, or on the "
                                              "command line by get --render auto or always."));
    // The web engine needs shared OpenGL contexts from the application's
    // start; without them it crashes at its first page.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        return Result::failure(QStringLiteral("The application was made before the web engine's environment "
                                              "(prepareRenderEnvironment)."));
    return load();
}

std::unique_ptr<PageRendering> makeRenderer()
{
    if (!available())
        return nullptr;
    return std::unique_ptr<PageRendering>(loaded().makeRenderer());
}

} // namespace RenderModule
