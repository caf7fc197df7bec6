#pragma once

#include <QString>
#include <QStringList>

// Where the desktop's shared thumbnails of a file are: PNG files named by the
// MD5 of the file's URI in the size folders of $XDG_CACHE_HOME/thumbnails.
// The views read and write them; removing a picture removes its thumbnails,
// as the thumbnail standard asks of a program that deletes a file.
namespace ThumbnailNames {

// $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when it is unset or not
// absolute, read at each call.
QString root();
// The file's URI as the desktop spells it: file:// and the absolute path, its
// bytes escaped as RFC 2396 asks (what GLib does, so GNOME's thumbnails of a
// file and ours have one name).
QString uriOf(const QString &absolutePath);
// The size folders, smallest first: normal (128), large (256), x-large
// (512), xx-large (1024).
const QStringList &sizeFolders();
// "<md5 of the URI>.png".
QString fileName(const QString &uri);
// Removes the thumbnails of every size of the file at `canonicalPath`, which
// is gone or about to go.
void removeFor(const QString &canonicalPath);

} // namespace ThumbnailNames
