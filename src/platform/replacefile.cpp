#include "platform/replacefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Result failure(const QString &path, const char *step, int error)
{
    return Result::failure(
        QStringLiteral("%1 could not be %2: %3")
            .arg(path, QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(error))));
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

// Written by hand rather than with QSaveFile: QSaveFile went on to rename its
// temporary over the old file after a write into it had failed for a full
// disk, and so replaced the history with an empty file.
Result replaceFile(const QString &path, const QByteArray &data)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray temporary =
        QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.") + QFileInfo(path).fileName() +
                          QStringLiteral(".new-") + QString::number(::getpid()));
    // A history lists what its owner searched for: readable by its owner only,
    // unless the file it replaces was made readable to more.
    mode_t mode = 0600;
    struct stat old;
    if (::stat(target.constData(), &old) == 0)
        mode = old.st_mode & 07777;
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return failure(path, "written", errno);
    bool ok = writeAll(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return failure(path, "written", error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        return failure(path, "replaced", error);
    }
    // The new name is on the disk only once its folder is.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Result::success();
}
