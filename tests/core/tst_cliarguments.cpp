/*
 * Checks how the built program decides between its command line and its desktop start. It calls
 * isCommandLine directly and also runs the program in a child process where no Qt platform plugin
 * can load, so a desktop start ends in Qt's abort while a command-line run ends with an ordinary
 * exit. Each data row gives which way the arguments go, the expected exit status and how standard
 * output begins, and every failing run must write exactly two lines to standard error. Further
 * tests check the nearest-name hint for mistyped options and commands, that generated help shows
 * every option with its setting's range and default within 80 columns, and that the image message
 * filter drops image-reader warnings only.
 */
#include "cli/cli.h"
#include "cli/commandhelp.h"
#include "cli/commandtable.h"
#include "settings/settings.h"
#include "settings/settingtable.h"
#include "support/testenv.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QTest>

#include <sys/resource.h>

#include <vector>

namespace {

// Result of one child run: crashed is set when the process ended abnormally, and exitCode then
// stays -1; exitCode is also -1, with both outputs empty, when the program did not start or was
// killed after the time limit.
struct Outcome
{
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built program where no Qt platform plugin can load: a desktop
// start then ends at once in Qt's own abort, which tells it apart from any
// exit of the command line.
Outcome runWithoutDisplay(const TestEnv &env, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment environment = env.environment();
    // A platform name that no plugin carries makes a desktop start fail at once instead of opening
    // a window, while a command-line run is expected to finish without any plugin.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nowhere"));
    process.setProcessEnvironment(environment);
    // No core file for the expected abort.
    process.setChildProcessModifier([]() {
        const rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    process.start(QStringLiteral(SNAPDREDGE_BINARY), args);
    Outcome o;
    if (!process.waitForStarted())
        return o;
    // With standard input closed, anything the program reads from it sees end of file at once
    // instead of waiting out the time limit.
    process.closeWriteChannel();
    // A run that is still going after 30000 ms is killed and reported like a failed start, with
    // crashed false and exitCode -1, so the row then fails on its later checks.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return o;
    }
    o.crashed = process.exitStatus() == QProcess::CrashExit;
    // QProcess gives no meaningful exit code after a crash, so -1 is kept in that case.
    o.exitCode = o.crashed ? -1 : process.exitCode();
    // Both channels are read only after the process has finished, so they hold everything it
    // wrote.
    o.out = process.readAllStandardOutput();
    o.err = process.readAllStandardError();
    return o;
}

// Messages that reach recordMessage while it is installed; only imageReaderMessagesAreDropped
// fills it, and it is compared in order.
QList<QString> g_passedOn;

// Takes the place of the test library's handler so that messages passed on are collected instead
// of printed; the message type and context are ignored.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_passedOn << message;
}

} // namespace

class TestCliArguments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // commandLine false: the desktop program starts (status unused).
    // out: what standard output starts with; empty means nothing on it.
    void firstArgument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        // The usage prefix stops after the program name and its padding, so the rest of that line
        // is not pinned by these rows.
        const QByteArray usage = "Usage:\n  snapdredge  ";
        // SNAPDREDGE_VERSION is joined to the literals by the preprocessor, so the expected line
        // is the name, a space, the version and a newline.
        const QByteArray version = "snapdredge " SNAPDREDGE_VERSION "\n";

        // No arguments, or Qt's own options with or without their value, leave the start to the
        // desktop program; after -reverse the program starts on the desktop even though a command
        // word follows.
        QTest::newRow("nothing") << QStringList{} << false << 0 << QByteArray();
        QTest::newRow("-platform") << QStringList{"-platform", "nowhere"} << false << 0 << QByteArray();
        QTest::newRow("--platform") << QStringList{"--platform", "nowhere"} << false << 0 << QByteArray();
        QTest::newRow("-style") << QStringList{"-style", "fusion"} << false << 0 << QByteArray();
        QTest::newRow("-style=") << QStringList{"-style=fusion"} << false << 0 << QByteArray();
        QTest::newRow("-qwindowgeometry")
            << QStringList{"-qwindowgeometry", "640x480"} << false << 0 << QByteArray();
        QTest::newRow("-display") << QStringList{"-display", ":99"} << false << 0 << QByteArray();
        QTest::newRow("-geometry") << QStringList{"-geometry", "640x480"} << false << 0 << QByteArray();
        QTest::newRow("-reverse then a command")
            << QStringList{"-reverse", "list"} << false << 0 << QByteArray();

