/*
 * Carries each fetched picture body through a SerialWorker: the worker writes the file under a
 * temporary name, then answers on the event loop, where onWritten appends the picture's row to the
 * database batch. A QTimer calls commit every CommitIntervalMs; once the batch is flushed, the
 * worker publishes the batch's files under their names and onPublished renames any row whose file
 * took a different name before reporting it saved. m_backlog counts bytes handed over and not yet
 * written, driving the held-back flag and caughtUp. settle closes a run, and the static recover
 * runs before a run continues.
 */
#include "crawl/savepipeline.h"

#include "platform/serialworker.h"
#include "store/searchdatabase.h"

SavePipeline::SavePipeline(SearchDatabase &db, const QString &folder, const QString &token, Listener listener,
                           QObject *parent)
    : QObject(parent), m_db(db), m_files(std::make_shared<PictureFiles>(folder, token)),
      m_listener(std::move(listener)), m_worker(std::make_unique<SerialWorker>())
{
    m_timer.setInterval(CommitIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SavePipeline::commit);
    // Batching stays on for the pipeline's lifetime; settle and the destructor turn it off.
    m_db.setBatching(true);
    m_timer.start();
}

SavePipeline::~SavePipeline()
{
    // Resetting the worker first ends its thread before the batching is switched off.
    m_worker.reset();
    m_db.setBatching(false);
}

void SavePipeline::replaceOnFirstPicture(std::function<void(const QString &file)> removeFile)
{
    m_replacing = true;
    m_removeReplaced = std::move(removeFile);
}

void SavePipeline::save(const Picture &picture, const QByteArray &body, int saveMode)
{
    m_writing.insert(picture.address);
    // Example: with the 16 MiB limit, a 20 MiB backlog sets m_heldBack, and onWritten clears it
    // only once the backlog is back to 8 MiB or less.
    m_backlog += body.size();
    m_heldBack = m_heldBack || m_backlog > BacklogLimit;
    SerialWorker *worker = m_worker.get();
    std::shared_ptr<PictureFiles> files = m_files;
    // The task holds copies of the picture and body and a shared pointer to the files; only the
    // answer, run back on the event loop, touches this object's members.
    worker->runSoon([this, worker, files, picture, body, saveMode] {
        // Only time-stamped names want the time, and reading the local time
        // zone costs more than the rest of the hand-over.
        const QDateTime now = saveMode == 1 ? QDateTime::currentDateTime() : QDateTime();
        PictureFiles::Written written = files->write(picture.address, body, saveMode, now);
        worker->answer([this, picture, written, size = body.size()] {
            m_backlog -= size;
            onWritten(picture, written);
        });
    });
}

void SavePipeline::onWritten(const Picture &picture, const PictureFiles::Written &written)
{
    m_writing.remove(picture.address);
    PictureFiles::Outcome outcome = written.outcome;
    // The first successful write of a replacing run removes every picture row inside the current
    // batch, first collecting their paths if a remove callback was given.
    if (outcome == PictureFiles::Outcome::Written && m_replacing) {
        m_replacing = false;
        if (m_removeReplaced)
            m_replacedFiles += m_db.picturePaths();
        m_db.removeAllPictures();
        m_replacedInBatch = true;
        if (m_listener.replacing)
            m_listener.replacing(false);
    }
    if (outcome == PictureFiles::Outcome::Written) {
        if (m_db.appendPicture(written.row, picture.link)) {
            // The file keeps its temporary name until commit has flushed this row.
            m_unpublished.append({written.temporary, written.row, {}, written.claimed});
        } else {
            // A row that could not be appended turns the outcome into WriteFailed, and its
            // temporary file is discarded on the worker.
            outcome = PictureFiles::Outcome::WriteFailed;
            std::shared_ptr<PictureFiles> files = m_files;
            m_worker->run([files, written] {
                files->discard(written.temporary, written.row.PictureName, written.claimed);
            });
        }
    }
    // A picture the full disk refused keeps its running row: the stop puts
    // it back into its queue, and Continue fetches it again.
    if (outcome != PictureFiles::Outcome::DiskFull)
        m_db.finishRunning(picture.address);
    if (m_listener.written)
        m_listener.written(picture, outcome, written.message);
    // Released only at half the limit, so the held-back flag does not flip on every picture near
    // the limit.
    if (m_heldBack && m_backlog <= BacklogLimit / 2) {
        m_heldBack = false;
        if (m_listener.caughtUp)
            m_listener.caughtUp();
    }
}

