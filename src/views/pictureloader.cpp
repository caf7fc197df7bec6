/*
 * Runs one PictureReader decode at a time on the thread pool through a QFutureWatcher and keeps at
 * most one waiting path behind it. When a decode ends, onFinished starts the waiting path before
 * it emits the finished one. Each start takes a numbered ticket, so cancel() can discard decodes
 * that are already running without stopping them.
 */
#include "views/pictureloader.h"

#include "views/picturereader.h"

#include <QtConcurrent/QtConcurrentRun>

PictureLoader::PictureLoader(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Decoded>::finished, this, &PictureLoader::onFinished);
}

PictureLoader::~PictureLoader()
{
    // The decode keeps only its own copy of the path; it may finish after us
    // and its picture is simply dropped.
    m_watcher.disconnect(this);
}

QImage PictureLoader::decode(const QString &path)
{
    return PictureReader::read(path).image;
}

PictureLoader::Decoded PictureLoader::decodeOrTell(const QString &path)
{
    PictureReader::Picture picture = PictureReader::read(path);
    return {std::move(picture.image), std::move(picture.problem)};
}

void PictureLoader::load(const QString &path)
{
    if (m_running) {
        m_waiting = path;
        return;
    }
    start(path);
}

void PictureLoader::cancel()
{
    m_waiting.clear();
    // Every ticket handed out so far is at or below m_nextTicket, so all of them count as
    // cancelled, and the next start gets m_nextTicket + 1.
    m_cancelledUpTo = m_nextTicket;
}

void PictureLoader::start(const QString &path)
{
    m_running = true;
    m_runningPath = path;
    m_runningTicket = ++m_nextTicket;
    m_watcher.setFuture(QtConcurrent::run([path] { return decodeOrTell(path); }));
}

void PictureLoader::onFinished()
{
    m_running = false;
    // Copied before start() below overwrites m_runningPath with the next path.
    const QString path = m_runningPath;
    const bool wanted = m_runningTicket > m_cancelledUpTo;
    // The result of a cancelled decode is never fetched from the watcher.
    const Decoded decoded = wanted ? m_watcher.result() : Decoded();
    if (!m_waiting.isEmpty()) {
        const QString next = m_waiting;
        m_waiting.clear();
        start(next);
    }
    if (wanted)
        Q_EMIT loaded(path, decoded.image, decoded.problem);
}
