#include "platform/workingfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

Result ensureFolder(const QString &path)
{
    // Another program starting at the same moment may make it first: that is
    // as good as making it here.
    if (QFileInfo(path).isDir() || QDir().mkdir(path) || QFileInfo(path).isDir())
        return Result::success();
    return Result::failure(QStringLiteral("Cannot create ") + path);
}

} // namespace

WorkingFolders WorkingFolders::forDataFolder(const QString &appData)
{
    WorkingFolders f;
    f.appData = appData;
    f.working = appData + QStringLiteral("/Brelmark") + QStringLiteral("/Snapdredge");
    f.sites = f.working + QStringLiteral("/sites/");
    f.search = f.working + QStringLiteral("/mysearch/");
    f.favourites = f.working + QStringLiteral("/Favorites");
    f.pictures = f.working + QStringLiteral("/Pictures");
    return f;
}

Result WorkingFolders::build(WorkingFolders &folders)
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (appData.isEmpty())
        return Result::failure(QStringLiteral("Could not determine My Documents path"));
    // The data folder itself normally exists; on a fresh account it may not.
    QDir().mkpath(appData);
    folders = forDataFolder(appData);
    for (const QString &folder :
         {appData + QStringLiteral("/Brelmark"), folders.working, folders.search, folders.sites}) {
        if (Result made = ensureFolder(folder); !made)
            return made;
    }
    // Search databases hold passwords of the searches that used a login.
    QFile::setPermissions(folders.search, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (Result made = ensureFolder(folders.favourites); !made)
        return made;
    return ensureFolder(folders.pictures);
}

QString programFolder(const QString &executablePath)
{
    return QFileInfo(executablePath).absolutePath() + u'/';
}

QString parentFolder(const QString &folder)
{
    if (folder.size() < 2 || !folder.endsWith(u'/'))
        return {};
    if (folder.at(folder.size() - 2) == u':')
        return {};
    const qsizetype slash = folder.lastIndexOf(u'/', folder.size() - 2);
    if (slash < 0)
        return {};
    return folder.left(slash + 1);
}
