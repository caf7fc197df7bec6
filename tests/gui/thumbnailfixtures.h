#pragma once

// What tst_sharedthumbnails makes and reads: pictures of one colour, the
// thumbnails "a file manager" leaves, the cache's files as another program
// sees them, and the grid's way of asking the loader for cells.

#include "views/thumbnailloader.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <sys/stat.h>

namespace ThumbnailFixtures {

inline const QColor Picture(220, 30, 30);
inline const QColor FileManagers(30, 30, 220);

// A plain picture of one colour with a darker band, written as PNG or JPEG.
inline QString writePicture(const QString &path, const QSize &size, const QColor &colour = Picture)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter(&image).fillRect(0, 0, size.width(), std::max(1, size.height() / 8), colour.darker());
    QImageWriter writer(path, path.endsWith(u".png") ? "png" : "jpeg");
    return writer.write(image) ? path : QString();
}

inline qint64 mtimeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) : -1;
}

inline int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Worked out here the long way, not by the code under test.
inline QString thumbnailName(const QString &picture)
{
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(picture).canonicalFilePath()).toString(QUrl::FullyEncoded).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

inline QSize fitted(const QSize &size, int edge)
{
    if (size.width() <= edge && size.height() <= edge)
        return size;
    return size.scaled(edge, edge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

inline QStringList filesUnder(const QString &folder)
{
    QStringList out;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        out << it.next();
    return out;
}

// The file's uncompressed text chunks before its picture data: all that
// GLib reads when it checks a thumbnail (it passes over zTXt and iTXt).
inline QHash<QByteArray, QByteArray> plainTexts(const QString &file)
{
    QFile f(file);
    const QByteArray png = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QHash<QByteArray, QByteArray> texts;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IDAT")
            break;
        if (type == "tEXt") {
            const QByteArray body = png.mid(at + 8, length);
            texts.insert(body.left(body.indexOf('\0')), body.mid(body.indexOf('\0') + 1));
        }
        at += 12 + length;
    }
    return texts;
}

inline bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// What a file manager leaves: a thumbnail of the given colour and keys.
struct Keys
{
    QString uri;
    QString mtime;
    QString size;
};
inline bool writeForeignThumbnail(const QString &file, const QSize &size, const Keys &keys)
{
    QDir().mkpath(QFileInfo(file).path());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(FileManagers);
    if (!keys.uri.isNull())
        image.setText(QStringLiteral("Thumb::URI"), keys.uri);
    if (!keys.mtime.isNull())
        image.setText(QStringLiteral("Thumb::MTime"), keys.mtime);
    if (!keys.size.isNull())
        image.setText(QStringLiteral("Thumb::Size"), keys.size);
    return QImageWriter(file, "png").write(image);
}
inline Keys rightKeys(const QString &picture)
{
    const QString canonical = QFileInfo(picture).canonicalFilePath();
    return {QUrl::fromLocalFile(canonical).toString(QUrl::FullyEncoded), QString::number(mtimeOf(picture)),
            QString::number(QFileInfo(picture).size())};
}

// Asks the loader for every cell, as the grid does, and waits for all of them.
struct Filled
{
    QHash<QString, QImage> images;
    QHash<QString, QString> problems;
};
inline Filled fill(ThumbnailLoader &loader, const QStringList &paths, const QSize &box)
{
    Filled out;
    QSet<QString> waiting(paths.begin(), paths.end());
    QEventLoop loop;
    const auto c = QObject::connect(&loader, &ThumbnailLoader::loaded, &loader, [&](const QString &path) {
        if (!waiting.contains(path))
            return;
        if (const QString problem = loader.problem(path, box); !problem.isEmpty())
            out.problems.insert(path, problem);
        else if (const QImage image = loader.image(path, box); !image.isNull())
            out.images.insert(path, image);
        else
            return;
        waiting.remove(path);
        if (waiting.isEmpty())
            loop.quit();
    });
    for (const QString &path : paths)
        loader.image(path, box);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!waiting.isEmpty())
        loop.exec();
    QObject::disconnect(c);
    // The shared files are written after the cells are handed over.
    loader.waitForDone();
    return out;
}

} // namespace ThumbnailFixtures
