/*
 * Keeps one search's SQLite file: the page and picture queues, visited pages, picture rows with
 * their position-paired link rows, running work, failures and the search information record.
 * create and open both end in bindTables, and any failure on the way closes everything, so the
 * object is either fully bound or closed. Queue and running-work writes go through the prepared
 * statements in m_sql. Several walks open TinyTable cursors of their own, so callers may use the
 * member cursors meanwhile. Picture rows and link rows match by position, so an insert or an
 * emptying touches both in one transaction.
 */
#include "store/searchdatabase.h"

#include "html/addressrules.h"
#include "platform/sqlstatement.h"
#include "store/searchschema.h"
#include "store/searchstatements.h"

#include <QRandomGenerator>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

// m_db is declared before m_sql, so the connection exists when Statements is built over it here,
// before any file is open.
SearchDatabase::SearchDatabase() : m_sql(std::make_unique<Statements>(m_db))
{
    for (TinyTable *t : {&m_searchInformation, &m_pageQueue, &m_pictureQueue, &m_visitedPages, &m_linkRows,
                         &m_pictureRows, &m_running, &m_failed})
        t->setDatabase(&m_db);
}

SearchDatabase::~SearchDatabase()
{
    // Goes through close, so statements and cursors are released before the connection.
    close();
}

void SearchDatabase::close()
{
    // Cursors are released before the connection for the same reason as the statements below.
    for (TinyTable *t : {&m_searchInformation, &m_pageQueue, &m_pictureQueue, &m_visitedPages, &m_linkRows,
                         &m_pictureRows, &m_running, &m_failed})
        t->close();
    // Every statement goes before the connection, or it would linger on the
    // file, which a rename may just have given another name.
    m_sql = std::make_unique<Statements>(m_db);
    m_db.close();
}

// When m_db.create refuses, nothing is removed, and nameTaken tells whether a regular file of that
// name was the cause.
Result SearchDatabase::create(const QString &path)
{
    close();
    // Reset first, so a later failure for another reason does not report an earlier taken name.
    m_nameTaken = false;
    if (!m_db.create(path)) {
        m_nameTaken = QFileInfo(path).isFile();
        return Result::failure(m_db.lastError());
    }
    const bool ok = SearchSchema::createTables(m_db);
    if (!ok || !bindTables()) {
        // The file made here holds nothing (a full disk, most likely): it
        // goes, rather than stand for a search that never was.
        const QString error = m_db.lastError();
        // Closed before removing, so no handle of this object still holds the files.
        close();
        // The database file and the write-ahead log and shared-memory files that SQLite keeps
        // beside it under these suffixes.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QString::fromLatin1(suffix));
        return Result::failure(error);
    }
    return Result::success();
}

// Two tries: the normal open with the requested log mode, then, only when the error reads like a
// full disk, a snapshot open of the same file.
Result SearchDatabase::open(const QString &path, TinyDatabase::Log log)
{
    close();
    if (m_db.open(path, log) && bindTables())
        return Result::success();
    // A full disk refuses the log's files: the search can still be read.
    const QString error = m_db.lastError();
    // Matched on SQLite's message text, such as "disk I/O error" or a message ending in "is full";
    // any other error skips the snapshot try.
    const bool full =
        error.contains(QLatin1String("disk I/O error")) || error.contains(QLatin1String("is full"));
    if (full && m_db.openSnapshot(path) && bindTables())
        return Result::success();
    close();
    return Result::failure(error);
}

