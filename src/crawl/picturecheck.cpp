#include "crawl/picturecheck.h"

#include "crawl/crawltexts.h"
#include "crawl/urlinfo.h"
#include "html/addressrules.h"
#include "settings/textrules.h"

#include <algorithm>

namespace {

// Longest file name we write, in bytes (file systems allow 255; "(n)" may follow).
constexpr int FileNameLimit = 200;

QString typeExtension(int type)
{
    switch (type) {
    case ClassGif:
        return QStringLiteral(".gif");
    case ClassPng:
        return QStringLiteral(".png");
    default:
        return QStringLiteral(".jpg");
    }
}

// The end mark of each format, near the end of the body (some servers add a few bytes).
bool pictureIsWhole(int type, QByteArrayView body)
{
    const QByteArrayView tail = body.last(qMin<qsizetype>(body.size(), 64));
    switch (type) {
    case ClassGif:
        return tail.contains(char(0x3B));
    case ClassPng:
        return tail.contains("IEND");
    default:
        return tail.contains("\xFF\xD9");
    }
}

// Longer than 103 bytes, and no "HTML" (any case) starting in the first 100.
bool bodyLooksLikePicture(QByteArrayView body)
{
    if (body.size() <= 103)
        return false;
    for (qsizetype i = 0; i < 100; ++i) {
        if (qstrnicmp(body.constData() + i, 4, "HTML", 4) == 0)
            return false;
    }
    return true;
}

// Shortens a file name to the limit, keeping its extension, never inside a character.
QString shortenFileName(const QString &name)
{
    if (name.toUtf8().size() <= FileNameLimit)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot > 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
    QString base = name.left(name.size() - ext.size());
    while (!base.isEmpty() && (base + ext).toUtf8().size() > FileNameLimit) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + ext;
}

quint32 bigEndian(QByteArrayView b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// The frame header (SOF0 to SOF15, but not DHT, JPG or DAC) carries the size;
// segments before it are skipped by their lengths, so an Exif thumbnail
// inside APP1 is never taken for the picture.
QSize jpegSize(QByteArrayView b)
{
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (quint8(b[at]) != 0xFF)
            return {};
        const quint8 marker = quint8(b[at + 1]);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2; // no length follows
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return {}; // the end, or scan data, before any frame header
        const qsizetype length = bigEndian(b, at + 2, 2);
        if (length < 2)
            return {};
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > b.size())
                return {};
            return QSize(int(bigEndian(b, at + 7, 2)), int(bigEndian(b, at + 5, 2)));
        }
        at += 2 + length;
    }
    return {};
}

} // namespace

QSize pictureHeaderSize(int type, QByteArrayView b)
{
    switch (type) {
    case ClassPng:
        // The signature, then the IHDR chunk: length, type, width, height.
        if (b.size() < 24 || b.sliced(12, 4) != "IHDR")
            return {};
        if (bigEndian(b, 16, 4) > 0x7FFFFFFF || bigEndian(b, 20, 4) > 0x7FFFFFFF)
            return {};
        return QSize(int(bigEndian(b, 16, 4)), int(bigEndian(b, 20, 4)));
    case ClassGif:
        // The logical screen size, little-endian, after "GIF89a".
        if (b.size() < 10)
            return {};
        return QSize(quint8(b[6]) | quint8(b[7]) << 8, quint8(b[8]) | quint8(b[9]) << 8);
    case ClassJpeg:
        return jpegSize(b);
    default:
        return {};
    }
}

int pictureFormatOf(QByteArrayView body)
{
    if (body.startsWith("\xFF\xD8\xFF"))
        return ClassJpeg;
    if (body.startsWith("\x89PNG\r\n\x1A\n"))
        return ClassPng;
    if (body.startsWith("GIF87a") || body.startsWith("GIF89a"))
        return ClassGif;
    return -1;
}

PictureCheck checkPictureBody(QByteArrayView body)
{
    PictureCheck check;
    if (!bodyLooksLikePicture(body))
        return check;
    const int type = pictureFormatOf(body);
    if (type < 0 || !pictureIsWhole(type, body))
        return check;
    // A header parse, not a decode of every picture.
    const QSize size = pictureHeaderSize(type, body);
    if (!size.isValid() || size.isEmpty())
        return check;
    check.type = type;
    check.size = size;
    return check;
}

QString pictureFileName(const QString &address, int type, int saveMode, const QDateTime &now)
{
    QString source = address.mid(address.lastIndexOf(u'/') + 1);
    if (std::all_of(source.cbegin(), source.cend(), [](QChar c) { return c == u'.' || c.isSpace(); }))
        source = QStringLiteral("picture") + typeExtension(type);
    QString name = saveMode == 1 ? timeStampedName(source, now) : source;
    name = shortenFileName(fileNameSafe(name));
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("picture") + typeExtension(type);
    return name;
}
