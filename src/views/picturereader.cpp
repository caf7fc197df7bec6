#include "views/picturereader.h"

#include "views/picturekind.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <avif/avif.h>

#include <memory>

namespace {

using Failure = PictureReader::Failure;

int bitsPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_Grayscale16:
        return 16;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return 32;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 64;
    case QImage::Format_RGBX64:
        return 48;
    default:
        // RGB32 and the other formats without alpha hold three 8-bit samples.
        return 24;
    }
}

struct Problem
{
    Failure failure = Failure::None;
    QString text;
    QString brief;

    template <typename Result> Result into(Result result) const
    {
        result.failure = failure;
        result.problem = text;
        result.brief = brief;
        return result;
    }
};

QString briefOf(Failure failure, const PictureKind &kind)
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Missing:
        return QStringLiteral("file missing");
    case Failure::NotAPicture:
        return QStringLiteral("not a picture");
    case Failure::NoReader:
        return kind.name + QStringLiteral(": no reader on this system");
    case Failure::TooLarge:
        return kind.name + QStringLiteral(" too large");
    case Failure::Damaged:
        break;
    }
    return kind.name + QStringLiteral(" damaged");
}

QString sentenceOf(const QString &path, Failure failure, const PictureKind &kind, const QString &detail)
{
    const QString name = QFileInfo(path).fileName();
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::Missing:
        return QStringLiteral("The file %1 is gone or cannot be read.").arg(name);
    case Failure::NotAPicture:
        return QStringLiteral("%1 holds no picture this program knows.").arg(name);
    case Failure::NoReader:
        return QStringLiteral("%1 is in the %2 format, which this system has no reader for.")
            .arg(name, kind.name);
    case Failure::TooLarge:
        return QStringLiteral("%1 is too large to show: %2; this program decodes at most %3 million pixels.")
            .arg(name, detail)
            .arg(PictureReader::MaxAvifPixels / (1024 * 1024));
    case Failure::Damaged:
        break;
    }
    if (detail.isEmpty())
        return QStringLiteral("%1 is in the %2 format but cannot be read: the file is damaged or cut short.")
            .arg(name, kind.name);
    return QStringLiteral("%1 is in the %2 format but could not be decoded: %3.")
        .arg(name, kind.name, detail);
}

Problem problemOf(const QString &path, Failure failure, const PictureKind &kind, const QString &detail = {})
{
    return {failure, sentenceOf(path, failure, kind, detail), briefOf(failure, kind)};
}

// The kind's own failure, before any reader is asked.
Failure kindFailure(const PictureKind &kind)
{
    switch (kind.format) {
    case PictureKind::Format::Missing:
        return Failure::Missing;
    case PictureKind::Format::Unknown:
        return Failure::NotAPicture;
    default:
        return kind.readable ? Failure::None : Failure::NoReader;
    }
}

// ---- Qt's readers ----

