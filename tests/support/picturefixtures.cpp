/*
 * Builds the image fixtures the display tests share: test-data files and pictures encoded through
 * Qt's writers, listed by shown() with the size and half colours each must display as, and by
 * refused() with the grid text and message start each must produce. mismatch() checks a decoded
 * image against such an entry by its size, then by one pixel in each half compared with near().
 */
#include "picturefixtures.h"

#include "testfiles.h"
#include "testimages.h"

#include <QBuffer>
#include <QImageWriter>

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Clear(0, 0, 0, 0);

// The opaque AVIF with its ispe box saying another size.
QByteArray withExtents(QByteArray avif, quint32 width, quint32 height)
{
    // Overwrites the first ispe box's fields in place, most significant byte first: after the type
    // come four bytes of version and flags, then width at offset 8 and height at 12. 10000 is
    // written as 00 00 27 10. Without an ispe box the result is empty.
    const qsizetype at = avif.indexOf("ispe");
    if (at < 0)
        return {};
    for (int i = 0; i < 4; ++i) {
        avif[at + 8 + i] = char((width >> (24 - 8 * i)) & 0xff);
        avif[at + 12 + i] = char((height >> (24 - 8 * i)) & 0xff);
    }
    return avif;
}

// A PNG whose header reads and whose compressed data is noise.
QByteArray damagedPng()
{
    QByteArray png = TestImages::png(40, 20);
    // The two bytes after the chunk type, the start of the zlib stream, are kept and up to 20
    // bytes after them replaced by a pattern, so the header still reads while the compressed data
    // becomes noise.
    const qsizetype at = png.indexOf("IDAT");
    for (qsizetype i = at + 6; i < at + 26 && i < png.size(); ++i)
        png[i] = char(i * 37);
    return png;
}

} // namespace

namespace PictureFixtures {

bool near(const QColor &seen, const QColor &wanted)
{
    // Each channel may differ by up to 48: (230, 20, 10, 255) counts as red, its differences being
    // 25, 20, 10 and 0. For a transparent wanted colour only the seen alpha is checked, and it
    // must be at most 48.
    constexpr int Slack = 48;
    // A transparent pixel has no colour to compare.
    if (wanted.alpha() == 0)
        return seen.alpha() <= Slack;
    return qAbs(seen.red() - wanted.red()) <= Slack && qAbs(seen.green() - wanted.green()) <= Slack &&
           qAbs(seen.blue() - wanted.blue()) <= Slack && qAbs(seen.alpha() - wanted.alpha()) <= Slack;
}

QByteArray data(const char *name)
{
    return readAll(QStringLiteral(SNAPDREDGE_TEST_DATA) + u'/' + QLatin1String(name));
}

QImage halves(int width, int height)
{
    // With an odd width the blue half is one column wider: for 41, columns 0 to 19 are red and 20
    // to 40 blue.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Blue);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x)
            image.setPixelColor(x, y, Red);
    }
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A failed write only prints a warning; whatever reached the buffer, possibly nothing, is
    // returned.
    writer.setQuality(100);
    if (!writer.write(image))
        qWarning("PictureFixtures: cannot write %s: %s", format, qPrintable(writer.errorString()));
    return out;
}

