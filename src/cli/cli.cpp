#include "cli/cli.h"

#include "cli/clicontext.h"
#include "cli/commandhelp.h"
#include "cli/commands.h"
#include "cli/commandtable.h"
#include "crawl/rendermodule.h"
#include "update/programversion.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The command this run of the program was given, for the hint of a usage error.
const CommandRow *g_command = nullptr;

bool asksForHelp(const QString &arg)
{
    return arg == u"--help" || arg == u"-h";
}

// Options that QGuiApplication, QApplication and the X11 platform read
// themselves. Qt takes them with one dash or two, and some as -name=value.
bool isQtOption(const char *arg)
{
    static const QByteArrayList names =
        QByteArray("platform platformpluginpath platformtheme plugin qwindowgeometry qwindowtitle "
                   "qwindowicon reverse session style stylesheet widgetcount qmljsdebugger testability "
                   "display geometry title icon name visual nograb dograb")
            .split(' ');
    const QByteArrayView option(arg);
    if (!option.startsWith('-'))
        return false;
    const QByteArrayView name = option.sliced(option.startsWith("--") ? 2 : 1);
    const qsizetype equals = name.indexOf('=');
    return names.contains(equals < 0 ? name : name.first(equals));
}

// The program started again by restartToRender.
const char RenderRestart[] = "SNAPDREDGE_RENDER_RESTART";
bool g_restartedToRender = false;
std::vector<char *> g_arguments;

// `get` with --render auto or always, or a stored search that runs page
// scripts started again: the commands whose application must be a
// QApplication, made before anything else. Every other command keeps the
// plain application and never loads the web engine. A bad value is left to
// `get` to refuse.
bool wantsRendering(int argc, char **argv)
{
    if (qEnvironmentVariable(RenderRestart) == u"1") {
        qunsetenv(RenderRestart);
        g_restartedToRender = true;
        return true;
    }
    if (argc < 2 || std::strcmp(argv[1], "get") != 0)
        return false;
    // The last one counts, as in `get` itself.
    int render = Settings::RenderOff;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--render") == 0)
            render = renderPagesOf(QString::fromLocal8Bit(argv[i + 1]));
    }
    return render > Settings::RenderOff;
}

// The first argument that looks like an option the command does not have.
// Only where no option takes a text, which could itself start with a dash:
// `get` and `scan` look at their own.
QString unknownOptionOf(const CommandRow &command, const QStringList &args)
{
    for (const OptionRow &option : command.options) {
        if (option.value != OptionRow::Value::None && option.value != OptionRow::Value::Number)
            return {};
    }
    for (const QString &arg : args) {
        if (arg.startsWith(u"--") && !CommandTable::findOption(command, arg))
            return arg;
    }
    return {};
}

QtMessageHandler g_passOn = nullptr;

// Pictures from the web are often slightly wrong (a colour profile libpng
// distrusts, an error page served as a JPEG). The crawl judges each body
// itself and counts the failures; the readers' own complaints would only bury
// its progress lines.
void dropImageReaderNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "");
    // Older Qt versions passed libpng's warnings on as uncategorised warnings.
    const bool imageReader = category.startsWith(QLatin1String("qt.gui.imageio")) ||
                             message.startsWith(QLatin1String("libpng warning"));
    if (imageReader && type != QtFatalMsg)
        return;
    if (g_passOn)
        g_passOn(type, context, message);
}

} // namespace

int usageError(const QString &message)
{
    const QString help = g_command
                             ? QStringLiteral("snapdredge %1 --help").arg(QLatin1StringView(g_command->name))
                             : QStringLiteral("snapdredge --help");
    printErr(QStringLiteral("snapdredge: %1\nTry '%2'.").arg(message, help));
    return ExitUsage;
}

int unknownOption(const QString &option)
{
    const QString near = g_command ? CommandTable::nearestOption(*g_command, option) : QString();
    return usageError(near.isEmpty()
                          ? QStringLiteral("unknown option %1").arg(option)
                          : QStringLiteral("unknown option %1 (did you mean %2?)").arg(option, near));
}

void installImageMessageFilter()
{
    QtMessageHandler previous = qInstallMessageHandler(dropImageReaderNoise);
    if (previous != dropImageReaderNoise)
        g_passOn = previous;
}

bool isCommandLine(int argc, char **argv)
{
    // Without arguments, or with Qt's own options first, the desktop program
    // starts; anything else is for the command line, which refuses what it
    // does not know instead of opening a window.
    return argc >= 2 && !isQtOption(argv[1]);
}

bool needsRenderRestart(const Settings &settings)
{
    if (settings.renderpages == Settings::RenderOff || g_restartedToRender || g_arguments.empty())
        return false;
    return !QCoreApplication::instance()->inherits("QApplication");
}

void restartToRender()
{
    std::fflush(stdout);
    std::fflush(stderr);
    qputenv(RenderRestart, "1");
    ::execv("/proc/self/exe", g_arguments.data());
    const int error = errno;
    qunsetenv(RenderRestart);
    printErr(QStringLiteral("snapdredge: pages cannot be rendered, the program could not start again: ") +
             QString::fromLocal8Bit(std::strerror(error)));
}

int runCommandLine(int argc, char **argv)
{
    // As started, for restartToRender: the application may take some away.
    g_arguments.assign(argv, argv + argc);
    g_arguments.push_back(nullptr);
    // Qt's own event dispatcher turns its loop with less work per turn than
    // the GLib one, and a command line has no desktop to share a loop with.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Where the renderer cannot be loaded, the plain application runs the
    // command, and the search says why its pages are not rendered.
    std::unique_ptr<QCoreApplication> app;
    if (wantsRendering(argc, argv))
        app = RenderModule::makeApplication(argc, argv);
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Snapdredge"));
    QCoreApplication::setOrganizationName(QStringLiteral("Brelmark"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SNAPDREDGE_VERSION));
    installImageMessageFilter();

    QStringList args = QCoreApplication::arguments().mid(1);
    const QString name = args.takeFirst();
    if (name == u"help" || asksForHelp(name)) {
        printOut(CommandHelp::usage());
        return ExitDone;
    }
    if (name == u"--version") {
        printOut(ownVersionString());
        return ExitDone;
    }
    if (name.startsWith(u'-'))
        return usageError(QStringLiteral("unknown option %1").arg(name));
    g_command = CommandTable::find(name);
    if (!g_command) {
        const QString near = CommandTable::nearestCommand(name);
        return usageError(near.isEmpty()
                              ? QStringLiteral("unknown command \"%1\"").arg(name)
                              : QStringLiteral("unknown command \"%1\" (did you mean %2?)").arg(name, near));
    }
    if (std::any_of(args.cbegin(), args.cend(), asksForHelp)) {
        printOut(CommandHelp::ofCommand(*g_command));
        return ExitDone;
    }
    if (const QString unknown = unknownOptionOf(*g_command, args); !unknown.isEmpty())
        return unknownOption(unknown);
    return g_command->run(args);
}
