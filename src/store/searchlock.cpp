#include "store/searchlock.h"

#include "platform/filelock.h"

namespace {

std::unique_ptr<FileLock> tryLock(const QString &path, QString *why)
{
    auto lock = std::make_unique<FileLock>(path);
    if (lock->tryLock())
        return lock;
    if (why) {
        if (lock->holderPid() > 0)
            *why = QStringLiteral("it is being run by another program (process %1)").arg(lock->holderPid());
        else if (lock->holderPid() == 0)
            *why = QStringLiteral("it is being run by another program");
        else
            *why = QStringLiteral("its lock file %1 cannot be made").arg(path);
    }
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

bool SearchLock::take(const QString &searchFolder, const QString &name, QString *why)
{
    release();
    m_lock = tryLock(lockPath(searchFolder, name), why);
    return m_lock != nullptr;
}

bool SearchLock::rename(const QString &searchFolder, const QString &newName, QString *why)
{
    std::unique_ptr<FileLock> next = tryLock(lockPath(searchFolder, newName), why);
    if (!next)
        return false;
    releasePrevious();
    m_previous = std::move(m_lock);
    m_lock = std::move(next);
    return true;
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
