#include "store/picturefileremoval.h"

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
    return QFile::remove(path);
}
