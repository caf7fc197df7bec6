#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// The thumbnails every program of the desktop shares: PNG files named by the
// MD5 of the original's URI, in $XDG_CACHE_HOME/thumbnails/<size>/. A file
// manager that has shown a folder of pictures spares us their decode, and
// the thumbnails we make spare it theirs. A thumbnail is taken only while it
// names the original's URI, modification time and (when it says) size, so a
// picture changed since is made again. Files are written under a temporary
// name and renamed, so pool threads and other processes never read half of
// one. The methods are safe on any thread.
class SharedThumbnails
{
public:
    // The size classes, smallest first. Larger ones made by other programs
    // are read; only the first two are written.
    enum class Size { Normal, Large, XLarge, XXLarge };

    // What decides whether a thumbnail belongs to the file as it is now.
    struct Original
    {
        QString path; // canonical
        QString uri;
        qint64 mtime = 0; // whole seconds, as stat gives it
        qint64 bytes = 0;
    };

    // `root` is the thumbnails folder itself (…/thumbnails).
    explicit SharedThumbnails(const QString &root = defaultRoot());
    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when it is unset
    // or not absolute, read at each call.
    static QString defaultRoot();
    QString root() const { return m_root; }

    static int edge(Size size);
    static QString folderName(Size size);
    static bool isWritten(Size size) { return size <= Size::Large; }
    // The smallest class whose thumbnails fill a box; none above xx-large.
    static std::optional<Size> sizeFor(const QSize &box);

    // The file's URI as the desktop spells it: file:// and the absolute
    // path, its bytes escaped as RFC 2396 asks (what GLib does, so GNOME's
    // and our thumbnails of a file have one name).
    static QString uriOf(const QString &absolutePath);
    // The facts of a readable file; none when it cannot be read or stat'ed,
    // and then no thumbnail may be read or written for it.
    static std::optional<Original> original(const QString &path);
    // Where the thumbnail of that URI and class is or would be.
    QString fileFor(const QString &uri, Size size) const;
    // Inside the thumbnail folder: such files never get thumbnails.
    bool holds(const QString &canonicalPath) const;

    // A valid thumbnail of the original, of `size` or, when that has none, of a
    // larger class; a null image when there is none.
    QImage find(const Original &original, Size size) const;
    // The keys of `thumbnail` name the original as it is.
    static bool belongsTo(const QImage &thumbnail, const Original &original);
    // The original picture's size its keys give, when they agree with the
    // thumbnail's proportions; invalid otherwise.
    static QSize wholeSize(const QImage &thumbnail);
    // Stores `picture` (shrunk to the class's box when larger, never
    // enlarged) as the original's thumbnail of `size`; `whole` is the
    // original picture's size. False when nothing was written.
    bool write(const Original &original, Size size, const QImage &picture, const QSize &whole) const;

private:
    QImage readValid(const QString &file, Size size, const Original &original) const;

    QString m_root;
};
