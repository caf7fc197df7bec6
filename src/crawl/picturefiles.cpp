/*
 * Saves checked picture bodies into one folder under names not already taken. write() creates a
 * hidden temporary ".name.token.part" with O_EXCL and, where hard links work, links it to the
 * chosen name at once (claim). publish() later drops the temporary or renames it to a free name,
 * and discard() undoes either. Names chosen but not yet published stay in m_reserved, so this
 * object's later pictures skip them. recover() handles the temporaries a former run with the same
 * token left, keeping those the database has a row for.
 */
#include "crawl/picturefiles.h"

#include "crawl/picturecheck.h"
#include "crawl/picturenames.h"
#include "html/addressrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough for any real folder; a folder that refuses every name stops here.
constexpr int MaxNameTries = 100000;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// With AT_SYMLINK_NOFOLLOW, a symbolic link counts as a taken name, even a dangling one.
bool exists(int dir, const QByteArray &path)
{
    struct stat st;
    return ::fstatat(dir, path.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Same device and inode means one file under two names, such as the temporary and the hard link
// made from it.
bool sameFile(const QByteArray &a, const QByteArray &b)
{
    struct stat sa;
    struct stat sb;
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Loops over partial writes and retries one interrupted by a signal. Any other failure leaves
// errno in *error.
bool writeAll(int fd, const char *data, qsizetype size, int *error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Renames without ever replacing a file, both names in `dir`. EEXIST when
// the name is taken.
int renameNoReplace(int dir, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(dir, from.constData(), dir, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // File systems without RENAME_NOREPLACE: a hard link fails on a taken
    // name just as well.
    if (::linkat(dir, from.constData(), dir, to.constData(), 0) == 0) {
        ::unlinkat(dir, from.constData(), 0);
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor hard links (FAT): the best left is a check before the rename.
    if (exists(dir, to))
        return EEXIST;
    return ::renameat(dir, from.constData(), dir, to.constData()) == 0 ? 0 : errno;
}

// The extension begins at the last dot unless that dot starts the name: "a.b.jpg" gives "a.b" and
// ".jpg", while ".hidden" gives itself and no extension.
void splitName(const QString &name, QString *base, QString *ext)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    *base = dot > 0 ? name.left(dot) : name;
    *ext = dot > 0 ? name.mid(dot) : QString();
}

// For example, "x.jpg" with 3 gives "x(3).jpg".
QString numbered(const QString &name, int n)
{
    QString base;
    QString ext;
    splitName(name, &base, &ext);
    return base + u'(' + QString::number(n) + u')' + ext;
}

} // namespace

// Only a folder ending in '/' is opened, since inFolder() joins m_folder and a name directly.
// Otherwise, or when the open fails, m_dir is -1 and every path is given whole.
PictureFiles::PictureFiles(const QString &folder, const QString &token)
    : m_folder(folder), m_token(token),
      // Names are made, renamed and looked up relative to the folder: the
      // kernel then walks its path once, not twice for each of a run's
      // thousands of renames.
      m_dir(folder.endsWith(u'/') ? ::open(nativePath(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                                  : -1)
{
}

PictureFiles::~PictureFiles()
{
    if (m_dir >= 0)
        ::close(m_dir);
}

PictureFiles::At PictureFiles::inFolder(const QString &name) const
{
    if (m_dir >= 0)
        return {m_dir, nativePath(name)};
    return {AT_FDCWD, nativePath(m_folder + name)};
}

// A path naming an entry directly inside the folder becomes relative to m_dir; any other path is
// used as given.
PictureFiles::At PictureFiles::at(const QString &path) const
{
    if (m_dir >= 0 && path.startsWith(m_folder) && path.indexOf(u'/', m_folder.size()) < 0)
        return inFolder(path.mid(m_folder.size()));
    return {AT_FDCWD, nativePath(path)};
}

// "x.jpg" with token "t" gives ".x.jpg.t.part"; recover() reads the name back from this shape.
QString PictureFiles::temporaryName(const QString &name, const QString &token)
{
    return u'.' + name + u'.' + token + QStringLiteral(".part");
}

int PictureFiles::createTemporary(QString &name, QString *temporary, int *error)
{
    const QString first = name;
    // Numbering goes on from the last number this run gave the name, so a
    // site whose pictures are all "image.jpg" does not try every taken name
    // again. A name taken at the first try is not remembered at all.
    const auto known = m_nextNumber.constFind(first);
    // Numbering starts at the remembered number, never below 2, but the unnumbered name is still
    // tried first. If "image.jpg" is taken and "image(2).jpg" is free, 3 is stored, so the next
    // "image.jpg" tries itself and then "image(3).jpg" onward.
    const int from = known == m_nextNumber.cend() ? 2 : qMax(2, *known);
    int next = from;
    QString candidate = first;
    for (int n = from, tries = 0; tries < MaxNameTries; ++n, ++tries) {
        // A name is skipped while this object holds it or while it is not free.
        if (!m_reserved.contains(candidate) && nameIsFree(candidate)) {
            const QString temporaryFile = temporaryName(candidate, m_token);
            const At file = inFolder(temporaryFile);
            const int fd =
                ::openat(file.dir, file.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                if (next != from)
                    m_nextNumber.insert(first, next);
                name = candidate;
                *temporary = m_folder + temporaryFile;
                return fd;
            }
            // EEXIST (that temporary already exists) moves on to the next number; any other error
            // ends the search.
            if (errno != EEXIST) {
                *error = errno;
                return -1;
            }
        }
        candidate = numbered(first, n);
        next = n + 1;
    }
    // Once every try is used, the number reached is remembered and the error reads as EEXIST.
    m_nextNumber.insert(first, next);
    *error = EEXIST;
    return -1;
}

// Decided at the first check. If the folder was empty then, only names this object published count
// as taken. Otherwise, and after any clash in claim() or publish(), each check looks at the disk.
bool PictureFiles::nameIsFree(const QString &name)
{
    if (m_nameCheck == NameCheck::Unknown) {
        const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        m_nameCheck = QDir(m_folder).isEmpty(all) ? NameCheck::PublishedOnly : NameCheck::OnDisk;
    }
    if (m_nameCheck == NameCheck::PublishedOnly)
        return !m_published.contains(name);
    const At file = inFolder(name);
    return !exists(file.dir, file.path);
}

PictureFiles::Written PictureFiles::write(const QString &address, const QByteArray &body, int saveMode,
                                          const QDateTime &now)
{
    Written result;
    const PictureCheck check = checkPictureBody(body);
    if (check.type < 0)
        return result;

    QString name = pictureFileName(address, check.type, saveMode, now);
    int error = 0;
    const int fd = createTemporary(name, &result.temporary, &error);
    // A failed close counts only after a good write, so the first error is the one kept.
    bool written = fd >= 0 && writeAll(fd, body.constData(), body.size(), &error);
    if (fd >= 0 && ::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        // Only a temporary that was created is removed, and the result carries no temporary after
        // a failure.
        if (fd >= 0) {
            const At file = at(result.temporary);
            ::unlinkat(file.dir, file.path.constData(), 0);
        }
        result.temporary.clear();
        result.outcome = Outcome::WriteFailed;
        const QStorageInfo storage(m_folder);
        // When the write failed, little free space also counts as full: a 500 KiB body with 540
        // KiB free needs 564 KiB, so the outcome is DiskFull.
        if (error == ENOSPC || error == EDQUOT ||
            (storage.isValid() && storage.bytesAvailable() < body.size() + 64 * 1024)) {
            result.outcome = Outcome::DiskFull;
            result.message =
                QStringLiteral("The disk is full: the picture %1 could not be saved in %2. The search "
                               "was stopped; free some space and continue it.")
                    .arg(name, m_folder);
        }
        return result;
    }
    // The name is held until publish() or discard().
    m_reserved.insert(name);
    if (m_canLink) {
        const QString wanted = name;
        result.claimed = claim(name, result.temporary);
        if (name != wanted) {
            m_reserved.remove(wanted);
            m_reserved.insert(name);
        }
    }

    PictureRow &row = result.row;
    // This is the text after the last '/', or the whole address when it has none.
    row.OriginalName = address.mid(address.lastIndexOf(u'/') + 1);
    row.WebDirectory = addressFolder(address);
    row.PictureName = name;
    row.DiskDirectory = m_folder;
    row.Size = int(body.size());
    row.Width = check.size.width();
    row.Height = check.size.height();
    row.Type = check.type;
    row.Checked = 0;
    result.outcome = Outcome::Written;
    return result;
}

// Hard-links the temporary to `name`. On a clash it picks the next free name, renames the
// temporary to match and tries again, so name and temporary change together. Any other link error
// turns claiming off for this object's later writes.
bool PictureFiles::claim(QString &name, QString &temporary)
{
    for (int tries = 0; tries < MaxNameTries; ++tries) {
        const At from = at(temporary);
        const QByteArray to = from.dir == m_dir ? inFolder(name).path : nativePath(m_folder + name);
        if (::linkat(from.dir, from.path.constData(), from.dir, to.constData(), 0) == 0) {
            // Names are tracked in m_published only in that mode; on disk, the link itself shows
            // the name is taken.
            if (m_nameCheck == NameCheck::PublishedOnly)
                m_published.insert(name);
            return true;
        }
        if (errno != EEXIST) {
            // No hard links here (FAT, some network file systems): names are
            // taken at publish.
            m_canLink = false;
            return false;
        }
        // Another program saved a file of this name since it was chosen: the
        // temporary moves on with the name, so that its name still tells
        // the name it claims.
        m_nameCheck = NameCheck::OnDisk;
        const QString next = freeName(name);
        const QString nextTemporary = m_folder + temporaryName(next, m_token);
        const At nextFile = at(nextTemporary);
        const int rc = renameNoReplace(from.dir, from.path,
                                       nextFile.dir == from.dir ? nextFile.path : nativePath(nextTemporary));
        // If the rename fails, claiming gives up; name and temporary stay as they were, so
        // publish() still finds the file.
        if (rc != 0 && rc != EEXIST)
            return false;
        if (rc == 0) {
            name = next;
            temporary = nextTemporary;
        } else {
            // That temporary name is another run's: the name is skipped.
            m_reserved.insert(next);
        }
    }
    return false;
}

// "x(3).jpg" goes on as "x(4).jpg", but "x(1).jpg" yields "x(1)(2).jpg", since only counts above 1
// are continued. After all tries, the last number is returned unchecked.
QString PictureFiles::freeName(const QString &name)
{
    QString base = name;
    int n = 2;
    // "x(3).jpg" goes on as "x(4).jpg", not "x(3)(2).jpg".
    QString stem;
    QString ext;
    splitName(name, &stem, &ext);
    const qsizetype open = stem.lastIndexOf(u'(');
    if (stem.endsWith(u')') && open > 0) {
        bool ok = false;
        const int counted = stem.mid(open + 1, stem.size() - open - 2).toInt(&ok);
        if (ok && counted > 1) {
            base = stem.left(open) + ext;
            n = counted + 1;
        }
    }
    for (int tries = 0; tries < MaxNameTries; ++n, ++tries) {
        const QString candidate = numbered(base, n);
        if (!m_reserved.contains(candidate) && nameIsFree(candidate))
            return candidate;
    }
    return numbered(base, n);
}

// A claimed file only loses its temporary name. Otherwise the temporary is renamed, without
// replacing, to `name`, then "name(2)" and onward past reserved names. Any error but EEXIST, or
// running out of tries, returns an empty name.
QString PictureFiles::publish(const QString &temporary, const QString &name, bool claimed)
{
    const At from = at(temporary);
    if (claimed) {
        // The name is the file's already; the temporary name was its marker.
        ::unlinkat(from.dir, from.path.constData(), 0);
        m_reserved.remove(name);
        return name;
    }
    QString target = name;
    for (int n = 2, tries = 0; tries < MaxNameTries; ++n, ++tries) {
        // The name itself is reserved for this very picture, so it is tried despite m_reserved.
        if (target == name || !m_reserved.contains(target)) {
            const QByteArray to = from.dir == m_dir ? inFolder(target).path : nativePath(m_folder + target);
            const int rc = renameNoReplace(from.dir, from.path, to);
            if (rc == 0) {
                m_reserved.remove(name);
                if (m_nameCheck == NameCheck::PublishedOnly)
                    m_published.insert(target);
                return target;
            }
            if (rc != EEXIST)
                break;
            m_nameCheck = NameCheck::OnDisk;
        }
        // Another program made a file of this name after it was chosen.
        target = numbered(name, n);
    }
    return {};
}

// The final name is removed only while it is still the same file as the temporary, so a file
// another program put there stays.
void PictureFiles::discard(const QString &temporary, const QString &name, bool claimed)
{
    const At file = at(temporary);
    if (claimed) {
        const At named = inFolder(name);
        // Only the link made here: the same file as the temporary.
        if (sameFile(nativePath(temporary), nativePath(m_folder + name)))
            ::unlinkat(named.dir, named.path.constData(), 0);
        m_published.remove(name);
    }
    ::unlinkat(file.dir, file.path.constData(), 0);
    m_reserved.remove(name);
}

// Each ".name.token.part" without a row for its name is removed together with any link it made.
// With a row, a linked temporary just goes, and an unlinked one is renamed to its name, or to
// name(2) and onward when that is taken. The map gives each name that had to change and the name
// used instead.
QHash<QString, QString> PictureFiles::recover(const QString &folder, const QString &token,
                                              const std::function<bool(const QString &name)> &hasRow)
{
    QHash<QString, QString> renamed;
    if (token.isEmpty())
        return renamed;
    const QString suffix = u'.' + token + QStringLiteral(".part");
    const QStringList entries =
        QDir(folder).entryList({u'*' + suffix}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (!entry.startsWith(u'.') || entry.size() <= suffix.size() + 1)
            continue;
        // For example, ".x.jpg.t.part" with suffix ".t.part" gives "x.jpg".
        const QString name = entry.mid(1, entry.size() - 1 - suffix.size());
        const QByteArray temporary = nativePath(folder + entry);
        const QByteArray target = nativePath(folder + name);
        // The name it claimed (a hard link to it) is this search's file.
        const bool claimed = sameFile(temporary, target);
        if (!hasRow(name)) {
            if (claimed)
                ::unlink(target.constData());
            ::unlink(temporary.constData());
            continue;
        }
        if (claimed) {
            ::unlink(temporary.constData());
            continue;
        }
        if (renameNoReplace(AT_FDCWD, temporary, target) == 0)
            continue;
        // A rename failing with anything but EEXIST leaves the temporary in place.
        for (int n = 2; n < MaxNameTries; ++n) {
            const QString other = numbered(name, n);
            const int rc = renameNoReplace(AT_FDCWD, temporary, nativePath(folder + other));
            if (rc == 0) {
                renamed.insert(name, other);
                break;
            }
            if (rc != EEXIST)
                break;
        }
    }
    return renamed;
}