QList<Shown> shown()
{
    const QByteArray avif = data("red-blue-40x20.avif");
    // Turned entries expect width and height swapped; the anticlockwise irot turn moves the red
    // left half to the bottom, so blue comes first, while the clockwise Exif turn puts red on top.
    // The AVIF with alpha expects 32 bits per pixel, the others 24.
    return {
        {"AVIF, a time stamp after its dot", QStringLiteral("a._13-12-2026_12-06-31avif"), avif,
         QSize(40, 20), 24, Red, Blue},
        {"AVIF with alpha", QStringLiteral("clear.avif"), data("red-clear-40x20.avif"), QSize(40, 20), 32,
         Red, Clear},
        {"AVIF under a .jpg name", QStringLiteral("photo.jpg"), avif, QSize(40, 20), 24, Red, Blue},
        // Stored 40 x 20 and turned a quarter anticlockwise.
        {"AVIF turned by its irot box", QStringLiteral("turned.avif"), data("red-blue-40x20-irot1.avif"),
         QSize(20, 40), 24, Blue, Red},
        {"WebP under a .jpg name", QStringLiteral("w.jpg"), encoded(halves(40, 20), "webp"), QSize(40, 20),
         24, Red, Blue},
        {"JPEG under an .avif name", QStringLiteral("p.avif"), encoded(halves(40, 20), "jpeg"), QSize(40, 20),
         24, Red, Blue},
        // Stored 40 x 20; its Exif orientation 6 turns it a quarter clockwise.
        {"JPEG turned by EXIF orientation 6", QStringLiteral("exif6.jpg"),
         data("exif-orientation6-40x20.jpg"), QSize(20, 40), 24, Red, Blue},
        {"WebP larger than a cell", QStringLiteral("big.webp"), encoded(halves(400, 200), "webp"),
         QSize(400, 200), 24, Red, Blue},
    };
}

QList<Refused> refused()
{
    // Each damaged AVIF derives from this valid file: its last 40 bytes cut, only its first 100
    // kept, or its ispe box made to claim 10000 x 10000.
    const QByteArray avif = data("red-blue-40x20.avif");
    return {
        // Its boxes read; its picture data is cut.
        {"AVIF cut short", QStringLiteral("cut.avif"), avif.left(avif.size() - 40),
         QStringLiteral("AVIF damaged"),
         QStringLiteral("cut.avif is in the AVIF format but could not be decoded: ")},
        {"AVIF cut in its boxes", QStringLiteral("head.avif"), avif.left(100), QStringLiteral("AVIF damaged"),
         QStringLiteral("head.avif is in the AVIF format but could not be decoded: ")},
        {"AVIF whose data is no AV1", QStringLiteral("fake.avif"), TestImages::avif(64, 48),
         QStringLiteral("AVIF damaged"),
         QStringLiteral("fake.avif is in the AVIF format but could not be decoded: ")},
        {"PNG whose data is damaged", QStringLiteral("bad.png"), damagedPng(), QStringLiteral("PNG damaged"),
         QStringLiteral("bad.png is in the PNG format but cannot be read: ")},
        // 100 million pixels claimed by a file of a few hundred bytes.
        {"AVIF claiming 10000 x 10000", QStringLiteral("huge.avif"), withExtents(avif, 10000, 10000),
         QStringLiteral("AVIF too large"), QStringLiteral("huge.avif is too large to show: ")},
    };
}

QString mismatch(const QImage &image, const QSize &size, const QColor &first, const QColor &second)
{
    // A wrong size is reported before any colour is looked at.
    if (image.size() != size)
        return QStringLiteral("%1 x %2, not %3 x %4")
            .arg(image.width())
            .arg(image.height())
            .arg(size.width())
            .arg(size.height());
    // A square counts as across. Samples sit at a quarter and three quarters of the longer side,
    // centred on the other: 40 x 20 gives (10, 10) and (30, 10), 20 x 40 gives (10, 10) and (10,
    // 30).
    const bool across = size.width() >= size.height();
    const QPoint a =
        across ? QPoint(size.width() / 4, size.height() / 2) : QPoint(size.width() / 2, size.height() / 4);
    const QPoint b = across ? QPoint(size.width() * 3 / 4, size.height() / 2)
                            : QPoint(size.width() / 2, size.height() * 3 / 4);
    const QColor seenA = image.pixelColor(a);
    const QColor seenB = image.pixelColor(b);
    if (near(seenA, first) && near(seenB, second))
        return {};
    return QStringLiteral("halves %1 and %2, not %3 and %4")
        .arg(seenA.name(QColor::HexArgb), seenB.name(QColor::HexArgb), first.name(QColor::HexArgb),
             second.name(QColor::HexArgb));
}

} // namespace PictureFixtures