        // Help and version requests are command-line runs that exit 0, and -h is honoured after
        // the URL of get as well as straight after the command.
        QTest::newRow("--help") << QStringList{"--help"} << true << 0 << usage;
        QTest::newRow("-h") << QStringList{"-h"} << true << 0 << usage;
        QTest::newRow("help") << QStringList{"help"} << true << 0 << usage;
        QTest::newRow("--version") << QStringList{"--version"} << true << 0 << version;
        QTest::newRow("get --help") << QStringList{"get", "--help"} << true << 0
                                    << QByteArray("Usage:\n  snapdredge get [OPTIONS] URL");
        QTest::newRow("get URL -h") << QStringList{"get", "http://127.0.0.1:9/", "-h"} << true << 0
                                    << QByteArray("Usage:\n  snapdredge get [OPTIONS] URL");
        QTest::newRow("delete -h") << QStringList{"delete", "-h"} << true << 0
                                   << QByteArray("Usage:\n  snapdredge delete NAME");

        // Unknown options, a lone dash, a name close to a Qt option and an unknown command all
        // exit 2 with nothing on standard output; an unknown option before a command word still
        // counts as command line.
        QTest::newRow("--bogus") << QStringList{"--bogus"} << true << 2 << QByteArray();
        QTest::newRow("-x") << QStringList{"-x"} << true << 2 << QByteArray();
        QTest::newRow("lone dash") << QStringList{"-"} << true << 2 << QByteArray();
        QTest::newRow("near a Qt option") << QStringList{"--styles"} << true << 2 << QByteArray();
        QTest::newRow("unknown option then a command")
            << QStringList{"--bogus", "list"} << true << 2 << QByteArray();
        // Numbers the command line takes are held to the setting's range
        // for scripts, which is wider than the Options dialog's for some.
        QTest::newRow("get --timeout 0")
            << QStringList{"get", "--timeout", "0", "http://127.0.0.1:9/"} << true << 2 << QByteArray();
        QTest::newRow("get --max-size too large")
            << QStringList{"get", "--max-size", "1000001", "http://127.0.0.1:9/"} << true << 2
            << QByteArray();
        QTest::newRow("get --threads 9")
            << QStringList{"get", "--threads", "9", "http://127.0.0.1:9/"} << true << 2 << QByteArray();
        QTest::newRow("get --depth text")
            << QStringList{"get", "--depth", "two", "http://127.0.0.1:9/"} << true << 2 << QByteArray();
        QTest::newRow("get --render sometimes")
            << QStringList{"get", "--render", "sometimes", "http://127.0.0.1:9/"} << true << 2
            << QByteArray();
        // A trailing --render has no value to take, which is an error, not a fallback to the
        // default.
        QTest::newRow("get --render without a value")
            << QStringList{"get", "http://127.0.0.1:9/", "--render"} << true << 2 << QByteArray();
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << true << 2 << QByteArray();
    }
    void firstArgument()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, commandLine);
        QFETCH(int, status);
        QFETCH(QByteArray, out);

        // Builds argv as main would receive it: the program name first, UTF-8 bytes, then a null
        // pointer. bytes owns the storage and must outlive the call that reads argv.
        std::vector<QByteArray> bytes{QByteArray("snapdredge")};
        for (const QString &a : args)
            bytes.push_back(a.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        // The in-process decision is checked first; the same arguments are then run in the built
        // program, so the two must agree.
        QCOMPARE(isCommandLine(int(bytes.size()), argv.data()), commandLine);

        TestEnv env;
        const Outcome o = runWithoutDisplay(env, args);
        if (!commandLine) {
            // A desktop start must end in a crash whose standard error mentions the platform
            // plugin; any other outcome fails the row and shows that error output.
            QVERIFY2(o.crashed && o.err.contains("platform plugin"), o.err.constData());
            return;
        }
        QVERIFY2(!o.crashed, o.err.constData());
        QCOMPARE(o.exitCode, status);
        // An empty out in a row means standard output must be exactly empty, not just that it
        // begins with nothing.
        if (out.isEmpty())
            QCOMPARE(o.out, QByteArray());
        else
            QVERIFY2(o.out.startsWith(out), o.out.constData());
        if (status == 0) {
            QCOMPARE(o.err, QByteArray());
        } else {
            // One line of what is wrong, one of where the help is.
            const QList<QByteArray> lines = o.err.split('\n');
            // Two lines that each end in a newline split into three parts, the last one empty; an
            // extra line or a missing final newline changes the count.
            QCOMPARE(lines.size(), 3);
            QVERIFY2(lines[0].startsWith("snapdredge: "), o.err.constData());
            // An argument that starts with a dash gives no command word. For example, args
            // {"frobnicate"} give the word "frobnicate", but find fails for it, so the hint falls
            // back to the general help.
            const QByteArray command = args.first().startsWith('-') ? QByteArray() : args.first().toUtf8();
            // For a known command the hint names it, as in "Try 'snapdredge get --help'."; for
            // {"--bogus", "list"} find is given --bogus, so the general help is named.
            const QByteArray help = CommandTable::find(args.first()) ? "snapdredge " + command + " --help"
                                                                     : QByteArray("snapdredge --help");
            QCOMPARE(lines[1], "Try '" + help + "'.");
            QCOMPARE(lines[2], QByteArray());
        }
    }

    // A mistyped option or command names the one meant; one too far from any
    // names none.
    void mistypedNamesTheNearest_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("firstLine");
        // The hint is looked up among the options of the command given: --dpeth leads to --depth,
        // --keep to --keep-pictures, and --hepl to --help. The rows with -x, --colour and --min
        // expect no hint.
        QTest::newRow("get --dpeth") << QStringList{"get", "--dpeth", "2", "http://127.0.0.1:9/"}
                                     << QByteArray(
                                            "snapdredge: unknown option --dpeth (did you mean --depth?)");
        QTest::newRow("get --thumbnail") << QStringList{"get", "--thumbnail", "http://127.0.0.1:9/"}
                                         << QByteArray("snapdredge: unknown option --thumbnail (did you mean "
                                                       "--thumbnails?)");
        QTest::newRow("get -x") << QStringList{"get", "-x", "http://127.0.0.1:9/"}
                                << QByteArray("snapdredge: unknown option -x");
        QTest::newRow("get --colour") << QStringList{"get", "--colour", "http://127.0.0.1:9/"}
                                      << QByteArray("snapdredge: unknown option --colour");
        QTest::newRow("scan --levle")
            << QStringList{"scan", "--levle", "2", "page.htm"}
            << QByteArray("snapdredge: unknown option --levle (did you mean --level?)");
        QTest::newRow("show --faild")
            << QStringList{"show", "--faild", "Gallery"}
            << QByteArray("snapdredge: unknown option --faild (did you mean --failed?)");
        QTest::newRow("continue --bogus")
            << QStringList{"continue", "--bogus"} << QByteArray("snapdredge: unknown option --bogus");
        QTest::newRow("delete --keep") << QStringList{"delete", "Gallery", "--keep"}
                                       << QByteArray("snapdredge: unknown option --keep (did you mean "
                                                     "--keep-pictures?)");
        QTest::newRow("get --min") << QStringList{"get", "--min", "http://127.0.0.1:9/"}
                                   << QByteArray("snapdredge: unknown option --min");
        QTest::newRow("get --hepl") << QStringList{"get", "--hepl", "http://127.0.0.1:9/"}
                                    << QByteArray("snapdredge: unknown option --hepl (did you mean --help?)");
        QTest::newRow("contnue") << QStringList{"contnue", "Gallery"}
                                 << QByteArray(
                                        "snapdredge: unknown command \"contnue\" (did you mean continue?)");
        QTest::newRow("frobnicate") << QStringList{"frobnicate"}
                                    << QByteArray("snapdredge: unknown command \"frobnicate\"");
    }
    void mistypedNamesTheNearest()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, firstLine);
        TestEnv env;
        const Outcome o = runWithoutDisplay(env, args);
        // Only the first line of standard error is compared here; the line pointing to the help is
        // checked in firstArgument.
        QCOMPARE(o.exitCode, 2);
        QCOMPARE(o.err.split('\n').first(), firstLine);
        QVERIFY(o.out.isEmpty());
    }

    // The help of a command lists every option of its table row, and the
    // default and range of a number option are the setting's own.
    void helpShowsEveryOptionWithItsDefault()
    {
        // A default-constructed Settings supplies the values that the help must print as defaults.
        const Settings firstStart;
        for (const CommandRow &command : CommandTable::commands()) {
            const QString help = CommandHelp::ofCommand(command);
            for (const OptionRow &option : command.options) {
                // Each option must start its own line, indented by two spaces, with the same
                // option-and-value text that CommandHelp builds; if it is missing, the option's
                // name is shown.
                QVERIFY2(help.contains(QStringLiteral("\n  ") + CommandHelp::optionWithValue(option)),
                         option.name);
                // Only options tied to a numeric setting through option.number have a range to
                // check.
                if (!option.number)
                    continue;
                // option.number points to a member of Settings: it selects the setting's row, and
                // firstStart.*option.number reads that member's default.
                const SettingRow *row = SettingTable::find(option.number);
                // The range comes from the row's command-line bounds. For example, a row with
                // bounds 1 and 8 and a default of 4 must appear as "1 to 8, default 4".
                const QString range = QStringLiteral("%1 to %2, default %3")
                                          .arg(row->commandLineMin)
                                          .arg(row->commandLineMax)
                                          .arg(firstStart.*option.number);
                // simplified() turns line breaks and indentation into single spaces, so the phrase
                // may wrap across lines in the help.
                QVERIFY2(help.simplified().contains(range), option.name);
            }
        }
        // A word option offers its words, a first start's choice among them.
        const QString get = CommandHelp::ofCommand(*CommandTable::find(QStringLiteral("get")));
        QVERIFY(get.contains(QStringLiteral("--render off|auto|always")));
        // The option's description ends with the last word and, in parentheses, the default a
        // first start has.
        QVERIFY(get.simplified().contains(QStringLiteral("or always (default off).")));
        QVERIFY(get.simplified().contains(QStringLiteral("(default %1).").arg(firstStart.subdirectory)));
        // Every line fits a terminal of 80 columns.
        for (const QString &line : (CommandHelp::usage() + u'\n' + get).split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }

    // The test library's handler is saved and restored afterwards, so only the messages logged in
    // between are recorded.
    void imageReaderMessagesAreDropped()
    {
        const QtMessageHandler testlib = qInstallMessageHandler(recordMessage);
        installImageMessageFilter();
        const QLoggingCategory jpeg("qt.gui.imageio.jpeg");
        const QLoggingCategory imageio("qt.gui.imageio");
        const QLoggingCategory network("qt.network.ssl");
        // Warnings in the image-reader categories, and libpng warnings logged without a category,
        // are expected to vanish. A warning from another Qt category and a critical message that
        // mentions libpng without the warning prefix must come through, in order.
        qCWarning(jpeg, "Not a JPEG file: starts with 0x47 0x49");
        qCWarning(imageio, "libpng warning: iCCP: known incorrect sRGB profile");
        qWarning("libpng warning: iCCP: known incorrect sRGB profile");
        qWarning("a warning of our own");
        qCWarning(network, "a warning of another part of Qt");
        qCritical("libpng is mentioned, not quoted");
        qInstallMessageHandler(testlib);
        QCOMPARE(g_passedOn, (QList<QString>{"a warning of our own", "a warning of another part of Qt",
                                             "libpng is mentioned, not quoted"}));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so the test process itself needs no
// platform plugin.
QTEST_GUILESS_MAIN(TestCliArguments)
#include "tst_cliarguments.moc"
