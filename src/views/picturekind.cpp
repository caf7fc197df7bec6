#include "views/picturekind.h"

#include "crawl/picturecheck.h"
#include "crawl/urlinfo.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Enough for every signature, AVIF's list of brands included.
constexpr qint64 HeadBytes = 256;

} // namespace

PictureKind PictureKind::of(const QString &path)
{
    PictureKind kind;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kind;
    const QByteArray head = file.read(HeadBytes);
    file.close();
    QByteArray readerFormat;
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
        readerFormat = "avif";
        break;
    default: {
        // Whatever else Qt's readers know by its bytes (BMP, TIFF …).
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        readerFormat = reader.format();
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
    kind.readable = QImageReader::supportedImageFormats().contains(readerFormat);
    return kind;
}

QString PictureKind::problemText(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const PictureKind kind = of(path);
    switch (kind.format) {
    case Format::Missing:
        return QStringLiteral("The file %1 is gone or cannot be read.").arg(name);
    case Format::Unknown:
        return QStringLiteral("%1 holds no picture this program knows.").arg(name);
    default:
        break;
    }
    if (!kind.readable)
        return QStringLiteral("%1 is in the %2 format, which this system has no reader for.")
            .arg(name, kind.name);
    return QStringLiteral("%1 is in the %2 format but cannot be read: the file is damaged or cut short.")
        .arg(name, kind.name);
}
