#pragma once

#include "platform/tinydatabase.h"
#include "platform/tinytable.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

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
    // The key of every picture row, WebDirectory + "\n" + OriginalName: a
    // run keeps them at hand instead of asking the file for every link it
    // finds. Two folders of a site may hold pictures of the same name.
    QSet<QString> savedPictureKeys();
    // The key of the row a picture of this address has.
    static QString savedPictureKeyOf(const QString &address);
    // Every Url of a queue or of the visited pages.
    QSet<QString> urls(const QString &table);
    // The same, one at a time, for tables too big to hold in memory.
    void forEachUrl(const QString &table, const std::function<void(const QString &url)> &take);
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

    // Work handed out to a connection is remembered in T_Running until its
    // request is done, so that a search continued after the program died
    // fetches it again.
    // Takes the first row of the page or picture queue in address order,
    // passing over the addresses `skip` gives a place to go on from (a host
    // that waits), and makes it running work; all in one transaction.
    struct Taken
    {
        QString url;
        QString text;
        int level = 0;
    };
    bool takeFirst(bool page, const std::function<QString(const QString &url)> &skip, Taken *taken);
    bool queuePage(const QString &url, const QString &text, int level);
    bool queuePicture(const QString &url, const QString &text);
    bool visitPage(const QString &url);
    void finishRunning(const QString &address);
    // Puts every remembered running item back at the head of its queue; files
    // written for a picture whose row never got recorded are removed.
    // Returns the number of items put back.
    int requeueRunning();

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

    TinyDatabase &database() { return m_db; }

    TinyTable TinyTableS;  // T_Listboxs: the search information record
    TinyTable TinyTable1;  // T_Listbox1: page queue, by Url
    TinyTable TinyTable7;  // T_Listbox7: picture queue, by Url
    TinyTable TinyTable9;  // T_Listbox9: visited pages, by Url
    TinyTable TinyTable2;  // T_Listbox2: link rows, stored order
    TinyTable TinyTableV1; // T_Listview1: picture rows, stored order
    TinyTable TinyTableR;  // T_Running: work handed out and not yet done
    TinyTable TinyTableF;  // T_Failed: why an address was not saved, one row an address

private:
    bool bindTables();
    TinyDatabase m_db;
    bool m_nameTaken = false;
    // Why the last create failed after its file was made (the file is gone since).
    QString m_createError;
    // The statements of a run's row operations.
    struct Statements;
    std::unique_ptr<Statements> m_sql;
};
