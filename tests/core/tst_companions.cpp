// What the program finds beside itself: the companion programs it starts (and
// how it tells a missing one from one that would not start), the help pages
// in the build tree and where `cmake --install` puts them, and the maker's
// addresses in the settings.

#include "platform/settingsstore.h"
#include "support/testenv.h"
#include "update/companions.h"
#include "update/helppages.h"
#include "update/updateaddresses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// A stand-in companion: records its arguments in a file beside it.
bool writeProgram(const QString &path, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/arguments\"\n");
    file.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    return file.setPermissions(p);
}

QString startedWith(const QString &folder)
{
    QFile file(folder + QStringLiteral("/arguments"));
    // The shell makes the file before it writes the line into it.
    for (int i = 0; i < 500 && file.size() == 0; ++i)
        QTest::qWait(10);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
}

} // namespace

class TestCompanions : public QObject
{
    Q_OBJECT

    TestEnv m_env;

private Q_SLOTS:
    void sightfinder()
    {
        QTemporaryDir dir;
        const QString program = dir.path() + QStringLiteral("/snapdredge/");
        const QString path = dir.path() + QStringLiteral("/sightfinder/lumicrawlsf");
        QCOMPARE(Companions::sightfinderPath(program), path);
        QCOMPARE(Companions::startSightfinder(program), Companions::Launch::Missing);
        // There, but not a program: it does not start, and says so.
        QVERIFY(writeProgram(path, false));
        QCOMPARE(Companions::startSightfinder(program), Companions::Launch::Failed);
        QVERIFY(writeProgram(path, true));
        QCOMPARE(Companions::startSightfinder(program), Companions::Launch::Started);
        QCOMPARE(startedWith(QFileInfo(path).absolutePath()), QStringLiteral("homepagea"));
        // In the root folder there is no folder beside the program's.
        QCOMPARE(Companions::sightfinderPath(QStringLiteral("/")), QString());
        QCOMPARE(Companions::startSightfinder(QStringLiteral("/")), Companions::Launch::NoPlace);
    }

    void newsreaper()
    {
        QCOMPARE(Companions::startNewsreaper(), Companions::Launch::Missing);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/newsreaper");
        {
            SettingsStore store(QStringLiteral("Newsreaper"));
            store.setValue(QStringLiteral("run_path"), path);
        }
        QCOMPARE(Companions::newsreaperPath(), path);
        QCOMPARE(Companions::startNewsreaper(), Companions::Launch::Missing);
        QVERIFY(writeProgram(path, true));
        QCOMPARE(Companions::startNewsreaper(), Companions::Launch::Started);
        QCOMPARE(startedWith(dir.path()), QStringLiteral("homepagea"));
    }

    void helpPages()
    {
        QTemporaryDir dir;
        const QString bin = dir.path() + QStringLiteral("/usr/bin/");
        // Neither there: beside the program, where a build puts them.
        QCOMPARE(helpFolderFor(bin), bin + QStringLiteral("help/"));
        // Installed: in the data folder beside bin/.
        const QString installed = dir.path() + QStringLiteral("/usr/share/snapdredge/help/");
        QVERIFY(writeFile(installed + QStringLiteral("index.html")));
        QCOMPARE(helpFolderFor(bin), installed);
        // A build tree's pages come first.
        QVERIFY(writeFile(bin + QStringLiteral("help/index.html")));
        QCOMPARE(helpFolderFor(bin), bin + QStringLiteral("help/"));
    }

    void addresses()
    {
        // The defaults lead to the reserved example domain only, and are
        // written for the user to find.
        const UpdateAddresses defaults = UpdateAddresses::load();
        for (const QString &address :
             {defaults.versionserver, defaults.homepage, defaults.newsreaperinstaller})
            QVERIFY2(QUrl(address).host().endsWith(u".example"), qPrintable(address));
        {
            SettingsStore store;
            QCOMPARE(store.value(QStringLiteral("homepage")), defaults.homepage);
            store.setValue(QStringLiteral("versionserver"), QStringLiteral("http://127.0.0.1:1/"));
        }
        QCOMPARE(UpdateAddresses::load().versionserver, QStringLiteral("http://127.0.0.1:1/"));
    }
};

QTEST_GUILESS_MAIN(TestCompanions)
#include "tst_companions.moc"