// Binds each member cursor to its table. The && chain stops at the first table that cannot be
// opened and then closes everything, so no half-bound state remains.
bool SearchDatabase::bindTables()
{
    // Files made before these tables existed get them on first open.
    if (!SearchSchema::addLaterTables(m_db)) {
        close();
        return false;
    }
    // The two queues and the visited pages are opened on Url, which is the order their lookups and
    // walks rely on.
    const bool ok = m_pageQueue.open(QStringLiteral("T_Listbox1"), QStringLiteral("Url")) &&
                    m_searchInformation.open(QStringLiteral("T_Listboxs")) &&
                    m_pictureQueue.open(QStringLiteral("T_Listbox7"), QStringLiteral("Url")) &&
                    m_visitedPages.open(QStringLiteral("T_Listbox9"), QStringLiteral("Url")) &&
                    m_linkRows.open(QStringLiteral("T_Listbox2")) &&
                    m_pictureRows.open(QStringLiteral("T_Listview1")) &&
                    m_running.open(QStringLiteral("T_Running")) && m_failed.open(QStringLiteral("T_Failed"));
    if (!ok)
        close();
    return ok;
}

// Keeps at most one record: the first one found is deleted, then the new text is appended, in one
// write transaction.
bool SearchDatabase::writeSearchInformation(const QString &text)
{
    if (!isOpen())
        return false;
    if (!m_db.beginWrite()) {
        m_db.commit();
        return false;
    }
    if (m_searchInformation.first())
        m_searchInformation.deleteCurrent();
    const bool ok = m_searchInformation.append({text});
    // commit is written before ok so that && cannot skip it; the commit happens whatever append
    // returned.
    return m_db.commit() && ok;
}

QString SearchDatabase::readSearchInformation()
{
    if (!m_searchInformation.first())
        return {};
    return m_searchInformation.fieldText(QStringLiteral("infos"));
}

QStringList SearchDatabase::picturePaths()
{
    QStringList paths;
    // Moves the shared m_pictureRows cursor; paths come in the table's stored order.
    for (bool row = m_pictureRows.first(); row; row = m_pictureRows.next())
        paths << PictureRow::fromTable(m_pictureRows).path();
    return paths;
}

bool SearchDatabase::removeAllPictures()
{
    m_db.begin();
    // Both tables are emptied in one transaction so the position pairing of picture and link rows
    // cannot go out of step.
    const bool ok = m_pictureRows.empty() && m_linkRows.empty();
    return m_db.commit() && ok;
}

int SearchDatabase::pagesPending()
{
    return m_pageQueue.recordCount();
}

int SearchDatabase::picturesPending()
{
    return m_pictureQueue.recordCount();
}

int SearchDatabase::pictureCount()
{
    return m_pictureRows.recordCount();
}

bool SearchDatabase::hasPictures()
{
    // True when the cursor finds a first row, that is, when the table is not empty; this also
    // moves the shared cursor.
    return m_pictureRows.first();
}

bool SearchDatabase::hasLinkRows()
{
    return m_linkRows.first();
}

bool SearchDatabase::hasVisitedPages()
{
    return m_visitedPages.first();
}

bool SearchDatabase::hasTickedPicture()
{
    // A row with Checked equal to 1 counts as ticked.
    return m_pictureRows.findFirst(QStringLiteral("Checked"), 1);
}

void SearchDatabase::forEachPicture(const std::function<void(const PictureRow &)> &take)
{
    TinyTable rows(&m_db);
    if (!rows.open(QStringLiteral("T_Listview1")))
        return;
    for (bool row = rows.first(); row; row = rows.next())
        take(PictureRow::fromTable(rows));
}

void SearchDatabase::forEachPictureWithLink(
    const std::function<void(const PictureRow &, const QString &)> &take)
{
    TinyTable rows(&m_db);
    TinyTable links(&m_db);
    if (!rows.open(QStringLiteral("T_Listview1")) || !links.open(QStringLiteral("T_Listbox2")))
        return;
    // Both cursors advance in step, and the walk stops at the shorter table: 3 picture rows and 2
    // link rows give two calls of take.
    bool hasPicture = rows.first();
    bool hasLink = links.first();
    while (hasPicture && hasLink) {
        take(PictureRow::fromTable(rows), links.fieldText(QStringLiteral("UrlRef")));
        hasPicture = rows.next();
        hasLink = links.next();
    }
}

