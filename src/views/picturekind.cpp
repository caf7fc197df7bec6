/*
 * Names a file's picture format from its first 256 bytes through pictureFormatOf, falling back to
 * Qt's content sniffing for formats outside those classes. It also records whether this system can
 * read the format. problemText goes further, reading the header and then decoding the whole file
 * to get PictureReader's reason.
 */
#include "views/picturekind.h"

#include "crawl/picturecheck.h"
#include "html/urlinfo.h"
#include "views/picturereader.h"

#include <QFile>
#include <QImageReader>

namespace {

// Enough for every signature, AVIF's list of brands included.
constexpr qint64 HeadBytes = 256;

} // namespace

PictureKind PictureKind::of(const QString &path)
{
    PictureKind kind;
    QFile file(path);
    // A file that cannot be opened stays Missing, with no name and not readable.
    if (!file.open(QIODevice::ReadOnly))
        return kind;
    const QByteArray head = file.read(HeadBytes);
    file.close();
    QByteArray readerFormat;
    // JPEG, GIF, PNG and WebP fall through to the plugin check at the end; AVIF and the default
    // case return from inside.
    switch (pictureFormatOf(head)) {
    case ClassJpeg:
        kind.format = Format::Jpeg;
        kind.name = QStringLiteral("JPEG");
        readerFormat = "jpeg";
        break;
    case ClassGif:
        kind.format = Format::Gif;
        kind.name = QStringLiteral("GIF");
        readerFormat = "gif";
        break;
    case ClassPng:
        kind.format = Format::Png;
        kind.name = QStringLiteral("PNG");
        readerFormat = "png";
        break;
    case ClassWebp:
        kind.format = Format::Webp;
        kind.name = QStringLiteral("WebP");
        readerFormat = "webp";
        break;
    case ClassAvif:
        kind.format = Format::Avif;
        kind.name = QStringLiteral("AVIF");
        // libavif reads it, whatever Qt's plugins know.
        kind.readable = PictureReader::canDecodeAvif();
        return kind;
    default: {
        // Whatever else Qt's readers know by its bytes (BMP, TIFF …).
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        readerFormat = reader.format();
        // Qt recognising nothing either gives Unknown, with no name.
        if (readerFormat.isEmpty()) {
            kind.format = Format::Unknown;
            return kind;
        }
        kind.format = Format::Other;
        kind.name = QString::fromLatin1(readerFormat).toUpper();
        kind.readable = true;
        return kind;
    }
    }
    // For the four classed formats, readability depends on the image plugins Qt has installed;
    // WebP without its plugin is named but not readable.
    kind.readable = QImageReader::supportedImageFormats().contains(readerFormat);
    return kind;
}

QString PictureKind::problemText(const QString &path)
{
    const PictureReader::Header header = PictureReader::header(path);
    if (!header.ok())
        return header.problem;
    // Only when the header is good is the whole file decoded, so this can be slow on a large file;
    // an empty problem means it decoded.
    return PictureReader::read(path).problem;
}
