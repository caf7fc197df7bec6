// Filling the thumbnail grid's cells for COUNT pictures with the grid's
// ThumbnailLoader: with sharing off (every cell decoded at its own size), then
// with an empty shared thumbnail cache (decoded at the class's size and
// stored) and again with a new loader (read from the cache), as a search
// opened a second time. Prints the time and the decodes of each.
// Usage: sd_thumbbench FOLDER [COUNT] [photos|small]   (XDG_CACHE_HOME is FOLDER/cache)
#include "views/thumbnailloader.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QImage drawn(const QSize &size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv((seed * 37) % 360, 160, 200));
    for (int k = 0; k < 40; ++k)
        p.fillRect((k * 97 * (seed + 1)) % size.width(), (k * 53) % size.height(), size.width() / 8,
                   size.height() / 10, QColor::fromHsv((k * 29 + seed * 11) % 360, 200, 150));
    return image;
}

// Photos: 24 distinct JPEGs of 1 to 5 megapixels, hard-linked under COUNT
// names (each name is a file of its own to the loader and the cache). Small:
// COUNT distinct pictures of 300 x 200 to 640 x 480.
QStringList makePictures(const QString &folder, int count, bool photos)
{
    QDir().mkpath(folder);
    QStringList sources;
    for (int i = 0; photos && i < 24; ++i) {
        const int width = int(1000 * std::sqrt((1 + i % 5) * 4.0 / 3.0));
        const QString path = folder + QStringLiteral("/source%1.jpg").arg(i);
        QImageWriter(path, "jpeg").write(drawn(QSize(width, width * 3 / 4), i));
        sources << path;
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/p%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        if (photos)
            ::link(QFile::encodeName(sources.at(i % sources.size())).constData(),
                   QFile::encodeName(path).constData());
        else
            QImageWriter(path, "jpeg").write(drawn(QSize(300 + i % 341, 200 + i % 281), i));
        files << path;
    }
    return files;
}

void fill(const char *what, const QStringList &paths, bool share)
{
    const QSize box(100, 100);
    ThumbnailLoader loader;
    loader.setWritesShared([share] { return share; });
    QSet<QString> waiting(paths.begin(), paths.end());
    QEventLoop loop;
    QObject::connect(&loader, &ThumbnailLoader::loaded, &loader, [&](const QString &path) {
        if (!loader.image(path, box).isNull() || !loader.problem(path, box).isEmpty())
            waiting.remove(path);
        if (waiting.isEmpty())
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths)
        loader.image(path, box);
    loop.exec();
    std::printf("%-28s %7.0f ms, %4d decodes\n", what, timer.nsecsElapsed() / 1e6, loader.decodeCount());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sd_thumbbench FOLDER [COUNT] [photos|small]\n");
        return 2;
    }
    const QString top = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    const bool photos = argc < 4 || std::strcmp(argv[3], "small") != 0;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(top + QStringLiteral("/cache")));
    QDir(top).removeRecursively();
    std::printf("making %d %s...\n", count, photos ? "photos of 1 to 5 megapixels" : "small pictures");
    const QStringList paths = makePictures(top + QStringLiteral("/pictures"), count, photos);

    fill("sharing off", paths, false);
    fill("first open, empty cache", paths, true);
    fill("second open, new loader", paths, true);
    qint64 bytes = 0;
    int files = 0;
    for (QDirIterator it(top + QStringLiteral("/cache/thumbnails"), QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext(); ++files)
        bytes += QFileInfo(it.next()).size();
    std::printf("cache: %d files, %.1f MB\n", files, bytes / 1e6);
    return 0;
}
