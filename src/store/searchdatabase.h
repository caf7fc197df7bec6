#pragma once

#include "platform/tinydatabase.h"
#include "platform/tinytable.h"
#include "store/pictureorder.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One saved picture: a row of T_Listview1. Its file is DiskDirectory + PictureName.
struct PictureRow
{
    QString OriginalName;
    QString WebDirectory;
    QString PictureName;
    QString DiskDirectory;
    int Size = 0;
    int Width = 0;
    int Height = 0;
    int Type = 0;
    int Checked = 0;

    QString path() const { return DiskDirectory + PictureName; }
    QVariantList values() const;
    static PictureRow fromTable(const TinyTable &table);
    bool operator==(const PictureRow &) const = default;
};

// The database of one search: its queues, visited pages, picture rows, link
// rows and its search information record. Only one is open at a time.
class SearchDatabase
{
public:
    SearchDatabase();
    ~SearchDatabase();

    // Closes what is open, makes a new file with the six tables and ten
    // indexes, opens it. A file it made and could not finish goes again.
    bool create(const QString &path);
    // The last create failed because a file of that name was there already.
    bool nameTaken() const { return m_nameTaken; }
    // Closes what is open and opens the file with every table bound.
    bool open(const QString &path, TinyDatabase::Log log = TinyDatabase::Log::AsFound);
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    QString path() const { return m_db.path(); }
    QString lastError() const { return m_createError.isEmpty() ? m_db.lastError() : m_createError; }

    // Replaces the record of T_Listboxs.
    bool writeSearchInformation(const QString &text);
    // Empty when there is no record.
    QString readSearchInformation();

    bool appendPicture(const PictureRow &row, const QString &linkText);
    // The files of every picture row, in stored order.
    QStringList picturePaths();
    // Empties the picture rows and their link rows together.
    bool removeAllPictures();

    // What the counters and the commands are made of.
    int pagesPending();
    int picturesPending();
    int pictureCount();
    bool hasPictures();
    bool hasLinkRows();
    bool hasVisitedPages();
    bool hasTickedPicture();

    // Every picture row in saving order. The walk has its own cursor: `take`
    // may ask the database anything.
    void forEachPicture(const std::function<void(const PictureRow &row)> &take);
    // The same, each row with the text of its link row: the n-th link row
    // belongs to the n-th picture row.
    void
    forEachPictureWithLink(const std::function<void(const PictureRow &row, const QString &linkText)> &take);
    // Walks the picture rows in saving order, in one transaction: `choose`
    // ticks a row (true), clears its tick (false) or leaves it (nothing).
    // False when a tick could not be written.
    bool setTicks(const std::function<std::optional<bool>(const PictureRow &row)> &choose);

    // The picture rows as the list shows them: `count` rows from the 0-based
    // position `from` of that order.
    QList<PictureRow> pictureRows(const PictureOrder &order, int from, int count);
    bool setTicked(const PictureOrder &order, int position, bool ticked);
    // Deletes the picture row at the position and its link row, which sits
    // at the picture row's place in saving order, in one transaction.
    bool removePictureAt(const PictureOrder &order, int position);

    // The key of every picture row, WebDirectory + "\n" + OriginalName: a
    // run keeps them at hand instead of asking the file for every link it
    // finds. Two folders of a site may hold pictures of the same name.
    QSet<QString> savedPictureKeys();
    // The key of the row a picture of this address has.
    static QString savedPictureKeyOf(const QString &address);
    // The addresses of both queues (pages first), or of the visited pages,
    // one at a time: a run's tables may be too big to hold in memory.
    void forEachQueuedUrl(const std::function<void(const QString &url)> &take);
    void forEachVisitedUrl(const std::function<void(const QString &url)> &take);
    void forEachSavedPictureKey(const std::function<void(const QString &key)> &take);
    // Point lookups (indexed) for what a run no longer holds in memory.
    bool isQueuedUrl(const QString &url);
    bool isVisitedUrl(const QString &url);
    bool isSavedAddress(const QString &address);
    // Some picture row's file is this one.
    bool namesPictureFile(const QString &filePath);
    // Something is left to fetch: queued work, or work a run had handed out
    // when it was interrupted.
    bool hasWork();