// Every reader is made alike, so the grid, the list and the viewers agree
// about a picture's format and which way up it is.
void setUp(QImageReader &reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

bool quarterTurned(const QImageReader &reader)
{
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

PictureReader::Header qtHeader(const QString &path, const PictureKind &kind)
{
    PictureReader::Header header;
    QImageReader reader(path);
    setUp(reader);
    const QSize stored = reader.size();
    if (!reader.canRead() || !stored.isValid())
        return problemOf(path, Failure::Damaged, kind).into(header);
    header.size = quarterTurned(reader) ? stored.transposed() : stored;
    header.bitsPerPixel = bitsPerPixel(reader.imageFormat());
    return header;
}

PictureReader::Picture qtRead(const QString &path, const PictureKind &kind, const QSize &box)
{
    PictureReader::Picture picture;
    QImageReader reader(path);
    setUp(reader);
    const QSize stored = reader.size();
    const bool turned = quarterTurned(reader);
    const QSize shown = turned ? stored.transposed() : stored;
    if (box.isValid() && stored.isValid()) {
        // The reader scales before it turns the picture: the fit is worked
        // out as shown and turned back.
        const QSize fit = PictureReader::fitted(shown, box);
        reader.setScaledSize(turned ? fit.transposed() : fit);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return problemOf(path, Failure::Damaged, kind).into(picture);
    picture.size = stored.isValid() ? shown : image.size();
    picture.image = box.isValid() ? PictureReader::scaledToFit(image, box) : image;
    return picture;
}

// ---- libavif ----

struct DecoderDeleter
{
    void operator()(avifDecoder *decoder) const { avifDecoderDestroy(decoder); }
};
using AvifDecoder = std::unique_ptr<avifDecoder, DecoderDeleter>;

QString avifReason(avifResult result, const avifDecoder *decoder)
{
    QString reason = QString::fromUtf8(avifResultToString(result));
    if (decoder && decoder->diag.error[0] != '\0')
        reason += QStringLiteral(" (") + QString::fromUtf8(decoder->diag.error) + u')';
    return reason;
}

// libavif refuses a container whose size passes the decoder's limit while
// it parses; that is no damage, and the user is told so.
Problem avifParseProblem(const QString &path, const PictureKind &kind, avifResult result,
                         const avifDecoder *decoder)
{
    if (result == AVIF_RESULT_BMFF_PARSE_FAILED && decoder &&
        QByteArray(decoder->diag.error).contains("too large"))
        return problemOf(path, Failure::TooLarge, kind, QString::fromUtf8(decoder->diag.error));
    return problemOf(path, Failure::Damaged, kind, avifReason(result, decoder));
}

// Reads the container's boxes, not the picture data: enough for the size.
AvifDecoder openAvif(const QString &path, avifResult *result)
{
    AvifDecoder decoder(avifDecoderCreate());
    if (!decoder) {
        *result = AVIF_RESULT_OUT_OF_MEMORY;
        return decoder;
    }
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    // Browsers show files that miss a box the standard asks for (pixi, an
    // alpha plane's ispe); so do we.
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    // The bound holds for the container's size and for the AV1 decoder's
    // frames. libavif scales a frame to the container's size, so a file
    // that lies about it would otherwise allocate what it claims.
    decoder->imageSizeLimit = uint32_t(PictureReader::MaxAvifPixels);
    *result = avifDecoderSetIOFile(decoder.get(), QFile::encodeName(path).constData());
    if (*result == AVIF_RESULT_OK)
        *result = avifDecoderParse(decoder.get());
    return decoder;
}

// The part of the picture its clean aperture box keeps; the whole without one.
QRect cropOf(const avifImage &image)
{
    const QRect whole(0, 0, int(image.width), int(image.height));
    if (!(image.transformFlags & AVIF_TRANSFORM_CLAP))
        return whole;
    avifCropRect rect;
    avifDiagnostics diag;
    if (!avifCropRectConvertCleanApertureBox(&rect, &image.clap, image.width, image.height, image.yuvFormat,
                                             &diag))
        return whole;
    return QRect(int(rect.x), int(rect.y), int(rect.width), int(rect.height)).intersected(whole);
}

bool avifQuarterTurned(const avifImage &image)
{
    return (image.transformFlags & AVIF_TRANSFORM_IROT) && image.irot.angle % 2 == 1;
}

// Within the bound, or the problem that says by how much it is not.
Problem avifSizeProblem(const QString &path, const PictureKind &kind, const avifImage &image)
{
    if (image.width == 0 || image.height == 0)
        return problemOf(path, Failure::Damaged, kind, QStringLiteral("it has no pixels"));
    if (qint64(image.width) * qint64(image.height) > PictureReader::MaxAvifPixels)
        return problemOf(path, Failure::TooLarge, kind,
                         QStringLiteral("%1 × %2 pixels").arg(image.width).arg(image.height));
    return {};
}

PictureReader::Header avifHeader(const QString &path, const PictureKind &kind)
{
    PictureReader::Header header;
    avifResult result = AVIF_RESULT_OK;
    const AvifDecoder decoder = openAvif(path, &result);
    const Problem p = result == AVIF_RESULT_OK ? avifSizeProblem(path, kind, *decoder->image)
                                               : avifParseProblem(path, kind, result, decoder.get());
    if (p.failure != Failure::None)
        return p.into(header);
    const QSize size = cropOf(*decoder->image).size();
    header.size = avifQuarterTurned(*decoder->image) ? size.transposed() : size;
    header.bitsPerPixel = decoder->alphaPresent ? 32 : 24;
    return header;
}

PictureReader::Picture avifRead(const QString &path, const PictureKind &kind, const QSize &box)
{
    PictureReader::Picture picture;
    const auto fail = [&picture](const Problem &p) { return p.into(picture); };
    avifResult result = AVIF_RESULT_OK;
    const AvifDecoder decoder = openAvif(path, &result);
    if (result != AVIF_RESULT_OK)
        return fail(avifParseProblem(path, kind, result, decoder.get()));
    // Refused before the picture data is decoded, which would allocate it.
    if (const Problem p = avifSizeProblem(path, kind, *decoder->image); p.failure != Failure::None)
        return fail(p);
    result = avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK)
        return fail(problemOf(path, Failure::Damaged, kind, avifReason(result, decoder.get())));
    const avifImage &yuv = *decoder->image;
    // The AV1 data may disagree with the container about the size.
    if (const Problem p = avifSizeProblem(path, kind, yuv); p.failure != Failure::None)
        return fail(p);

    const bool alpha = yuv.alphaPlane != nullptr;
    QImage image(int(yuv.width), int(yuv.height), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull())
        return fail(problemOf(path, Failure::Damaged, kind, QStringLiteral("out of memory")));
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &yuv);
    // Eight bits of R, G, B, A in this order are Format_RGBA8888 on any
    // byte order; 10- and 12-bit pictures are brought down to it.
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.pixels = image.bits();
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    result = avifImageYUVToRGB(&yuv, &rgb);
    if (result != AVIF_RESULT_OK)
        return fail(problemOf(path, Failure::Damaged, kind, avifReason(result, nullptr)));

    // libavif leaves the picture as stored; the file's boxes say how it is
    // shown: crop, then rotation, then mirror.
    const QRect crop = cropOf(yuv);
    if (crop != image.rect())
        image = image.copy(crop);
    if ((yuv.transformFlags & AVIF_TRANSFORM_IROT) && yuv.irot.angle % 4 != 0)
        image = image.transformed(QTransform().rotate(-90.0 * (yuv.irot.angle % 4)));
    if (yuv.transformFlags & AVIF_TRANSFORM_IMIR)
        image = image.mirrored(yuv.imir.mode == 1, yuv.imir.mode == 0);
    picture.size = image.size();
    picture.image = box.isValid() ? PictureReader::scaledToFit(image, box) : image;
    return picture;
}

} // namespace

