/*
 * Derives the names of the XDG thumbnail cache for a file: its path becomes a percent-escaped file
 * URI, the URI's MD5 in hex plus .png names the thumbnail, and removeFor deletes that name from
 * each of the four size folders under the root.
 */
#include "platform/thumbnailnames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <string_view>

namespace {

// RFC 2396 lets these stand in a path; every other byte is escaped. ';'
// would start a parameter, so it is escaped too, as GLib does.
bool standsInPath(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-_.!~*'()/:@&=+$,").find(c) != std::string_view::npos;
}

} // namespace

namespace ThumbnailNames {

QString root()
{
    // The base directory rules ignore a relative value.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

QString uriOf(const QString &absolutePath)
{
    static const char Hex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    for (const char c : QFile::encodeName(absolutePath)) {
        if (standsInPath(c)) {
            uri += c;
        } else {
            // Reading the byte as unsigned keeps bytes above 127 positive for the shifts: byte
            // 0xC3 gives %C3.
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 15];
        }
    }
    return QString::fromLatin1(uri);
}

const QStringList &sizeFolders()
{
    static const QStringList folders{QStringLiteral("normal"), QStringLiteral("large"),
                                     QStringLiteral("x-large"), QStringLiteral("xx-large")};
    return folders;
}

QString fileName(const QString &uri)
{
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

void removeFor(const QString &canonicalPath)
{
    if (canonicalPath.isEmpty())
        return;
    const QString folder = root();
    const QString name = fileName(uriOf(canonicalPath));
    for (const QString &size : sizeFolders())
        QFile::remove(folder + u'/' + size + u'/' + name);
}

} // namespace ThumbnailNames
