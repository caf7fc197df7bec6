#pragma once

#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// The field types of a table: a text of (nominally) at most `size` characters,
// a signed 32-bit integer, or a text of any length. Texts are always stored whole.
enum class FieldType { String, Integer, Memo };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
};

// One database file with its tables. The file is SQLite with a write-ahead
// log, so a crash at any moment leaves a consistent file.
class TinyDatabase
{
public:
    TinyDatabase() = default;
    ~TinyDatabase();
    TinyDatabase(const TinyDatabase &) = delete;
    TinyDatabase &operator=(const TinyDatabase &) = delete;

    // How long a statement waits for another process's lock before it fails.
    static constexpr int DefaultLockWaitMs = 5000;

    // Creates a new, empty database file; fails when a file of that name
    // exists. Its first writes (the switch to the log, its tables) are not
    // synced until endCreation(): a file that a power cut catches this early
    // holds nothing to lose, and the log syncs no commit in any case.
    bool create(const QString &path);
    bool endCreation();
    // New: the file was closed (its log checkpointed into it) and has just
    // been moved, so any log it gets now is new; its first commit is then
    // unsynced as a new file's are. AsFound: every commit as usual.
    enum class Log { AsFound, New };
    bool open(const QString &path, Log log = Log::AsFound);
    // Reads the file as it stands, writing nothing beside it (no log, no
    // shared-memory file): for looking at a search when the disk is full.
    // Only for a file whose log is empty or gone (its writes are all in it).
    bool openSnapshot(const QString &path);
    // Closing a closed database is no error.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    bool createTable(const QString &table, const QList<FieldDef> &fields);
    bool createIndex(const QString &indexName, const QString &table, const QString &field);

    QStringList tableNames() const;
    QList<FieldDef> fields(const QString &table) const;
    // index name -> indexed field, for the table
    QList<QPair<QString, QString>> indexes(const QString &table) const;

    // Groups many row operations into one transaction (nestable; the outermost
    // commit writes).
    bool begin();
    // A transaction that will write, holding the write lock from its start:
    // one that reads first cannot take it later while another program writes.
    bool beginWrite();
    bool commit();

    // Group commit. While batching, every write joins one open transaction
    // (begun at the first write), and flushBatch() commits it. A crash then
    // loses the writes since the last flush, all of them or none: the file
    // always holds a prefix of what was written, never a part of a step.
    void setBatching(bool on);
    // Commits the open batch, unless a nested transaction is open (then the
    // batch stays open: hasOpenBatch()). False when the commit failed: the
    // batch's writes are lost then.
    bool flushBatch();
    bool hasOpenBatch() const { return m_batchOpen; }
    // Called before every write: opens the batch when batching.
    bool willWrite();

    bool exec(const QString &sql);
    // Changes the lock wait of the open file (DefaultLockWaitMs after open).
    void setLockWait(int ms);
    QString lastError() const { return m_error; }
    sqlite3 *handle() const { return m_db; }

    // Bumped on every close/open so tables notice their statements are stale.
    quint64 generation() const { return m_generation; }

private:
    friend class TinyTable;
    void setError();
    bool openFile(const QString &path, bool creating, Log log = Log::AsFound);
    // After a commit: the log exists, and from now on it is synced as usual.
    bool committed();
    void startLogWriteback();
    bool configure();
    bool openBatch();
    bool endBatch();
    bool step(sqlite3_stmt *&statement, const char *sql);
    void finalizeStatements();

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_error;
    int m_txDepth = 0;
    // The log, opened by us only to start its writing-out.
    int m_logFd = -1;
    // Until the first commit: the file or its log is new (see openFile).
    bool m_relaxedUntilCommit = false;
    bool m_batching = false;
    bool m_batchOpen = false;
    // A crawl begins and commits several transactions per picture.
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_beginWrite = nullptr;
    sqlite3_stmt *m_commit = nullptr;
    quint64 m_generation = 0;
};