bool SearchDatabase::setTicks(const std::function<std::optional<bool>(const PictureRow &)> &choose)
{
    if (!isOpen())
        return false;
    TinyTable rows(&m_db);
    if (!rows.open(QStringLiteral("T_Listview1")))
        return false;
    // Every tick of the walk joins one transaction; a row for which choose returns nothing costs
    // no write.
    m_db.beginWrite();
    bool ok = true;
    for (bool more = rows.first(); more; more = rows.next()) {
        const std::optional<bool> ticked = choose(PictureRow::fromTable(rows));
        if (ticked)
            ok = rows.setField(QStringLiteral("Checked"), *ticked ? 1 : 0) && ok;
    }
    return m_db.commit() && ok;
}

bool SearchDatabase::replaceQueues(const QList<QueueEntry> &pictures, const QList<QueueEntry> &pages)
{
    m_db.begin();
    // Each step's result is folded into ok with the call first, so every empty and append runs
    // even after an earlier failure.
    bool ok = m_pageQueue.empty();
    ok = m_pictureQueue.empty() && ok;
    ok = m_visitedPages.empty() && ok;
    ok = m_running.empty() && ok;
    ok = m_failed.empty() && ok;
    for (const QueueEntry &picture : pictures)
        ok = m_pictureQueue.append({picture.url, picture.text}) && ok;
    for (const QueueEntry &page : pages)
        ok = m_pageQueue.append({page.url, page.text, page.level}) && ok;
    return m_db.commit() && ok;
}

bool SearchDatabase::rememberRunning(const QString &url, const QString &text, int level, bool page)
{
    // addRunning takes url, text, level and a kind that is 1 for a page and 0 for a picture;
    // requeueRunning reads kind 1 as a page.
    SqlStatement &add = m_sql->addRunning;
    if (!add.prepare())
        return false;
    add.bind(1, url);
    add.bind(2, text);
    add.bind(3, qint64(level));
    add.bind(4, qint64(page ? 1 : 0));
    return add.run();
}

void SearchDatabase::setBatching(bool on)
{
    m_db.setBatching(on);
}

bool SearchDatabase::flushBatch()
{
    return m_db.flushBatch();
}

bool SearchDatabase::hasOpenBatch() const
{
    return m_db.hasOpenBatch();
}

void SearchDatabase::setLockWait(int ms)
{
    m_db.setLockWait(ms);
}

bool SearchDatabase::appendPicture(const PictureRow &row, const QString &linkText)
{
    // The n-th link row belongs to the n-th picture row: both go in together.
    m_db.begin();
    // Parameters 1 to 9 follow PictureRow's field order.
    SqlStatement &add = m_sql->addRow;
    bool ok = add.prepare();
    if (ok) {
        add.bind(1, row.OriginalName);
        add.bind(2, row.WebDirectory);
        add.bind(3, row.PictureName);
        add.bind(4, row.DiskDirectory);
        add.bind(5, qint64(row.Size));
        add.bind(6, qint64(row.Width));
        add.bind(7, qint64(row.Height));
        add.bind(8, qint64(row.Type));
        add.bind(9, qint64(row.Checked));
        ok = add.run();
    }
    if (ok) {
        // The rowid of the picture row just inserted, kept so the row can be deleted again if its
        // link row cannot be added.
        const qint64 rowid = sqlite3_last_insert_rowid(m_db.handle());
        SqlStatement &link = m_sql->addLink;
        ok = link.prepare();
        if (ok) {
            link.bind(1, linkText);
            ok = link.run();
        }
        // Takes the picture row back out within the same transaction, so no picture row is left
        // without its link row.
        if (!ok && m_sql->dropRow.prepare()) {
            m_sql->dropRow.bind(1, rowid);
            m_sql->dropRow.run();
        }
    }
    // The result is ok alone, not what the commit returns.
    m_db.commit();
    return ok;
}

