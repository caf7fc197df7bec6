/*
 * Picks the help folder by looking for index.html first beside the program, then under the
 * install-relative path fixed at build time; when neither has it, the folder beside the program is
 * returned.
 */
#include "update/helppages.h"

#include "platform/workingfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString helpFolderFor(const QString &programFolder)
{
    const QString beside = programFolder + QStringLiteral("help/");
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral(SNAPDREDGE_INSTALLED_HELP)) + u'/';
    for (const QString &folder : {beside, installed}) {
        if (QFileInfo(folder + QStringLiteral("index.html")).isFile())
            return folder;
    }
    return beside;
}

QString helpPage(const QString &name)
{
    return helpFolderFor(programFolder(QCoreApplication::applicationFilePath())) + name;
}