bool SavePipeline::commit()
{
    // After one failed flush, every later commit returns false without touching the database.
    if (m_failed)
        return false;
    if (!m_db.flushBatch()) {
        m_failed = true;
        m_timer.stop();
        // The replaced pictures' rows are back, so their files stay.
        m_replacedFiles.clear();
        // replacing(true) is reported only if this lost batch was the one that removed the
        // pictures.
        if (std::exchange(m_replacedInBatch, false) && m_listener.replacing)
            m_listener.replacing(true);
        // The batch's rows are gone; so go their pictures' files.
        std::shared_ptr<PictureFiles> files = m_files;
        const QList<Unpublished> lost = std::exchange(m_unpublished, {});
        m_worker->run([files, lost] {
            for (const Unpublished &u : lost)
                files->discard(u.temporary, u.row.PictureName, u.claimed);
        });
        if (m_listener.failed)
            m_listener.failed(QStringLiteral("The search could not be written: %1. The search was stopped; "
                                             "free some space and continue it.")
                                  .arg(m_db.lastError()));
        return false;
    }
    // A nested transaction kept the batch open: its rows are not in yet.
    if (m_db.hasOpenBatch())
        return true;
    // The batch is committed from here on, so the replaced files can go and the new ones can be
    // named.
    m_replacedInBatch = false;
    if (!m_replacedFiles.isEmpty()) {
        // Their rows are gone for good now.
        for (const QString &file : std::exchange(m_replacedFiles, {}))
            m_removeReplaced(file);
    }
    if (m_unpublished.isEmpty())
        return true;
    SerialWorker *worker = m_worker.get();
    std::shared_ptr<PictureFiles> files = m_files;
    // The batch moves into the task; files are published on the worker and the results come back
    // to onPublished on the event loop.
    worker->run([this, worker, files, batch = std::exchange(m_unpublished, {})]() mutable {
        for (Unpublished &u : batch)
            u.taken = files->publish(u.temporary, u.row.PictureName, u.claimed);
        worker->answer([this, batch] { onPublished(batch); });
    });
    return true;
}

void SavePipeline::onPublished(const QList<Unpublished> &published)
{
    for (const Unpublished &u : published) {
        PictureRow row = u.row;
        // An empty name: the file could take none (its folder went away); the
        // row stays, as a picture whose file is missing.
        if (!u.taken.isEmpty() && u.taken != row.PictureName) {
            // Example: a row named a.jpg whose file took a_1.jpg is renamed in the database before
            // saved reports it.
            m_db.renamePicture(row.DiskDirectory, row.PictureName, u.taken);
            row.PictureName = u.taken;
        }
        if (m_listener.saved)
            m_listener.saved(row);
    }
}

bool SavePipeline::settle()
{
    // Waits for pending writes so their rows join the batch, commits, then waits again for the
    // publish task that commit queued.
    m_worker->finish();
    commit();
    m_worker->finish();
    m_timer.stop();
    // False if any earlier commit failed or this last flush fails.
    const bool ok = !m_failed && m_db.flushBatch();
    m_db.setBatching(false);
    return ok;
}

void SavePipeline::recover(SearchDatabase &db, const QString &folder, const QString &token)
{
    // The callback tells PictureFiles whether a row of that name exists in this folder; each name
    // it reports changed is renamed in the rows.
    const QHash<QString, QString> renamed = PictureFiles::recover(
        folder, token, [&db, &folder](const QString &name) { return db.hasPictureNamed(folder, name); });
    for (auto it = renamed.cbegin(); it != renamed.cend(); ++it)
        db.renamePicture(folder, it.key(), it.value());
}