QSize PictureReader::fitted(const QSize &size, const QSize &box)
{
    if (!box.isValid() || (size.width() <= box.width() && size.height() <= box.height()))
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage PictureReader::scaledToFit(const QImage &image, const QSize &box)
{
    const QSize fit = fitted(image.size(), box);
    if (image.isNull() || fit == image.size())
        return image;
    // The fit keeps at least a pixel each way, where scaling to the box
    // would give a long thin picture no height at all.
    return image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool PictureReader::canDecodeAvif()
{
    static const bool can = avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_DECODE) != nullptr;
    return can;
}

PictureReader::Header PictureReader::header(const QString &path)
{
    const PictureKind kind = PictureKind::of(path);
    if (const Failure failure = kindFailure(kind); failure != Failure::None)
        return problemOf(path, failure, kind).into(Header());
    return kind.format == PictureKind::Format::Avif ? avifHeader(path, kind) : qtHeader(path, kind);
}

PictureReader::Picture PictureReader::read(const QString &path, const QSize &box)
{
    const PictureKind kind = PictureKind::of(path);
    if (const Failure failure = kindFailure(kind); failure != Failure::None)
        return problemOf(path, failure, kind).into(Picture());
    return kind.format == PictureKind::Format::Avif ? avifRead(path, kind, box) : qtRead(path, kind, box);
}
