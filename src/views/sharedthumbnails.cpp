#include "views/sharedthumbnails.h"

#include "platform/thumbnailnames.h"
#include "views/picturereader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const UriKey = "Thumb::URI";
const char *const MTimeKey = "Thumb::MTime";
const char *const SizeKey = "Thumb::Size";
const char *const WidthKey = "Thumb::Image::Width";
const char *const HeightKey = "Thumb::Image::Height";

// mkdir -p, with the folders it makes private: a thumbnail shows what a
// picture holds, which other users must not see through the cache.
bool makeFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    if (errno == EEXIST)
        return QFileInfo(path).isDir();
    if (errno != ENOENT)
        return false;
    const QString parent = QFileInfo(path).path();
    if (parent == path || !makeFolder(parent))
        return false;
    return ::mkdir(native.constData(), 0700) == 0 || errno == EEXIST;
}

using Texts = QList<std::pair<const char *, QByteArray>>;

// The CRC every PNG chunk ends with.
quint32 pngCrc(const QByteArray &bytes)
{
    static const std::array<quint32, 256> Table = [] {
        std::array<quint32, 256> table{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = Table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendNumber(QByteArray &out, quint32 n)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((n >> shift) & 0xff);
}

// The image as PNG with the texts as plain tEXt chunks right after its
// header. Qt would compress any text of 40 characters or more (every URI of
// a real path) into zTXt, which GLib's check of a thumbnail does not read:
// GNOME would take each of ours for stale and make it again. Empty on failure.
QByteArray pngWithTexts(const QImage &image, const Texts &texts)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib's level 4 rather than 6: as small within a few bytes, less time.
    writer.setQuality(50);
    // The signature and IHDR, which Qt always writes first.
    constexpr qsizetype HeaderEnd = 8 + 4 + 4 + 13 + 4;
    if (!writer.write(image) || png.size() < HeaderEnd || png.mid(12, 4) != "IHDR")
        return {};
    QByteArray chunks;
    for (const auto &[key, value] : texts) {
        const QByteArray body = QByteArray("tEXt") + key + '\0' + value;
        appendNumber(chunks, quint32(body.size() - 4));
        chunks += body;
        appendNumber(chunks, pngCrc(body));
    }
    return png.insert(HeaderEnd, chunks);
}

// A temporary file (0600) of the same folder renamed over the old one:
// readers and other writers see the old thumbnail or the new one, whole. Not
// synced to the disk as the platform's replaceFile does, which would cost
// more than the decode: a thumbnail a power cut damages does not read, and is
// made again.
bool renameIntoPlace(const QString &target, const QByteArray &bytes)
{
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    file.setAutoRemove(false);
    const QByteArray written = QFile::encodeName(file.fileName());
    if (::rename(written.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    ::unlink(written.constData());
    return false;
}

bool sameNumber(const QString &text, qint64 value)
{
    bool ok = false;
    const qint64 read = text.toLongLong(&ok);
    return ok && read == value;
}

} // namespace

SharedThumbnails::SharedThumbnails(const QString &root) : m_root(QDir::cleanPath(root)) {}

QString SharedThumbnails::defaultRoot()
{
    return ThumbnailNames::root();
}

int SharedThumbnails::edge(Size size)
{
    return 128 << int(size);
}

QString SharedThumbnails::folderName(Size size)
{
    return ThumbnailNames::sizeFolders().at(int(size));
}

std::optional<SharedThumbnails::Size> SharedThumbnails::sizeFor(const QSize &box)
{
    if (box.isEmpty())
        return std::nullopt;
    const int longest = std::max(box.width(), box.height());
    for (Size size : {Size::Normal, Size::Large, Size::XLarge, Size::XXLarge}) {
        if (longest <= edge(size))
            return size;
    }
    return std::nullopt;
}

QString SharedThumbnails::uriOf(const QString &absolutePath)
{
    return ThumbnailNames::uriOf(absolutePath);
}

std::optional<SharedThumbnails::Original> SharedThumbnails::original(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    const QByteArray native = QFile::encodeName(canonical);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(native.constData(), R_OK) != 0)
        return std::nullopt;
    return Original{canonical, uriOf(canonical), qint64(st.st_mtim.tv_sec), qint64(st.st_size)};
}

QString SharedThumbnails::fileFor(const QString &uri, Size size) const
{
    return m_root + u'/' + folderName(size) + u'/' + ThumbnailNames::fileName(uri);
}

bool SharedThumbnails::holds(const QString &canonicalPath) const
{
    // A folder that does not exist holds nothing; one that does is compared
    // by its real place, as the path is.
    const QString root = QFileInfo(m_root).canonicalFilePath();
    return !root.isEmpty() && canonicalPath.startsWith(root + u'/');
}

bool SharedThumbnails::belongsTo(const QImage &thumbnail, const Original &original)
{
    if (thumbnail.text(QString::fromLatin1(UriKey)) != original.uri ||
        !sameNumber(thumbnail.text(QString::fromLatin1(MTimeKey)), original.mtime))
        return false;
    const QString bytes = thumbnail.text(QString::fromLatin1(SizeKey));
    return bytes.isEmpty() || sameNumber(bytes, original.bytes);
}

QSize SharedThumbnails::wholeSize(const QImage &thumbnail)
{
    const QSize whole(thumbnail.text(QString::fromLatin1(WidthKey)).toInt(),
                      thumbnail.text(QString::fromLatin1(HeightKey)).toInt());
    if (whole.isEmpty() || thumbnail.isNull())
        return {};
    // Some writers give the size as stored, before the picture is turned.
    const QSize shrunk = PictureReader::fitted(whole, thumbnail.size());
    const bool agrees = std::abs(shrunk.width() - thumbnail.width()) <= 1 &&
                        std::abs(shrunk.height() - thumbnail.height()) <= 1;
    return agrees ? whole : QSize();
}

QImage SharedThumbnails::readValid(const QString &file, Size size, const Original &original) const
{
    // Only a file: a pipe would hold the thread until something wrote to it.
    if (!QFileInfo(file).isFile())
        return {};
    QImageReader reader(file, "png");
    // Larger than its class is not a thumbnail of it; nor is it allocated.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.width() > edge(size) || stored.height() > edge(size))
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull() || !belongsTo(image, original))
        return {};
    return image;
}

