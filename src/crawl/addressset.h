#pragma once

#include <QSet>
#include <QStringView>

// Addresses a run has met, held as 64-bit hashes (a few bytes each instead of
// the address), and at most Limit of them: a site that offers new links
// without end (a calendar, a crawler trap) must not fill the memory. Beyond
// the limit the set no longer knows what it does not hold, and says so; its
// owner then asks the database, where every queue lives.
class AddressSet
{
public:
    // About 8 MB of hashes.
    static constexpr qsizetype Limit = 400000;

    enum class Answer { No, Yes, Unknown };

    Answer contains(QStringView address) const;
    void insert(QStringView address);
    void remove(QStringView address);
    void clear();
    bool isFull() const { return m_full; }
    qsizetype size() const { return m_hashes.size(); }

private:
    static quint64 hashOf(QStringView address);

    QSet<quint64> m_hashes;
    bool m_full = false;
};
