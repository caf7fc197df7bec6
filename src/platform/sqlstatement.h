#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

class TinyDatabase;
struct sqlite3_stmt;

// One prepared statement on a TinyDatabase, for the row operations a run
// makes thousands of times: made when first used (and again after the file
// was reopened), no row copied into variants. Texts go in and come out as
// UTF-8, the file's own encoding: Qt converts addresses far faster than the
// library would. Bind, then step; the next prepare() resets it.
class SqlStatement
{
public:
    SqlStatement(TinyDatabase &db, const char *sql) : m_db(db), m_sql(sql) {}
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // Ready for new bindings; false when it cannot be prepared.
    bool prepare();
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
    // The bound texts, kept until the statement is stepped (bound without a
    // copy of the library's own).
    QVarLengthArray<QByteArray, 9> m_texts;
    quint64 m_generation = 0;
};
