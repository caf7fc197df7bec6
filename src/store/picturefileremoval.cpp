#include "store/picturefileremoval.h"

#include "platform/thumbnailnames.h"

#include <QFile>
#include <QFileInfo>

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString parent = QFileInfo(path).canonicalPath();
    if (root.isEmpty() || parent.isEmpty())
        return false;
    return parent == root || parent.startsWith(root + u'/');
}

bool removePictureFile(const QString &path, const QString &picturesRoot)
{
    if (!isInsideFolder(path, picturesRoot))
        return false;
    // The desktop's thumbnails of the picture would outlive it, named by a
    // path no one can work out once the file is gone.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!QFile::remove(path))
        return false;
    ThumbnailNames::removeFor(canonical);
    return true;
}