QImage SharedThumbnails::find(const Original &original, Size size) const
{
    for (int s = int(size); s <= int(Size::XXLarge); ++s) {
        const QImage image = readValid(fileFor(original.uri, Size(s)), Size(s), original);
        if (!image.isNull())
            return image;
    }
    return {};
}

bool SharedThumbnails::write(const Original &original, Size size, const QImage &picture,
                             const QSize &whole) const
{
    if (!isWritten(size) || picture.isNull() || holds(original.path))
        return false;
    const QString target = fileFor(original.uri, size);
    if (!makeFolder(QFileInfo(target).path()))
        return false;
    Texts texts{{UriKey, original.uri.toLatin1()},
                {MTimeKey, QByteArray::number(original.mtime)},
                {SizeKey, QByteArray::number(original.bytes)}};
    if (whole.isValid()) {
        texts.append({WidthKey, QByteArray::number(whole.width())});
        texts.append({HeightKey, QByteArray::number(whole.height())});
    }
    texts.append({"Software", QByteArrayLiteral("Snapdredge " SNAPDREDGE_VERSION)});
    // Eight bits a sample with alpha, as every reader of the cache expects.
    const QByteArray png = pngWithTexts(PictureReader::scaledToFit(picture, QSize(edge(size), edge(size)))
                                            .convertToFormat(QImage::Format_ARGB32),
                                        texts);
    return !png.isEmpty() && renameIntoPlace(target, png);
}
