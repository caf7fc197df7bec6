/*
 * Begins a transaction on the database's connection when built, and commits it once: at commit()
 * or on destruction.
 */
#include "store/searchtransaction.h"

#include "store/searchdatabase.h"

SearchTransaction::SearchTransaction(SearchDatabase &db) : m_db(db)
{
    m_db.m_db.begin();
}

SearchTransaction::~SearchTransaction()
{
    commit();
}

bool SearchTransaction::commit()
{
    if (m_open) {
        m_open = false;
        m_committed = m_db.m_db.commit();
    }
    return m_committed;
}
