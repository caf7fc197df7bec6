#pragma once

#include "views/sharedthumbnails.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Decodes thumbnails off the GUI thread. The grid asks for the cells it
// paints, so the visible cells are asked for first; asking again after a
// scroll or a page change drops the work not yet started for the cells left
// behind. Decoded cells are kept in a bounded cache; each finished one is
// announced on the GUI thread.
// A cell comes from the desktop's shared thumbnail when a valid one is
// there; otherwise the picture is decoded once, at the size of the shared
// class the cell needs, stored there (unless sharing is off) and shrunk to
// the cell, so a search opened again, here or in a file manager, is not
// decoded again.
class ThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    explicit ThumbnailLoader(QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    // The picture scaled to fit the box, once decoded; a null image until then
    // (and for good when the file cannot be decoded).
    QImage image(const QString &path, const QSize &box);
    // Why the picture did not decode, in a word or two; empty while it may.
    QString problem(const QString &path, const QSize &box) const;
    // Work queued before now is for cells no longer wanted.
    void dropPending();
    // Forgets everything decoded, for a new cell size or a deleted file.
    void clearCache();
    void forget(const QString &path);
    // Blocks until queued work is done (tests and shutdown).
    void waitForDone() { m_pool.waitForDone(); }
    // Whether decoded pictures are stored as shared thumbnails, asked on the
    // GUI thread as each cell is queued; valid ones are read either way.
    void setWritesShared(std::function<bool()> query) { m_writesShared = std::move(query); }
    bool writesShared() const { return m_writesShared(); }
    // How many pictures this loader has decoded (or tried to), whatever
    // the shared thumbnails spared it.
    int decodeCount() const { return m_decodes.load(); }
    const SharedThumbnails &shared() const { return m_shared; }

Q_SIGNALS:
    // A cell's picture is ready, failed, or its work was dropped: repaint it.
    void loaded(const QString &path);

private:
    // A decoded picture to store as the shared thumbnail.
    struct Share
    {
        SharedThumbnails::Original original;
        SharedThumbnails::Size size;
        QImage picture;
        QSize whole;
    };
    struct Cell
    {
        QImage image;
        QString problem;
        std::optional<Share> share;
    };

    static QString keyFor(const QString &path, const QSize &box);
    // On a pool thread: the cell from the shared thumbnail, or from the
    // decode that makes it (then handed back to be stored).
    Cell make(const QString &path, const QSize &box, bool writeShared);
    void finished(const QString &key, const QString &path, const QImage &image, const QString &problem);

    QThreadPool m_pool;
    QCache<QString, QImage> m_cache;
    // Keys whose decode failed, and why.
    QHash<QString, QString> m_failed;
    QSet<QString> m_inFlight;
    const SharedThumbnails m_shared;
    std::function<bool()> m_writesShared = [] { return true; };
    std::atomic<int> m_decodes{0};
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
};
