#include "views/thumbnailloader.h"

#include "views/picturereader.h"

#include <QThread>

namespace {

// About 48 MB of decoded cells (the cost is in kilobytes).
constexpr int CacheKilobytes = 48 * 1024;

// A cell shrunk from a thumbnail takes the whole picture's proportions, which
// the thumbnail's size has rounded: it is the cell a decode at the cell's
// size gives.
QImage cellOf(const QImage &thumbnail, const QSize &whole, const QSize &box)
{
    const QSize fit = PictureReader::fitted(whole.isValid() ? whole : thumbnail.size(), box);
    if (fit == thumbnail.size())
        return thumbnail;
    if (fit.width() > thumbnail.width() || fit.height() > thumbnail.height())
        return PictureReader::scaledToFit(thumbnail, box);
    return thumbnail.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ThumbnailLoader::ThumbnailLoader(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
    m_cache.setMaxCost(CacheKilobytes);
}

ThumbnailLoader::~ThumbnailLoader()
{
    dropPending();
    m_pool.clear();
    m_pool.waitForDone();
}

QString ThumbnailLoader::keyFor(const QString &path, const QSize &box)
{
    return QStringLiteral("%1x%2|").arg(box.width()).arg(box.height()) + path;
}

QImage ThumbnailLoader::image(const QString &path, const QSize &box)
{
    const QString key = keyFor(path, box);
    if (QImage *cached = m_cache.object(key))
        return *cached;
    if (m_failed.contains(key) || m_inFlight.contains(key) || box.isEmpty())
        return {};
    m_inFlight.insert(key);
    const quint64 generation = m_generation->load();
    auto current = m_generation;
    const bool writeShared = m_writesShared();
    m_pool.start([this, key, path, box, generation, current, writeShared] {
        if (current->load() != generation) {
            QMetaObject::invokeMethod(
                this, [this, key, path] { finished(key, path, {}, {}); }, Qt::QueuedConnection);
            return;
        }
        const Cell cell = make(path, box, writeShared);
        QMetaObject::invokeMethod(
            this,
            [this, key, path, image = cell.image, problem = cell.problem] {
                finished(key, path, image, problem);
            },
            Qt::QueuedConnection);
        // The cell is on its way first; a cache that cannot be written costs
        // only the next decode.
        if (cell.share)
            m_shared.write(cell.share->original, cell.share->size, cell.share->picture, cell.share->whole);
    });
    return {};
}

ThumbnailLoader::Cell ThumbnailLoader::make(const QString &path, const QSize &box, bool writeShared)
{
    using Size = SharedThumbnails::Size;
    const std::optional<Size> size = SharedThumbnails::sizeFor(box);
    // A file that cannot be read or stat'ed gets no thumbnail, shared or not.
    const std::optional<SharedThumbnails::Original> original =
        size ? SharedThumbnails::original(path) : std::nullopt;
    if (original) {
        const QImage shared = m_shared.find(*original, *size);
        if (!shared.isNull())
            return {cellOf(shared, SharedThumbnails::wholeSize(shared), box), {}, std::nullopt};
    }
    // Decoded at the class's size, the one picture serves the shared file
    // and the cell; without writing it, at the cell's size, which is less work.
    const bool writing =
        writeShared && original && SharedThumbnails::isWritten(*size) && !m_shared.holds(original->path);
    const int edge = size ? SharedThumbnails::edge(*size) : 0;
    ++m_decodes;
    const PictureReader::Picture picture = PictureReader::read(path, writing ? QSize(edge, edge) : box);
    if (!picture.ok()) {
        // A failure with no words would be taken for dropped work.
        return {{}, picture.brief.isEmpty() ? QStringLiteral("no picture") : picture.brief, std::nullopt};
    }
    Cell cell{cellOf(picture.image, picture.size, box), {}, std::nullopt};
    if (writing)
        cell.share = Share{*original, *size, picture.image, picture.size};
    return cell;
}

QString ThumbnailLoader::problem(const QString &path, const QSize &box) const
{
    return m_failed.value(keyFor(path, box));
}

void ThumbnailLoader::finished(const QString &key, const QString &path, const QImage &image,
                               const QString &problem)
{
    m_inFlight.remove(key);
    if (!problem.isEmpty()) {
        // The cell shows why instead of the picture it waited for.
        m_failed.insert(key, problem);
        Q_EMIT loaded(path);
        return;
    }
    if (image.isNull()) {
        // Dropped before it was decoded: a cell still on show asks again when
        // it is repainted.
        Q_EMIT loaded(path);
        return;
    }
    m_cache.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    Q_EMIT loaded(path);
}

void ThumbnailLoader::dropPending()
{
    ++*m_generation;
}

void ThumbnailLoader::clearCache()
{
    dropPending();
    m_cache.clear();
    m_failed.clear();
}

void ThumbnailLoader::forget(const QString &path)
{
    const QList<QString> keys = m_cache.keys();
    for (const QString &key : keys) {
        if (key.section(u'|', 1, -1) == path)
            m_cache.remove(key);
    }
    for (auto it = m_failed.begin(); it != m_failed.end();) {
        if (it.key().section(u'|', 1, -1) == path)
            it = m_failed.erase(it);
        else
            ++it;
    }
}