    // An address in a queue, with its link record; the level only for pages.
    struct QueueEntry
    {
        QString url;
        QString text;
        int level = 0;
    };
    // The queues of a big-picture pass, in one transaction: both queues, the
    // visited pages, the running work and the failures are emptied, then
    // these pictures and pages are queued. The picture rows and link rows stay.
    bool replaceQueues(const QList<QueueEntry> &pictures, const QList<QueueEntry> &pages);

    // Work handed out to a connection is remembered in T_Running until its
    // request is done, so that a search continued after the program died
    // fetches it again.
    bool rememberRunning(const QString &url, const QString &text, int level, bool page);
    // Takes the first row of the page or picture queue in address order,
    // passing over the addresses `skip` gives a place to go on from (a host
    // that waits), and makes it running work; all in one transaction.
    using Taken = QueueEntry;
    bool takeFirst(bool page, const std::function<QString(const QString &url)> &skip, Taken *taken);
    bool queuePage(const QString &url, const QString &text, int level);
    bool queuePicture(const QString &url, const QString &text);
    bool visitPage(const QString &url);
    void finishRunning(const QString &address);
    // Puts every remembered running item back at the head of its queue; files
    // written for a picture whose row never got recorded are removed.
    // Returns the number of items put back.
    int requeueRunning();

    // A run's group commit (TinyDatabase::setBatching): every write joins
    // one open transaction until flushBatch commits it.
    void setBatching(bool on);
    bool flushBatch();
    // A nested transaction kept the batch open at its last flush.
    bool hasOpenBatch() const;
    // How long a write waits for another program's lock.
    void setLockWait(int ms);

    // Why an address was not saved. The first reason stays, unless `replace`
    // (what its fetch ended with says more than a refusal before it).
    void recordFailure(const QString &address, const QString &reason, bool replace);
    // Address and reason of every address not saved, in the order found; an
    // address saved after all is left out.
    QList<QPair<QString, QString>> failures();

    // The search's own mark, made once: it tells this search's temporary
    // picture files from another's in a shared picture folder. Empty when
    // the file cannot be written.
    QString runToken();
    // A picture row of this folder has this picture name.
    bool hasPictureNamed(const QString &diskDirectory, const QString &pictureName);
    // Renames the picture row of that folder and name.
    bool renamePicture(const QString &diskDirectory, const QString &oldName, const QString &newName);

private:
    friend class SearchTransaction;
    // The tests' view of the tables as stored (tests/support).
    friend class SearchTables;

    bool bindTables();
    void forEachUrl(const char *sql, const std::function<void(const QString &url)> &take);
    // A cursor of its own on the picture rows, in the order's field.
    bool openPictureRows(TinyTable &rows, const PictureOrder &order);

    TinyDatabase m_db;
    TinyTable m_searchInformation; // T_Listboxs: the search information record
    TinyTable m_pageQueue;         // T_Listbox1: by Url
    TinyTable m_pictureQueue;      // T_Listbox7: by Url
    TinyTable m_visitedPages;      // T_Listbox9: by Url
    TinyTable m_linkRows;          // T_Listbox2: stored order
    TinyTable m_pictureRows;       // T_Listview1: stored order
    TinyTable m_running;           // T_Running: work handed out and not yet done
    TinyTable m_failed;            // T_Failed: why an address was not saved, one row an address
    bool m_nameTaken = false;
    // Why the last create failed after its file was made (the file is gone since).
    QString m_createError;
    // The statements of a run's row operations.
    struct Statements;
    std::unique_ptr<Statements> m_sql;
};