// Reads the first queued row in address order. If skip returns an address for it, reading starts
// again from that address, and this repeats until skip returns empty or no row is found. The row
// found is then dropped from its queue and recorded as running work, all in one transaction.
bool SearchDatabase::takeFirst(bool page, const std::function<QString(const QString &url)> &skip,
                               Taken *taken)
{
    m_db.begin();
    SqlStatement &first = page ? m_sql->firstPage : m_sql->firstPicture;
    SqlStatement &from = page ? m_sql->pageFrom : m_sql->pictureFrom;
    bool found = first.prepare() && first.next();
    SqlStatement *reading = &first;
    qint64 rowid = 0;
    while (found) {
        rowid = reading->integer(0);
        taken->url = reading->text(1);
        taken->text = reading->text(2);
        taken->level = int(reading->integer(3));
        // The statement is finished before skip runs, since skip may itself use the database.
        reading->finish();
        const QString skipTo = skip ? skip(taken->url) : QString();
        if (skipTo.isEmpty())
            break;
        reading = &from;
        found = from.prepare();
        if (found) {
            from.bind(1, skipTo);
            found = from.next();
        }
    }
    // Covers the path where the loop ended on a from.next() that found nothing and so was never
    // finished.
    reading->finish();
    // With no row left, ok is false and nothing is dropped or added; taken may still hold the last
    // row that skip passed over.
    bool ok = found;
    SqlStatement &drop = page ? m_sql->dropPage : m_sql->dropPicture;
    if (ok && (ok = drop.prepare())) {
        drop.bind(1, rowid);
        ok = drop.run();
    }
    if (ok && (ok = m_sql->addRunning.prepare())) {
        m_sql->addRunning.bind(1, taken->url);
        m_sql->addRunning.bind(2, taken->text);
        // Running rows of pictures get level 0, whatever level the queue row gave.
        m_sql->addRunning.bind(3, qint64(page ? taken->level : 0));
        m_sql->addRunning.bind(4, qint64(page ? 1 : 0));
        ok = m_sql->addRunning.run();
    }
    m_db.commit();
    return ok;
}

bool SearchDatabase::queuePage(const QString &url, const QString &text, int level)
{
    SqlStatement &add = m_sql->addPage;
    if (!add.prepare())
        return false;
    add.bind(1, url);
    add.bind(2, text);
    add.bind(3, qint64(level));
    return add.run();
}

bool SearchDatabase::queuePicture(const QString &url, const QString &text)
{
    SqlStatement &add = m_sql->addPicture;
    if (!add.prepare())
        return false;
    add.bind(1, url);
    add.bind(2, text);
    return add.run();
}

// Adds the address to T_Listbox9, which isVisitedUrl and forEachVisitedUrl read back.
bool SearchDatabase::visitPage(const QString &url)
{
    SqlStatement &add = m_sql->addVisited;
    if (!add.prepare())
        return false;
    add.bind(1, url);
    return add.run();
}

void SearchDatabase::finishRunning(const QString &address)
{
    SqlStatement &end = m_sql->endRunning;
    if (!end.prepare())
        return;
    end.bind(1, address);
    end.run();
}

// Moves every running row back into its queue and removes any file that no picture row names, in
// one transaction.
int SearchDatabase::requeueRunning()
{
    int count = 0;
    m_db.begin();
    // Always reads the first row, because each pass deletes it; the loop ends when the table is
    // empty or a step fails.
    for (bool row = m_running.first(); row; row = m_running.first()) {
        const QString url = m_running.fieldText(QStringLiteral("Url"));
        const QString text = m_running.fieldText(QStringLiteral("Str"));
        const QString file = m_running.fieldText(QStringLiteral("File"));
        // Only searches stopped by earlier versions name a file here (now a
        // picture is written under a temporary name instead). Only the file
        // of a picture that never got its row goes: a name that a row holds
        // belongs to a saved picture, whatever the running row says.
        if (!file.isEmpty() && !namesPictureFile(file))
            QFile::remove(file);
        // Kind 1 marks a page, as rememberRunning and takeFirst write it; pages go back with their
        // level, pictures without one.
        const bool ok = m_running.fieldInt(QStringLiteral("Kind")) == 1
                            ? m_pageQueue.append({url, text, m_running.fieldInt(QStringLiteral("Level"))})
                            : m_pictureQueue.append({url, text});
        // The row is deleted even when its requeue failed, and then the loop stops. Stopping on a
        // failed delete keeps first() from returning the same row forever.
        if (!m_running.deleteCurrent() || !ok)
            break;
        ++count;
    }
    // All the moves are committed together; count gives how many rows were put back before any
    // stop.
    m_db.commit();
    return count;
}

