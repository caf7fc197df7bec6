// The small files the program replaces whole (the history of searches, the
// address history) and the mending of a history that a killed program left
// disagreeing with the search files.

#include "platform/tinydatabase.h"
#include "sites/addresshistory.h"
#include "store/historyfile.h"
#include "store/historyrepair.h"
#include "store/searchdatabase.h"
#include "store/searchhistory.h"
#include "store/searchinformation.h"
#include "store/searchlock.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// While it lives, no file may grow past `bytes`: a write beyond fails as it
// does on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

bool writeSearch(const QString &path, const QString &recordName, bool withPicture)
{
    SearchDatabase db;
    if (!db.create(path))
        return false;
    if (!recordName.isNull()) {
        SearchInformation info;
        info.startAddress = QStringLiteral("http://s.test/");
        info.name = recordName;
        if (!db.writeSearchInformation(info.toText()))
            return false;
    }
    if (withPicture) {
        PictureRow row;
        row.OriginalName = QStringLiteral("a.jpg");
        row.PictureName = QStringLiteral("a.jpg");
        row.DiskDirectory = QStringLiteral("/nowhere/");
        return db.appendPicture(row, QStringLiteral("x"));
    }
    return true;
}

QStringList names(const SearchHistory &history)
{
    QStringList out;
    for (const HistoryEntry &e : history.entries())
        out << e.name;
    return out;
}

} // namespace

class TestHistoryFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A write that fails part way (the disk is full) leaves the file as it
    // was and says so; it had replaced his.dat with an empty file.
    void fullDiskKeepsTheOldHistory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("his.dat"));
        SearchHistory history;
        history.load(path, 18);
        history.add(QStringLiteral("First"), stateIcon(0, StateFinished));
        history.add(QStringLiteral("Second"), stateIcon(1, StateStopped));
        const QByteArray before = contentOf(path);
        QVERIFY(before.contains("Second"));

        QSignalSpy failed(&history, &SearchHistory::saveFailed);
        {
            const FileSizeLimit full(before.size() + 4);
            history.add(QStringLiteral("A third search with a long name"), stateIcon(0, StateRunning));
            history.add(QStringLiteral("A fourth"), stateIcon(0, StateRunning));
        }
        QCOMPARE(contentOf(path), before);
        QCOMPARE(failed.size(), 1); // said once, not at every write
        QVERIFY(!history.lastError().isEmpty());
        QVERIFY(history.isModified());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"his.dat"});

        // With room again the next write has everything.
        QVERIFY(history.save());
        QVERIFY(history.lastError().isEmpty());
        QCOMPARE(loadHistoryFile(path, 0).size(), 4);
    }

    void fullDiskKeepsTheOldAddressHistory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(AddressHistory::fileName());
        AddressHistory addresses;
        addresses.load(path, 10);
        addresses.remember(QStringLiteral("http://a.test/"), 10);
        const QByteArray before = contentOf(path);
        {
            const FileSizeLimit full(before.size() + 2);
            addresses.remember(QStringLiteral("http://b.test/a/long/address/"), 10);
        }
        QCOMPARE(contentOf(path), before);
    }

    // Killed after the file took the page title's name and before the
    // history did: the entry follows the file. Killed after the file was
    // made and before the history had it: the empty file goes. Everything
    // else stays as it is.
    void repairPairsEntriesWithFiles()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const auto path = [&](const char *name) { return folder + QString::fromLatin1(name) + ".dat"; };
        QVERIFY(writeSearch(path("Sitesmall"), QStringLiteral("None"), true));
        QVERIFY(writeSearch(path("None(2)"), QString(), false));
        QVERIFY(writeSearch(path("Dropped"), QStringLiteral("Dropped"), true));
        QVERIFY(writeSearch(path("None(3)"), QStringLiteral("None(3)"), true));
        QVERIFY(writeSearch(path("None(4)"), QString(), false));
        QVERIFY(writeSearch(path("Kept"), QStringLiteral("Kept"), true));
        {
            // Killed while its tables were being made.
            TinyDatabase unfinished;
            QVERIFY(unfinished.create(path("None(5)")));
        }
        // A history write whose program died before its rename, and one of a living program.
        const QString dead = folder + QStringLiteral(".his.dat.new-999999999");
        const QString living = folder + QStringLiteral(".his.dat.new-%1").arg(::getppid());
        for (const QString &temporary : {dead, living}) {
            QFile f(temporary);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        SearchLock otherProgram;
        QVERIFY(otherProgram.take(folder, QStringLiteral("None(4)")));

        SearchHistory history;
        history.load(folder + QStringLiteral("his.dat"), 18);
        history.add(QStringLiteral("Kept"), stateIcon(0, StateFinished));
        history.add(QStringLiteral("None"), stateIcon(0, StateRunning));
        history.add(QStringLiteral("Lost"), stateIcon(0, StateStopped));

        QCOMPARE(repairHistory(history, folder), 3);
        QVERIFY(!QFile::exists(path("None(5)")));
        QVERIFY(!QFile::exists(dead));
        QVERIFY(QFile::exists(living));
        QCOMPARE(names(history), (QStringList{"Kept", "Sitesmall", "Lost"}));
        QCOMPARE(loadHistoryFile(folder + QStringLiteral("his.dat"), 0).at(1).name,
                 QStringLiteral("Sitesmall"));
        SearchDatabase db;
        QVERIFY(db.open(path("Sitesmall")));
        QCOMPARE(SearchInformation::fromText(db.readSearchInformation()).name, QStringLiteral("Sitesmall"));
        db.close();
        QVERIFY(!QFile::exists(path("None(2)")));
        // It gathered pictures, a search out of the history keeps them, and another program holds one.
        QVERIFY(QFile::exists(path("None(3)")));
        QVERIFY(QFile::exists(path("Dropped")));
        QVERIFY(QFile::exists(path("None(4)")));
        QCOMPARE(repairHistory(history, folder), 0);
    }
};

QTEST_GUILESS_MAIN(TestHistoryFiles)
#include "tst_historyfiles.moc"
