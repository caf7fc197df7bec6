#pragma once

#include "platform/result.h"

#include <QString>
#include <QStringList>

// The favourites tree on disk: one ".url" Internet-shortcut file per
// favourite, in folders under the favourites folder. Folders are named by
// their path relative to that folder, the parts joined by "/"; "" is the root.
// Nothing handed in can reach outside the favourites folder. A refusal with
// no message is one the program stays silent about; `value` is the cleaned
// favourite name after a save and the address after a read.
class FavouriteStore
{
public:
    explicit FavouriteStore(const QString &favouritesFolder);

    QString root() const { return m_root; }

    // The absolute path of a folder, or an empty text for one that is not
    // inside the favourites folder.
    QString folderPath(const QString &folder) const;

    // The sub-folders and favourite captions (names without ".url") of a
    // folder, ordered by name ignoring letter case.
    QStringList subFolders(const QString &folder) const;
    QStringList favourites(const QString &folder) const;

    // Writes folder/name.url, replacing a file of that name; the name is
    // cleaned first and the cleaned one comes back in `value`.
    Result saveFavourite(const QString &folder, const QString &typedName, const QString &address) const;
    Result readFavourite(const QString &folder, const QString &caption) const;
    static Result readFavouriteFile(const QString &path);
    Result deleteFavourite(const QString &folder, const QString &caption) const;
    // Moves folder/caption.url into `destination`. Its own folder is refused
    // with "You can not move URL to itself!", a name taken there with
    // caption + " has existed!".
    Result moveFavourite(const QString &folder, const QString &caption, const QString &destination) const;

    Result newFolder(const QString &parent, const QString &name) const;
    Result moveFolder(const QString &folder, const QString &destination) const;
    Result deleteFolder(const QString &folder) const;

    static QString cleanedFavouriteName(const QString &typedName);
    static bool isValidFolderName(const QString &name);
    // What is wrong with a new folder's name; empty when a folder can have it.
    static QString folderNameProblem(const QString &name);
    // The address in a favourite file's contents; empty when no line has one.
    static QString addressIn(const QByteArray &contents);
    static QByteArray favouriteContents(const QString &address);

    static QString folderNameWarning();
    static QString subFolderWarning();

private:
    bool isInside(const QString &path) const;
    QString favouritePath(const QString &folder, const QString &caption) const;

    QString m_root;
};
