/*
 * Wraps one lazily prepared sqlite3 statement: prepare() rebuilds it when the database's
 * generation no longer matches the one it was built for, then resets it for fresh bindings; next()
 * or run() step it, and text() and integer() read the current row.
 */
#include "platform/sqlstatement.h"

#include "platform/tinydatabase.h"

#include <sqlite3.h>

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_st);
}

bool SqlStatement::prepare()
{
    if (!m_db.handle())
        return false;
    if (m_st && m_generation != m_db.generation()) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
    }
    if (!m_st) {
        if (sqlite3_prepare_v3(m_db.handle(), m_sql, -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) !=
            SQLITE_OK) {
            m_st = nullptr;
            return false;
        }
        m_generation = m_db.generation();
    }
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
    return true;
}

void SqlStatement::bind(int index, const QString &text)
{
    // Indexes are 1-based as in SQLite: binding index 3 grows the store to three slots and keeps
    // the UTF-8 in slot 2, which SQLITE_STATIC needs to outlive the step.
    if (m_texts.size() < index)
        m_texts.resize(index);
    QByteArray &utf8 = m_texts[index - 1];
    utf8 = text.toUtf8();
    sqlite3_bind_text(m_st, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

void SqlStatement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_st, index, value);
}

bool SqlStatement::next()
{
    return m_st && sqlite3_step(m_st) == SQLITE_ROW;
}

void SqlStatement::finish()
{
    if (m_st)
        sqlite3_reset(m_st);
}

bool SqlStatement::run()
{
    if (!m_st)
        return false;
    // A statement without rows writes: while batching, it joins the batch.
    m_db.willWrite();
    const int rc = sqlite3_step(m_st);
    sqlite3_reset(m_st);
    // Only SQLITE_DONE counts as success, so a statement that yields a row reports false.
    return rc == SQLITE_DONE;
}

QString SqlStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_st, column));
    const int bytes = sqlite3_column_bytes(m_st, column);
    return data ? QString::fromUtf8(data, bytes) : QString();
}

qint64 SqlStatement::integer(int column) const
{
    return sqlite3_column_int64(m_st, column);
}
