/*
 * Generates picture files in memory for the tests. It covers a seeded drawing encoded through Qt's
 * image writers, a GIF89a encoder built by hand, an AVIF header made by hand, and JPEGs grown by
 * comment segments. The drawing and the noise image take all their randomness from a
 * QRandomGenerator seeded by the caller's seed, so equal arguments give equal pixels. encodeGif
 * writes the header and the first frame's colour table, then for each frame an image descriptor
 * and its pixel indices, packed by lzwLiterals through BitWriter. jpegOfSize searches picture
 * sizes for a noise JPEG just under a byte target, then fills the gap with comment segments.
 */
#include "testimages.h"

#include <QBuffer>
#include <QImageWriter>
#include <QList>
#include <QRandomGenerator>

#include <cmath>

namespace {

QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's default, which is how png and webp call it.
    if (quality >= 0)
        writer.setQuality(quality);
    // A failed write only warns; the caller gets whatever reached the buffer, which is how webp()
    // can return empty bytes.
    if (!writer.write(image))
        qWarning("TestImages: cannot write %s: %s", format, qPrintable(writer.errorString()));
    return out;
}

QImage noise(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The generator seed is a fixed function of the test seed, so a given seed always yields the
    // same noise.
    QRandomGenerator random(quint32(seed) * 2654435761u + 1);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

void putLe16(QByteArray &out, int value)
{
    // Little-endian: 320 is written as 0x40 then 0x01.
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

// Packs LZW codes least significant bit first, as GIF wants.
class BitWriter
{
public:
    void put(int code, int width)
    {
        // New bits go above those still pending; since m_count is below 8 after each put, codes up
        // to 24 bits wide fit in the 32-bit buffer.
        m_bits |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes += char(m_bits & 0xff);
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        // The last partial byte is written with its unused high bits zero.
        if (m_count > 0)
            m_bytes += char(m_bits & 0xff);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

// LZW without compression: only literal codes, with a clear code before the
// decoder's table would grow far enough to widen the codes. Valid for every
// decoder and simple enough to trust.
QByteArray lzwLiterals(const QByteArray &indices, int minCodeSize)
{
    // The clear code is 2^minCodeSize and end-of-information the code after it; all codes here are
    // one bit wider than the minimum size.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    const int width = minCodeSize + 1;
    // At most run literals follow each clear, which keeps the decoder's next free code below
    // 2^width so the width never changes. For minCodeSize 8 that is clear 256, end 257, width 9,
    // run 253; for minCodeSize 2 it is clear 4, width 3, run 1, so a clear precedes every literal.
    const int run = qMax(1, clear - 3);
    BitWriter bits;
    // Starting the counter at run forces a clear code before the first literal.
    int sinceClear = run;
    for (const char index : indices) {
        if (sinceClear == run) {
            bits.put(clear, width);
            sinceClear = 0;
        }
        // Casting through quint8 keeps an index of 128 or more from becoming negative before it is
        // shifted into the buffer.
        bits.put(quint8(index), width);
        ++sinceClear;
    }
    bits.put(end, width);
    const QByteArray data = bits.finish();

    QByteArray out;
    out += char(minCodeSize);
    // The code stream goes out as sub-blocks of at most 255 bytes, each led by its length byte,
    // and a zero-length block ends the image data.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    out += '\0';
    return out;
}

// Every frame must be Format_Indexed8 with the first frame's colour table.
QByteArray encodeGif(const QList<QImage> &frames, int delayCentiseconds)
{
    const QImage &first = frames.first();
    QList<QRgb> colors = first.colorTable();
    // bits is the smallest exponent whose table holds every colour, at least 1: 3 colours give
    // bits 2 and a table padded with black to 4 entries.
    int bits = 1;
    while ((1 << bits) < colors.size())
        ++bits;
    colors.resize(1 << bits, qRgb(0, 0, 0));

    QByteArray out = "GIF89a";
    putLe16(out, first.width());
    putLe16(out, first.height());
    // The packed byte sets the global-table flag and writes bits-1 as both colour resolution and
    // table size.
    out += char(0x80 | ((bits - 1) << 4) | (bits - 1));
    out += '\0'; // background colour index
    out += '\0'; // pixel aspect ratio
    for (const QRgb c : std::as_const(colors)) {
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    const bool animated = frames.size() > 1;
    if (animated) {
        out += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
        putLe16(out, 0); // loop for ever
        out += '\0';
    }
    for (const QImage &frame : frames) {
        if (animated) {
            out += QByteArray("\x21\xf9\x04\x04", 4); // graphic control: keep the frame
            putLe16(out, delayCentiseconds);
            out += '\0'; // no transparent colour
            out += '\0';
        }
        out += '\x2c';
        putLe16(out, 0);
        putLe16(out, 0);
        putLe16(out, frame.width());
        putLe16(out, frame.height());
        out += '\0'; // no local colour table, not interlaced
        QByteArray indices;
        indices.reserve(qsizetype(frame.width()) * frame.height());
        // Copies exactly width bytes per row, because Indexed8 scanlines are padded to a multiple
        // of 4 bytes.
        for (int y = 0; y < frame.height(); ++y)
            indices.append(reinterpret_cast<const char *>(frame.constScanLine(y)), frame.width());
        // A GIF minimum code size is never below 2, so a 2-colour table (bits 1) still uses 2.
        out += lzwLiterals(indices, qMax(2, bits));
    }
    out += '\x3b';
    return out;
}

QImage indexed(const QImage &image, const QList<QRgb> &colors)
{
    // With no table, Qt chooses the palette; with one, the image is mapped onto it, which
    // animatedGif needs so both frames fit the single global table.
    if (colors.isEmpty())
        return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    return image.convertToFormat(QImage::Format_Indexed8, colors, Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace

namespace TestImages {

QImage drawing(int width, int height, int seed)
{
    // Sizes below 1 are raised to 1, so a zero or negative request still gives a valid image.
    QImage image(qMax(1, width), qMax(1, height), QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) * 2246822519u + 7);
    const int hue = int(random.bounded(360));
    struct Disc
    {
        double x, y, r;
        QRgb color;
    };
    QList<Disc> discs;
    for (int i = 0; i < 4; ++i) {
        // Each disc's hue lies 60 to 299 degrees from the background hue, so a disc never takes
        // the background's colour.
        const QColor c = QColor::fromHsv((hue + 60 + int(random.bounded(240))) % 360, 200, 230);
        discs.append({random.bounded(1.0) * image.width(), random.bounded(1.0) * image.height(),
                      (0.1 + random.bounded(0.25)) * qMin(image.width(), image.height()) + 1, c.rgb()});
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Brightness grows from 90 at the top left towards 230 at the bottom right: in a
            // 320x240 drawing, pixel (319,239) gives 90 + 140*558/560 = 229.
            const int value = 90 + 140 * (x + y) / (image.width() + image.height());
            QRgb pixel = QColor::fromHsv(hue, 120, value).rgb();
            for (const Disc &d : std::as_const(discs)) {
                // Discs are tested in order, so a later disc covers an earlier one where they
                // overlap.
                if (std::hypot(x - d.x, y - d.y) < d.r)
                    pixel = d.color;
            }
            line[x] = pixel;
        }
    }
    return image;
}

QByteArray jpeg(int width, int height, int seed, int quality)
{
    return encode(drawing(width, height, seed), "jpeg", quality);
}

QByteArray png(int width, int height, int seed)
{
    return encode(drawing(width, height, seed), "png");
}

QByteArray webp(int width, int height, int seed)
{
    return encode(drawing(width, height, seed), "webp");
}

QByteArray avif(int width, int height, int dataBytes)
{
    // Each box is a 32-bit big-endian size that counts its own 8-byte header, then the four-letter
    // type, then the content.
    const auto box = [](const QByteArray &type, const QByteArray &content) {
        const quint32 size = quint32(8 + content.size());
        QByteArray b;
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((size >> shift) & 0xFF));
        return b + type + content;
    };
    const auto u32 = [](quint32 v) {
        QByteArray b;
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xFF));
        return b;
    };
    const QByteArray ftyp = box("ftyp", "avif" + u32(0) + "mif1avifmiaf");
    // The ispe property carries the width and height that a reader can report from the header
    // alone.
    const QByteArray ispe = box("ispe", u32(0) + u32(quint32(width)) + u32(quint32(height)));
    const QByteArray meta =
        box("meta", u32(0) + box("hdlr", u32(0) + u32(0) + "pict" + QByteArray(13, '\0')) +
                        box("iprp", box("ipco", ispe)));
    // mdat holds dataBytes of filler in place of coded picture data, so dataBytes sets the file's
    // size.
    return ftyp + meta + box("mdat", QByteArray(dataBytes, '\x5A'));
}

QByteArray gif(int width, int height, int seed)
{
    return encodeGif({indexed(drawing(width, height, seed), {})}, 0);
}

QByteArray animatedGif(int width, int height, int seed)
{
    const QImage first = indexed(drawing(width, height, seed), {});
    // The second frame is mapped onto the first frame's table, because encodeGif writes only that
    // table and the frames switch every 50 centiseconds.
    const QImage second = indexed(drawing(width, height, seed + 1), first.colorTable());
    return encodeGif({first, second}, 50);
}

QByteArray tinyGif()
{
    QImage image(1, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Index 1 is the second colour in the table, so the single pixel is black.
    image.setPixel(0, 0, 1);
    return encodeGif({image}, 0);
}

QByteArray withComment(const QByteArray &jpeg, const QByteArray &comment)
{
    // Anything that does not begin with the JPEG start marker comes back unchanged.
    if (!jpeg.startsWith("\xff\xd8"))
        return jpeg;
    QByteArray out = jpeg.left(2);
    // A segment's length counts its own two length bytes, so one segment carries at most 65535 - 2
    // = 65533 bytes; longer comments are split across several segments.
    for (qsizetype at = 0; at < comment.size(); at += 65533) {
        const QByteArray piece = comment.mid(at, 65533);
        out += "\xff\xfe";
        out += char(((piece.size() + 2) >> 8) & 0xff);
        out += char((piece.size() + 2) & 0xff);
        out += piece;
    }
    out += jpeg.mid(2);
    return out;
}

QByteArray jpegOfSize(qsizetype bytes, int seed, QSize *dimensions)
{
    constexpr int quality = 85;
    // A segment header costs 4 bytes and cannot be empty, so leave room
    // for the smallest padding.
    const qsizetype target = bytes - 5;
    // The first guess assumes about 1.5 bytes of JPEG per pixel of noise at this quality, and
    // never less than 64 pixels.
    double area = qMax<double>(64, double(target) / 1.5);
    QByteArray best;
    QSize bestSize;
    for (int attempt = 0; attempt < 12; ++attempt) {
        // Keeps a 4:3 shape: an area of 12000 gives height 94 and width 125, and neither side
        // drops below 8.
        const int height = qMax(8, int(std::sqrt(area * 3 / 4)));
        const int width = qMax(8, height * 4 / 3);
        const QByteArray candidate = encode(noise(width, height, seed), "jpeg", quality);
        // Of the candidates that fit under target, the largest one is kept.
        if (candidate.size() <= target && candidate.size() > best.size()) {
            best = candidate;
            bestSize = QSize(width, height);
        }
        // Once the search has shrunk to 8x8 without anything fitting, that smallest JPEG is taken
        // even though it exceeds target.
        if (best.isEmpty() && width == 8 && height == 8) {
            best = candidate;
            bestSize = QSize(width, height);
            break;
        }
        // The next area is scaled by how far off this candidate was, with a further 3% cut after
        // an overshoot; a fitting candidate within 8% of target ends the search, and there are at
        // most 12 tries.
        const double ratio = double(target) / double(candidate.size());
        if (candidate.size() <= target && ratio < 1.08)
            break;
        area *= ratio * (candidate.size() > target ? 0.97 : 1.0);
    }
    if (dimensions)
        *dimensions = bestSize;
    // Only the 8x8 fallback can reach bytes here, since every other kept candidate is at most
    // bytes - 5.
    if (best.size() >= bytes)
        return best;
    // The padding goes in as one or more comment segments of at least one
    // byte each; a remainder too small for a segment is absorbed by
    // shortening the one before it.
    qsizetype missing = bytes - best.size();
    QByteArray out = best.left(2);
    while (missing > 0) {
        // Each segment adds payload + 4 bytes. If missing is 65540, a full 65533 payload would
        // leave 3 bytes, too few for a segment. The payload therefore drops to 65528, leaving 8
        // for a second segment of payload 4.
        qsizetype payload = qMin<qsizetype>(missing - 4, 65533);
        if (missing - (payload + 4) > 0 && missing - (payload + 4) < 5)
            payload -= 5;
        out += "\xff\xfe";
        out += char(((payload + 2) >> 8) & 0xff);
        out += char((payload + 2) & 0xff);
        out += QByteArray(payload, 'x');
        missing -= payload + 4;
    }
    // The padding segments sit right after the start marker, ahead of the JPEG's own segments.
    out += best.mid(2);
    return out;
}

} // namespace TestImages
