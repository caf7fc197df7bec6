#pragma once

#include <QString>

// What a picture file holds, told by its first bytes and never by its name:
// a saved picture keeps whatever name it was served under, a time stamp may
// sit where a name's ending was, and servers send PNGs as ".jpg".
struct PictureKind
{
    enum class Format { Missing, Unknown, Jpeg, Gif, Png, Webp, Avif, Other };

    Format format = Format::Missing;
    // "JPEG", "WebP", "AVIF", "BMP" …; empty when the bytes are no picture.
    QString name;
    // This system has a reader for the format.
    bool readable = false;

    // Reads the start of the file (safe on any thread).
    static PictureKind of(const QString &path);

    // Why the file at `path` shows no picture, to be read by the user: gone,
    // of a format this system has no reader for, not a picture, damaged or
    // too large (PictureReader's words); empty when it shows.
    static QString problemText(const QString &path);
};
