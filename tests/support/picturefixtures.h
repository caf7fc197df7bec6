#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Pictures that the grid, the list and the viewers must all show the same
// way, whatever name they are saved under, and files none of them can show.
// Every picture is two halves along its longer side (red then blue, as
// tests/data/make-pictures.sh draws them), so two pixels tell whether it
// decoded and which way up it is shown.
namespace PictureFixtures {

// The bytes of a file in tests/data; empty when it cannot be read.
QByteArray data(const char *name);

// Red on the left half, blue on the right.
QImage halves(int width, int height);
// Through Qt's writers, at the best quality.
QByteArray encoded(const QImage &image, const char *format);

struct Shown
{
    const char *row;
    QString name; // what it is saved under
    QByteArray bytes;
    QSize size; // as shown, before a thumbnail is scaled
    int bitsPerPixel;
    QColor first;  // in the middle of the first half along the longer side
    QColor second; // and of the second
};
QList<Shown> shown();

struct Refused
{
    const char *row;
    QString name;
    QByteArray bytes;
    QString cell; // the words in its grid cell
    QString says; // how the viewers' message starts
};
QList<Refused> refused();

// The colours are the same but for what a lossy format changes.
bool near(const QColor &seen, const QColor &wanted);

// Why `image` is not the expected picture (its size, or its colour in the
// middle of each half); empty when it is.
QString mismatch(const QImage &image, const QSize &size, const QColor &first, const QColor &second);

} // namespace PictureFixtures
