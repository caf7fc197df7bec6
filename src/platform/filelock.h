#pragma once

#include <QString>

// An exclusive lock on a file, held until unlock() or the object's end. The
// kernel lets go of it when the holder dies, so a lock left by a dead
// process is simply free again. The file names the holder (process, program
// and host, one per line: the layout QLockFile reads, so older versions of
// the program see a living holder too). Nothing is synced: a lock does not
// outlive its process, let alone a power cut, so its file needs no trip to
// the disk. On a file system without locks it still keeps the holders of
// one process apart, but not two processes.
class FileLock
{
public:
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Waits up to timeoutMs for a holder to let go (0: one try). False when
    // another holds it (holderPid() then names it, 0 when its file does not
    // say) or when the file cannot be made (holderPid() is -1).
    bool tryLock(int timeoutMs = 0);
    // Removes the file first: a process waiting on it then sees that it is
    // gone and takes a new one, never one nobody else can see.
    void unlock();
    qint64 holderPid() const { return m_holder; }
    QString path() const { return m_path; }

private:
    enum class Try { Taken, Held, Failed };
    Try tryOnce();

    QString m_path;
    int m_fd = -1;
    qint64 m_holder = 0;
};