// For "/pics/a/x.jpg" the name is "x.jpg" and the directory "/pics/a/". With no slash, lastIndexOf
// gives -1, so the directory is empty and the whole path is the name.
bool SearchDatabase::namesPictureFile(const QString &filePath)
{
    // Split as the saver joined them: DiskDirectory ends with "/".
    const qsizetype slash = filePath.lastIndexOf(u'/');
    return m_pictureRows.contains(QStringLiteral("PictureName"), filePath.mid(slash + 1),
                                  QStringLiteral("DiskDirectory"), filePath.left(slash + 1));
}

bool SearchDatabase::hasWork()
{
    // Running rows count as work because requeueRunning can put them back into the queues.
    return m_pictureQueue.first() || m_pageQueue.first() || m_running.first();
}

QString SearchDatabase::runToken()
{
    // Kept in the file's user version: no table to add, and it is part of
    // the file from the commit that sets it.
    SqlStatement read(m_db, "PRAGMA user_version");
    int token = read.prepare() && read.next() ? int(read.integer(0)) : 0;
    read.finish();
    if (token == 0) {
        // Drawn from [1, 0x7FFFFFFF), so it is never 0, the value that means unset, and stays
        // positive as an int.
        token = int(QRandomGenerator::system()->bounded(1u, 0x7FFFFFFFu));
        if (!m_db.exec(QStringLiteral("PRAGMA user_version = %1").arg(token)))
            return {};
    }
    // Eight lower-case hex digits, zero padded: token 255 gives "000000ff".
    return QStringLiteral("%1").arg(uint(token), 8, 16, QLatin1Char('0'));
}

bool SearchDatabase::hasPictureNamed(const QString &diskDirectory, const QString &pictureName)
{
    return m_pictureRows.contains(QStringLiteral("PictureName"), pictureName, QStringLiteral("DiskDirectory"),
                                  diskDirectory);
}

bool SearchDatabase::renamePicture(const QString &diskDirectory, const QString &oldName,
                                   const QString &newName)
{
    TinyTable rows(&m_db);
    // Opened on PictureName, so rows of one name come together: findFirst lands on the first of
    // them, and the loop stops at the first row with another name.
    if (!rows.open(QStringLiteral("T_Listview1"), QStringLiteral("PictureName")))
        return false;
    for (bool ok = rows.findFirst(QStringLiteral("PictureName"), oldName); ok; ok = rows.next()) {
        if (rows.fieldText(QStringLiteral("PictureName")) != oldName)
            break;
        // Only the first row of that name whose DiskDirectory matches is renamed.
        if (rows.fieldText(QStringLiteral("DiskDirectory")) == diskDirectory)
            return rows.setField(QStringLiteral("PictureName"), newName);
    }
    return false;
}

// One row per address: an unknown address is appended. A known one gets a new reason only when
// replace is set and the text differs, so the same reason costs no write.
void SearchDatabase::recordFailure(const QString &address, const QString &reason, bool replace)
{
    m_db.begin();
    if (!m_failed.findFirst(QStringLiteral("Url"), address))
        m_failed.append({address, reason});
    else if (replace && m_failed.fieldText(QStringLiteral("Reason")) != reason)
        m_failed.setField(QStringLiteral("Reason"), reason);
    m_db.commit();
}

