#include "platform/filelock.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <unistd.h>

class TestFileLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One holder at a time, also within one process; the one refused learns
    // who holds it, and takes it once the holder lets go.
    void oneHolderAtATime()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.lock"));
        FileLock first(path);
        QVERIFY(first.tryLock());
        FileLock second(path);
        QVERIFY(!second.tryLock());
        QCOMPARE(second.holderPid(), qint64(::getpid()));
        first.unlock();
        QVERIFY(!QFile::exists(path));
        QVERIFY(second.tryLock());
        QVERIFY(QFile::exists(path));
    }

    // The file of a process that died holds no lock: it is taken over.
    void leftoverOfADeadProcessIsTaken()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.lock"));
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("999999999\nsnapdredge\nelsewhere\nand more than ours\n");
        left.close();
        FileLock lock(path);
        QVERIFY(lock.tryLock());
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readAll().split('\n').value(0), QByteArray::number(qint64(::getpid())));
    }

    void waitsForTheHolderToLetGo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.lock"));
        FileLock holder(path);
        QVERIFY(holder.tryLock());
        std::thread letGo([&holder]() {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            holder.unlock();
        });
        FileLock waiter(path);
        const bool taken = waiter.tryLock(5000);
        letGo.join();
        QVERIFY(taken);
    }

    void aFolderThatIsNotThereFails()
    {
        QTemporaryDir dir;
        FileLock lock(dir.filePath(QStringLiteral("missing/s.lock")));
        QVERIFY(!lock.tryLock());
        QCOMPARE(lock.holderPid(), qint64(-1));
    }

    // Older versions of the program lock with QLockFile: each side sees
    // the other's lock.
    void agreesWithQLockFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.lock"));
        {
            QLockFile older(path);
            older.setStaleLockTime(0);
            QVERIFY(older.tryLock(0));
            FileLock lock(path);
            QVERIFY(!lock.tryLock());
            QCOMPARE(lock.holderPid(), qint64(::getpid()));
        }
        FileLock lock(path);
        QVERIFY(lock.tryLock());
        QLockFile older(path);
        older.setStaleLockTime(0);
        QVERIFY(!older.tryLock(0));
    }
};

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
