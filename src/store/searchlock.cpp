/*
 * Keeps a search's lock file held through FileLock, and can move it to a new name. take drops
 * whatever was held, then locks the new path. rename locks the new name first and, only when that
 * works, keeps the old lock as m_previous, which releasePrevious lets go of or undoRename makes
 * current again. isRunElsewhere only probes a lock and lets it go.
 */
#include "store/searchlock.h"

#include "platform/filelock.h"

namespace {

// Null with the reason when the lock is held elsewhere or cannot be made.
std::unique_ptr<FileLock> tryLock(const QString &path, Result &outcome)
{
    auto lock = std::make_unique<FileLock>(path);
    if (lock->tryLock()) {
        outcome = Result::success();
        return lock;
    }
    // A positive holder pid names the process, zero means held without a known process, and a
    // negative one means no lock file.
    if (lock->holderPid() > 0)
        outcome = Result::failure(
            QStringLiteral("it is being run by another program (process %1)").arg(lock->holderPid()));
    else if (lock->holderPid() == 0)
        outcome = Result::failure(QStringLiteral("it is being run by another program"));
    else
        outcome = Result::failure(QStringLiteral("its lock file %1 cannot be made").arg(path));
    return nullptr;
}

} // namespace

SearchLock::SearchLock() = default;

SearchLock::~SearchLock()
{
    release();
}

QString SearchLock::lockPath(const QString &searchFolder, const QString &name)
{
    return searchFolder + name + QStringLiteral(".lock");
}

Result SearchLock::take(const QString &searchFolder, const QString &name)
{
    // Both locks go first, so a failed take leaves nothing held.
    release();
    Result taken;
    m_lock = tryLock(lockPath(searchFolder, name), taken);
    return taken;
}

Result SearchLock::rename(const QString &searchFolder, const QString &newName)
{
    Result taken;
    // The new lock is taken before anything is let go, so a failure leaves the held lock
    // untouched.
    std::unique_ptr<FileLock> next = tryLock(lockPath(searchFolder, newName), taken);
    if (!next)
        return taken;
    // Only one earlier name is kept; one not yet released goes here.
    releasePrevious();
    m_previous = std::move(m_lock);
    m_lock = std::move(next);
    return taken;
}

void SearchLock::releasePrevious()
{
    if (m_previous)
        m_previous->unlock();
    m_previous.reset();
}

void SearchLock::undoRename()
{
    if (!m_previous)
        return;
    if (m_lock)
        m_lock->unlock();
    m_lock = std::move(m_previous);
}

void SearchLock::release()
{
    releasePrevious();
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool SearchLock::isRunElsewhere(const QString &searchFolder, const QString &name)
{
    // A lock file that cannot be made (a full disk) is held by nobody: a
    // holder would have made it.
    FileLock lock(lockPath(searchFolder, name));
    if (lock.tryLock())
        return false;
    return lock.holderPid() >= 0;
}
