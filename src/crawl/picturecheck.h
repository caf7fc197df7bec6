#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QSize>
#include <QString>

// The picture format the bytes themselves say (ClassJpeg, ClassGif,
// ClassPng, ClassWebp or ClassAvif), by their signature; -1 for anything else. The bytes decide, not
// the Content-Type or the name: servers send PNGs under .jpg names.
int pictureFormatOf(QByteArrayView body);

// The width and height a picture's header declares, read without decoding;
// an invalid size when the header is cut or malformed.
QSize pictureHeaderSize(int type, QByteArrayView body);

// A body the saver takes: long enough, no HTML near its start, a picture
// format whose header reads and whose end mark is there (a cut transfer
// lacks it). Type is the format, or -1 when the body is refused.
struct PictureCheck
{
    int type = -1;
    QSize size;
};
PictureCheck checkPictureBody(QByteArrayView body);
