#include "crawl/picturecheck.h"

#include "html/urlinfo.h"

#include <algorithm>

namespace {

quint32 littleEndian(QByteArrayView b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

quint32 bigEndian(QByteArrayView b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// The boxes of an ISO media file (AVIF) from `at` to `end`: type and the
// range of its content. A box that claims more than there is ends the walk.
struct Box
{
    QByteArrayView type;
    qsizetype content = 0;
    qsizetype end = 0;
};

bool nextBox(QByteArrayView b, qsizetype &at, qsizetype end, Box *box)
{
    if (at + 8 > end)
        return false;
    quint64 size = bigEndian(b, at, 4);
    qsizetype header = 8;
    if (size == 1) {
        if (at + 16 > end)
            return false;
        size = quint64(bigEndian(b, at + 8, 4)) << 32 | bigEndian(b, at + 12, 4);
        header = 16;
    } else if (size == 0) {
        size = quint64(end - at); // to the end of its container
    }
    if (size < quint64(header) || size > quint64(end - at))
        return false;
    box->type = b.sliced(at + 4, 4);
    box->content = at + header;
    box->end = at + qsizetype(size);
    at = box->end;
    return true;
}

// The boxes of an AVIF file cover it whole; a cut transfer ends inside one.
bool avifIsWhole(QByteArrayView b)
{
    qsizetype at = 0;
    Box box;
    while (nextBox(b, at, b.size(), &box)) {
        if (at == b.size())
            return true;
    }
    return false;
}

// The image spatial extents property: meta > iprp > ipco > ispe.
QSize avifSize(QByteArrayView b)
{
    const auto child = [&b](qsizetype from, qsizetype to, QByteArrayView type, Box *found) {
        Box box;
        for (qsizetype at = from; nextBox(b, at, to, &box);) {
            if (box.type == type) {
                *found = box;
                return true;
            }
        }
        return false;
    };
    Box meta;
    Box iprp;
    Box ipco;
    Box ispe;
    // "meta" is a full box: four bytes of version and flags before its children.
    if (!child(0, b.size(), "meta", &meta) || !child(meta.content + 4, meta.end, "iprp", &iprp) ||
        !child(iprp.content, iprp.end, "ipco", &ipco) || !child(ipco.content, ipco.end, "ispe", &ispe) ||
        ispe.end - ispe.content < 12)
        return {};
    const quint32 width = bigEndian(b, ispe.content + 4, 4);
    const quint32 height = bigEndian(b, ispe.content + 8, 4);
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return {};
    // A quarter or three quarters turn ("irot") shows it the other way round.
    Box irot;
    const bool turned = child(ipco.content, ipco.end, "irot", &irot) && irot.end > irot.content &&
                        (quint8(b[irot.content]) & 1) == 1;
    return turned ? QSize(int(height), int(width)) : QSize(int(width), int(height));
}

// A WebP is a RIFF file: "RIFF", the size of what follows, "WEBP", then
// its chunks; the frame's size is in the first one.
QSize webpSize(QByteArrayView b)
{
    if (b.size() < 30)
        return {};
    const QByteArrayView chunk = b.sliced(12, 4);
    if (chunk == "VP8X") // canvas width and height less one, 24 bits each
        return QSize(int(littleEndian(b, 24, 3)) + 1, int(littleEndian(b, 27, 3)) + 1);
    if (chunk == "VP8L") { // a signature byte, then 14 bits each, less one
        if (quint8(b[20]) != 0x2F)
            return {};
        const quint32 bits = littleEndian(b, 21, 4);
        return QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
    }
    if (chunk == "VP8 ") { // a key frame's start code, then 14 bits each
        if (quint8(b[23]) != 0x9D || quint8(b[24]) != 0x01 || quint8(b[25]) != 0x2A)
            return {};
        return QSize(int(littleEndian(b, 26, 2) & 0x3FFF), int(littleEndian(b, 28, 2) & 0x3FFF));
    }
    return {};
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
    case ClassWebp:
        // The RIFF header gives the length; anything short of it was cut.
        return body.size() >= 12 && body.size() >= qsizetype(littleEndian(body, 4, 4)) + 8;
    case ClassAvif:
        return avifIsWhole(body);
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

// The frame header (SOF0 to SOF15, but not DHT, JPG or DAC) carries the size;
// segments before it are skipped by their lengths, so an Exif thumbnail
// inside APP1 is never taken for the picture.
// The EXIF orientation (1 to 8) of an APP1 segment's content, 1 when it has
// none. Viewers turn the picture by it; 5 to 8 swap width and height.
int exifOrientation(QByteArrayView app1)
{
    if (app1.size() < 14 || !app1.startsWith(QByteArrayView("Exif\0\0", 6)))
        return 1;
    const QByteArrayView tiff = app1.sliced(6);
    const bool little = tiff.startsWith("II");
    if (!little && !tiff.startsWith("MM"))
        return 1;
    const auto read = [&tiff, little](qsizetype at, int bytes) -> qint64 {
        if (at < 0 || at + bytes > tiff.size())
            return -1;
        return little ? littleEndian(tiff, at, bytes) : bigEndian(tiff, at, bytes);
    };
    const qint64 ifd = read(4, 4);
    const qint64 count = read(ifd, 2);
    for (qint64 i = 0; ifd >= 8 && i < count && i < 512; ++i) {
        const qint64 entry = ifd + 2 + i * 12;
        if (read(entry, 2) == 0x0112) {
            const qint64 value = read(entry + 8, 2);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
        if (read(entry, 2) < 0)
            break;
    }
    return 1;
}

QSize jpegSize(QByteArrayView b)
{
    int orientation = 1;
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
            const QSize stored(int(bigEndian(b, at + 7, 2)), int(bigEndian(b, at + 5, 2)));
            return orientation >= 5 ? stored.transposed() : stored;
        }
        if (marker == 0xE1 && orientation == 1 && at + 4 < b.size())
            orientation = exifOrientation(b.sliced(at + 4, qMin<qsizetype>(length - 2, b.size() - at - 4)));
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
    case ClassWebp:
        return webpSize(b);
    case ClassAvif:
        return avifSize(b);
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
    if (body.size() >= 12 && body.startsWith("RIFF") && body.sliced(8, 4) == "WEBP")
        return ClassWebp;
    // An ISO media file whose brand, or one of its compatible brands, is AVIF.
    if (body.size() >= 16 && body.sliced(4, 4) == "ftyp") {
        const qsizetype end = qMin<qsizetype>(body.size(), bigEndian(body, 0, 4));
        for (qsizetype at = 8; at + 4 <= end; at += 4) {
            if (at == 12)
                continue; // the minor version
            const QByteArrayView brand = body.sliced(at, 4);
            if (brand == "avif" || brand == "avis")
                return ClassAvif;
        }
    }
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
