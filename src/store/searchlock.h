#pragma once

#include "platform/result.h"

#include <QString>
#include <memory>

class FileLock;

// A search is run by one process at a time: the run holds "<name>.lock" in
// the search folder. A lock left by a process that died is taken over.
class SearchLock
{
public:
    SearchLock();
    ~SearchLock();
    SearchLock(const SearchLock &) = delete;
    SearchLock &operator=(const SearchLock &) = delete;

    static QString lockPath(const QString &searchFolder, const QString &name);

    // Fails when another running process (or another run of this one) holds
    // it, and says which.
    Result take(const QString &searchFolder, const QString &name);
    // Moves a held lock to the search's new name. The old name stays held
    // too until releasePrevious(): the history names the search by it until
    // the rename has reached the history.
    Result rename(const QString &searchFolder, const QString &newName);
    void releasePrevious();
    // The rename did not happen: the old name's lock is the one held again.
    void undoRename();
    void release();

    // Some living process runs the search now.
    static bool isRunElsewhere(const QString &searchFolder, const QString &name);

private:
    std::unique_ptr<FileLock> m_lock;
    std::unique_ptr<FileLock> m_previous;
};
