#pragma once

#include "crawl/picturefiles.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class SearchDatabase;
class SerialWorker;

// The road of a fetched picture from its body to its row and its file, and
// the run's group commit. The checks and the file writes run on a thread of
// their own. Every write of the run to the search's database joins one batch,
// committed every CommitIntervalMs; only then do the batch's pictures take
// their names. A crash therefore loses whole batches: their running rows are
// still in the file, so Continue fetches those pictures again, and their
// temporary files are removed (recover).
class SavePipeline : public QObject
{
    Q_OBJECT
public:
    // Each commit writes every page its rows touched to the log, the picture
    // table's seven indexes above all: at 40 ms a run wrote twice the pages.
    // A crash loses at most this much of the run, fetched again on Continue.
    static constexpr int CommitIntervalMs = 100;

    struct Picture
    {
        QString address;
        int addressClass = 0;
        QString link; // the link row's text
    };
    struct Listener
    {
        // The body was refused or written; a written picture's row is in the
        // batch now, and its running row ended.
        std::function<void(const Picture &, PictureFiles::Outcome, const QString &message)> written;
        // The picture's row is committed and its file has its name.
        std::function<void(const PictureRow &)> saved;
        // The batch could not be committed (a full disk): the run must stop.
        std::function<void(const QString &message)> failed;
        // The bodies waiting for the writer went back under half the limit.
        std::function<void()> caughtUp;
        // False: the first picture replaced the search's pictures (in its
        // batch). True again: that batch was lost, the pictures are still there.
        std::function<void(bool stillToReplace)> replacing;
    };
    // Bodies handed over and not written yet, beyond which the run should
    // fetch no more until the writer catches up: a slow disk must not let
    // them fill the memory.
    static constexpr qint64 BacklogLimit = 16 * 1024 * 1024;

    SavePipeline(SearchDatabase &db, const QString &folder, const QString &token, Listener listener,
                 QObject *parent = nullptr);
    ~SavePipeline() override;

    // The pictures the search has are to be replaced by this run's (a
    // big-picture pass replacing the thumbnails): the first picture recorded
    // empties the picture rows before its own, in its batch, so that a run
    // that saves nothing, or dies first, keeps them. `removeFile` is then
    // given each replaced picture's file, once the batch is committed.
    void replaceOnFirstPicture(std::function<void(const QString &file)> removeFile);
    // Takes a fetched body; `written` answers later, from the event loop.
    void save(const Picture &picture, const QByteArray &body, int saveMode);
    // Commits the batch and lets its pictures take their names.
    bool commit();
    // The end of a run: waits for every picture handed over, commits, names
    // them, and ends the batching.
    bool settle();
    // Handed over and not recorded yet: admission must not queue it again.
    bool isWriting(const QString &address) const { return m_writing.contains(address); }
    // Over BacklogLimit, until the writer is back under half of it.
    bool isBackedUp() const { return m_heldBack; }

    // Before a run continues: the pictures a dead run left under temporary
    // names take their names when their rows made it into the file; the
    // others are removed.
    static void recover(SearchDatabase &db, const QString &folder, const QString &token);

private:
    struct Unpublished
    {
        QString temporary;
        PictureRow row;
        QString taken; // the name the file took; empty when it took none
        bool claimed = false;
    };
    void onWritten(const Picture &picture, const PictureFiles::Written &written);
    void onPublished(const QList<Unpublished> &published);

    SearchDatabase &m_db;
    std::shared_ptr<PictureFiles> m_files;
    Listener m_listener;
    QTimer m_timer;
    QList<Unpublished> m_unpublished;
    QSet<QString> m_writing;
    qint64 m_backlog = 0;
    bool m_heldBack = false;
    bool m_failed = false;
    bool m_replacing = false;
    bool m_replacedInBatch = false;
    std::function<void(const QString &)> m_removeReplaced;
    // Files of replaced pictures, removed once their rows' removal is committed.
    QStringList m_replacedFiles;
    // Last: it goes first, and with it the thread that runs the tasks.
    std::unique_ptr<SerialWorker> m_worker;
};
