/*
 * Gives one test its own XDG data, config and cache folders inside a temporary folder, and derives
 * from them the program's working folder, search folder and settings file. The constructor saves
 * the current three variables and points them into the temporary folder, and the destructor writes
 * the saved values back. run() starts the built binary with the same three variables through
 * environment(), so a child process and the test itself see the same folders.
 */
#include "testenv.h"

#include <QDir>
#include <QStandardPaths>

TestEnv::TestEnv()
{
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldCache = qgetenv("XDG_CACHE_HOME");
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    // Only data and config exist beforehand; the cache variable is set below to a folder not yet
    // created.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    // Left for whoever writes there first to make, as on a new account.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome()));
}

TestEnv::~TestEnv()
{
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_CACHE_HOME", m_oldCache);
}

QString TestEnv::dataHome() const
{
    return m_dir.path() + QStringLiteral("/data");
}

QString TestEnv::configHome() const
{
    return m_dir.path() + QStringLiteral("/config");
}

QString TestEnv::cacheHome() const
{
    return m_dir.path() + QStringLiteral("/cache");
}

QString TestEnv::workingFolder() const
{
    return dataHome() + QStringLiteral("/Brelmark/Snapdredge");
}

QString TestEnv::searchFolder() const
{
    return workingFolder() + QStringLiteral("/mysearch/");
}

QString TestEnv::settingsFile() const
{
    return configHome() + QStringLiteral("/Brelmark/Snapdredge.ini");
}

QProcessEnvironment TestEnv::environment() const
{
    // Starts from the whole current environment so that variables such as PATH reach the child,
    // then overrides only the three XDG variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome());
    return env;
}

TestEnv::Result TestEnv::run(const QStringList &args, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(SNAPDREDGE_BINARY), args);
    Result r;
    // If the binary cannot start, the default Result comes back: exitCode -1 with empty output.
    if (!process.waitForStarted())
        return r;
    // Closing stdin makes a child that reads it see end of input at once instead of blocking until
    // the timeout.
    process.closeWriteChannel();
    // On timeout the child is killed and then reaped; a killed process does not end with
    // NormalExit, so exitCode below reports -1 while out and err still hold what it wrote.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}
