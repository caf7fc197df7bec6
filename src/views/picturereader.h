#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads a saved picture for every view and the wallpaper, so that a picture
// shows the same everywhere. The file's bytes say what it is, never its name:
// a saved picture keeps the name it was served under, whatever it holds.
// AVIF goes through libavif (Debian's Qt has no reader for it), everything
// else through Qt's image readers. Pictures are shown the way their file says
// to turn them (EXIF orientation; AVIF's crop, rotation and mirror boxes).
// Safe on any thread.
class PictureReader
{
public:
    // What stands between a file and its picture.
    enum class Failure { None, Missing, NotAPicture, NoReader, Damaged, TooLarge };

    // Decoded size and depth, read from the header alone.
    struct Header
    {
        QSize size; // as shown, after the file's own turn
        int bitsPerPixel = 0;
        Failure failure = Failure::None;
        QString problem; // why there is no size, a sentence for the user
        QString brief;   // the same in a word or two, for a grid cell
        bool ok() const { return failure == Failure::None; }
    };

    struct Picture
    {
        QImage image;
        // The whole picture's size as shown, whatever box it was fitted to.
        QSize size;
        Failure failure = Failure::None;
        QString problem;
        QString brief;
        bool ok() const { return failure == Failure::None; }
    };

    // An AVIF is decoded whole before it can be scaled, so its size is
    // bounded: 64 million pixels are 256 MB as RGBA, the bound Qt's own
    // readers keep to by default. A file that claims more is refused, not
    // allocated.
    static constexpr qint64 MaxAvifPixels = 64LL * 1024 * 1024;

    static Header header(const QString &path);
    // The picture as shown; with a valid `box`, scaled down to fit it (never
    // up), which lets JPEGs shrink while they decode.
    static Picture read(const QString &path, const QSize &box = QSize());

    // A size shrunk to fit the box, never enlarged, and the image shrunk so:
    // the way every view shrinks a picture.
    static QSize fitted(const QSize &size, const QSize &box);
    static QImage scaledToFit(const QImage &image, const QSize &box);

    // This system's libavif has an AV1 decoder.
    static bool canDecodeAvif();
};