QList<QPair<QString, QString>> SearchDatabase::failures()
{
    QList<QPair<QString, QString>> out;
    TinyTable rows(&m_db);
    if (!rows.open(QStringLiteral("T_Failed")))
        return out;
    // The saved keys are read once, not once for each failure row.
    const QSet<QString> saved = savedPictureKeys();
    for (bool ok = rows.first(); ok; ok = rows.next()) {
        const QString address = rows.fieldText(QStringLiteral("Url"));
        // Found refused once and saved later: not a failure after all.
        if (saved.contains(savedPictureKeyOf(address)))
            continue;
        out.append({address, rows.fieldText(QStringLiteral("Reason"))});
    }
    return out;
}

namespace {
QString savedPictureKey(QString webDirectory, QStringView originalName)
{
    // The folder is taken by value and appended to in place; the newline separates folder and name
    // within the key.
    webDirectory += u'\n';
    webDirectory += originalName;
    return webDirectory;
}
} // namespace

QString SearchDatabase::savedPictureKeyOf(const QString &address)
{
    const qsizetype slash = address.lastIndexOf(u'/');
    // The name is everything after the last '/', so an address without a slash is all name. It
    // must split as forEachSavedPictureKey keys a row, or a saved picture would not match its
    // failure.
    return savedPictureKey(addressFolder(address), QStringView(address).sliced(slash + 1));
}

QSet<QString> SearchDatabase::savedPictureKeys()
{
    QSet<QString> keys;
    forEachSavedPictureKey([&keys](const QString &key) { keys.insert(key); });
    return keys;
}

namespace {

// Binds one or two parameters, reads at most one row, and finishes the statement so the next
// lookup can reuse it.
bool hasRow(SqlStatement &query, const QString &first, const QString *second = nullptr)
{
    if (!query.prepare())
        return false;
    query.bind(1, first);
    if (second)
        query.bind(2, *second);
    const bool found = query.next();
    query.finish();
    return found;
}

} // namespace

bool SearchDatabase::isQueuedUrl(const QString &url)
{
    // The page queue is asked first, and the picture queue only when the address is not a queued
    // page.
    return hasRow(m_sql->hasPage, url) || hasRow(m_sql->hasPicture, url);
}

bool SearchDatabase::isVisitedUrl(const QString &url)
{
    return hasRow(m_sql->hasVisited, url);
}

bool SearchDatabase::isSavedAddress(const QString &address)
{
    const qsizetype slash = address.lastIndexOf(u'/');
    const QString name = address.mid(slash + 1);
    // Split as savedPictureKeyOf splits it, so this answers what the saved-key set would, without
    // loading the set.
    return hasRow(m_sql->hasSaved, addressFolder(address), &name);
}

// Reads column 0 of each row; a query that fails to prepare yields nothing.
void SearchDatabase::forEachUrl(const char *sql, const std::function<void(const QString &)> &take)
{
    SqlStatement rows(m_db, sql);
    if (rows.prepare()) {
        while (rows.next())
            take(rows.text(0));
    }
}

void SearchDatabase::forEachQueuedUrl(const std::function<void(const QString &)> &take)
{
    // The page queue is walked in full before the picture queue.
    forEachUrl("SELECT Url FROM \"T_Listbox1\"", take);
    forEachUrl("SELECT Url FROM \"T_Listbox7\"", take);
}

void SearchDatabase::forEachVisitedUrl(const std::function<void(const QString &)> &take)
{
    forEachUrl("SELECT Url FROM \"T_Listbox9\"", take);
}

void SearchDatabase::forEachSavedPictureKey(const std::function<void(const QString &)> &take)
{
    // Each key is built with the same savedPictureKey that savedPictureKeyOf uses, so a row and
    // the address of its picture give equal keys.
    SqlStatement rows(m_db, "SELECT WebDirectory, OriginalName FROM T_Listview1");
    if (rows.prepare()) {
        while (rows.next())
            take(savedPictureKey(rows.text(0), rows.text(1)));
    }
}
