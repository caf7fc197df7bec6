#pragma once

#include <QString>

class TinyDatabase;
struct sqlite3_stmt;

// One prepared statement on a TinyDatabase, for the row operations a run
// makes thousands of times: made when first used (and again after the file
// was reopened), texts bound as the UTF-16 Qt keeps them, no row copied into
// variants. Bind, then step; the next prepare() resets it.
class SqlStatement
{
public:
    SqlStatement(TinyDatabase &db, const char *sql) : m_db(db), m_sql(sql) {}
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Ready for new bindings; false when it cannot be prepared.
    bool prepare();
    // The text must live until the statement is stepped.
    void bind(int index, const QString &text);
    void bind(int index, qint64 value);
    // True while it gives rows.
    bool next();
    // Done with its rows: lets go of what it reads.
    void finish();
    // Runs a statement that gives no rows (a write, so it opens the
    // database's batch when batching); false on an error.
    bool run();

    QString text(int column) const;
    qint64 integer(int column) const;

private:
    TinyDatabase &m_db;
    const char *m_sql;
    sqlite3_stmt *m_st = nullptr;
    quint64 m_generation = 0;
};
