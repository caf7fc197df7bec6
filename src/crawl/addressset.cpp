/*
 * Holds address hashes up to Limit; a refused insert marks the set full, and from then on a miss
 * answers Unknown rather than No until clear.
 */
#include "crawl/addressset.h"

#include <QHash>

quint64 AddressSet::hashOf(QStringView address)
{
    // 64 bits: the chance that two of a million addresses share a hash is
    // about 3 in 10^8.
    static_assert(sizeof(size_t) == 8, "64-bit hashes");
    return quint64(qHash(address, size_t(0x9e3779b97f4a7c15ull)));
}

AddressSet::Answer AddressSet::contains(QStringView address) const
{
    if (m_hashes.contains(hashOf(address)))
        return Answer::Yes;
    // A miss is a sure No only while no insert has been dropped.
    return m_full ? Answer::Unknown : Answer::No;
}

void AddressSet::insert(QStringView address)
{
    if (m_hashes.size() >= Limit) {
        m_full = true;
        return;
    }
    m_hashes.insert(hashOf(address));
}

void AddressSet::remove(QStringView address)
{
    m_hashes.remove(hashOf(address));
}

void AddressSet::clear()
{
    m_hashes.clear();
    // Frees the table's memory, not just its entries.
    m_hashes.squeeze();
    m_full = false;
}
