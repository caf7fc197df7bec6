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
// under a temporary name of its own, "." + name + "." + token + ".part", and
// then claims its name with a hard link to it before its row is recorded: the
// link fails when the name is taken, so the name the row records is the
// file's own, whatever other programs save into the same folder meanwhile.
// Once the row is committed the temporary name goes (publish). The token (the
// search's own) tells this search's temporaries from any other's in a shared
// folder, so after a crash each of them is settled (recover): the name stays
// when its row made it into the file, and both go when it did not. A file is
// never replaced: a second picture of one name gets name(2).ext, name(3).ext …
//
// On a file system without hard links the name is taken at publish instead,
// where another program may take it first; the row is then renamed after it.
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
        // The file has its name already (a hard link beside the temporary).
        bool claimed = false;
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
    QString publish(const QString &temporary, const QString &name, bool claimed);
    // The row never came: the temporary goes, and the name it claimed.
    void discard(const QString &temporary, const QString &name, bool claimed);

    // After the program died: each temporary of this search whose picture has
    // a row (hasRow(name)) keeps or takes its name; the others are removed,
    // with the name they claimed. Returns the rows whose name had to change,
    // old name to new (only where no hard link claimed the name).
    static QHash<QString, QString> recover(const QString &folder, const QString &token,
                                           const std::function<bool(const QString &name)> &hasRow);

private:
    // Creates the temporary for the first free name from `name` on; the name
    // it is for comes back in `name`. -1 when no file could be made.
    int createTemporary(QString &name, QString *temporary, int *error);
    // The first name from `name` on that is neither reserved nor on the disk.
    QString freeName(const QString &name);
    // Links the written temporary to its name, moving both on to the next
    // free name while another program's file has it. False when the file
    // system makes no hard links (or the link failed otherwise).
    bool claim(QString &name, QString &temporary);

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
    bool m_canLink = true;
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
