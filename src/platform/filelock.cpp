#include "platform/filelock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// "pid\nprogram\nhost\n".
QByteArray holderText()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return QByteArray::number(qint64(::getpid())) + '\n' + QCoreApplication::applicationName().toUtf8() +
           '\n' + QByteArray(host) + '\n';
}

// The paths this process holds. flock already keeps two holders in one
// process apart, except where a file system emulates it with the locks
// that belong to a whole process (NFS).
QMutex heldMutex;
QSet<QString> held;

qint64 readHolder(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    const QByteArray first = QByteArray(text, n).split('\n').value(0);
    bool ok = false;
    const qint64 pid = first.toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

} // namespace

FileLock::FileLock(QString path) : m_path(std::move(path)) {}

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::tryLock(int timeoutMs)
{
    if (m_fd >= 0)
        return true;
    QElapsedTimer waited;
    waited.start();
    for (int pause = 5;; pause = qMin(pause * 2, 100)) {
        const Try result = tryOnce();
        if (result == Try::Taken)
            return true;
        if (result == Try::Failed || waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(ulong(qMin<qint64>(pause, timeoutMs - waited.elapsed())));
    }
}

FileLock::Try FileLock::tryOnce()
{
    QMutexLocker lock(&heldMutex);
    if (held.contains(m_path)) {
        m_holder = qint64(::getpid());
        return Try::Held;
    }
    const QByteArray native = QFile::encodeName(m_path);
    // A holder letting go between our open and our lock removes the file
    // we opened: a lock on it would be a lock on nothing, so try again.
    for (int tries = 0; tries < 100; ++tries) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            m_holder = -1;
            return Try::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                m_holder = readHolder(fd);
                ::close(fd);
                return Try::Held;
            }
            // A file system without locks (ENOLCK, EOPNOTSUPP …): the file
            // still names us, and this process keeps its own holders apart.
            if (error == EINTR) {
                ::close(fd);
                continue;
            }
        }
        struct stat opened;
        struct stat named;
        if (::fstat(fd, &opened) != 0 || ::stat(native.constData(), &named) != 0 ||
            opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        const QByteArray text = holderText();
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, text.constData(), size_t(text.size()), 0) != text.size()) {
            ::unlink(native.constData());
            ::close(fd);
            m_holder = -1;
            return Try::Failed;
        }
        m_fd = fd;
        m_holder = 0;
        held.insert(m_path);
        return Try::Taken;
    }
    m_holder = -1;
    return Try::Failed;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    QMutexLocker lock(&heldMutex);
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    held.remove(m_path);
}
