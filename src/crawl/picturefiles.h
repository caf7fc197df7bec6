#pragma once

#include "store/searchdatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

// The picture files of one run in their folder. A picture is first written
// under a temporary name of its own, "." + name + "." + token + ".part"; it
// takes its name only once its row is committed (publish). So a crash leaves
// no picture file without a row, and the token (the search's own) tells this
// search's temporaries from any other's in a shared folder. A file is never
// replaced: a second picture of one name gets name(2).ext, name(3).ext …
//
// Not thread-safe: one thread at a time (the run's writer thread).
class PictureFiles
{
public:
    enum class Outcome { Written, NotAPicture, WriteFailed, DiskFull };
    struct Written
    {
        Outcome outcome = Outcome::NotAPicture;
        // The row the picture will have; PictureName is the name it will take.
        PictureRow row;
        QString temporary; // the full path written
        QString message;   // for DiskFull
    };

    PictureFiles(const QString &folder, const QString &token);
    ~PictureFiles();
    PictureFiles(const PictureFiles &) = delete;
    PictureFiles &operator=(const PictureFiles &) = delete;

    static QString temporaryName(const QString &name, const QString &token);

    // Checks, names and writes one picture under its temporary name.
    Written write(const QString &address, const QByteArray &body, int saveMode, const QDateTime &now);
    // The picture's row is committed: it takes its name, or the next free one
    // when another program took that name meanwhile. Returns the name it took,
    // empty when the file could not be renamed at all.
    QString publish(const QString &temporary, const QString &name);
    // The row never came: the temporary goes and the name is free again.
    void discard(const QString &temporary, const QString &name);

    // After the program died: each temporary of this search whose picture has
    // a row (hasRow(name)) takes its name; the others are removed. Returns the
    // rows whose name had to change, old name to new.
    static QHash<QString, QString> recover(const QString &folder, const QString &token,
                                           const std::function<bool(const QString &name)> &hasRow);

private:
    // Creates the temporary for the first free name from `name` on; the name
    // it is for comes back in `name`. -1 when no file could be made.
    int createTemporary(QString &name, QString *temporary, int *error);
    QString nextName(const QString &name);

    // A path as a directory descriptor and a name in it: the folder's own
    // descriptor when the path is in the folder, else the path itself.
    struct At
    {
        int dir;
        QByteArray path;
    };
    At at(const QString &path) const;
    // A name in the folder.
    At inFolder(const QString &name) const;

    QString m_folder;
    QString m_token;
    int m_dir = -1; // the folder (a path ending in "/"), opened once for the *at calls
    bool nameIsFree(const QString &name);

    // Names given to pictures whose files do not have them yet.
    QSet<QString> m_reserved;
    QHash<QString, int> m_nextNumber;
    // A folder that was empty when the run began holds only the names this
    // run gave (m_published), so a name is not looked up on the disk before
    // it is used; a name taken by another program shows when the picture
    // takes it (publish), and from then on every name is looked up.
    enum class NameCheck { Unknown, PublishedOnly, OnDisk };
    NameCheck m_nameCheck = NameCheck::Unknown;
    QSet<QString> m_published;
};
