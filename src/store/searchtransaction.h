#pragma once

class SearchDatabase;

// Groups a caller's operations on a search's database into one transaction:
// one lock round instead of one per operation, and all of them in the file
// or none. The operations' own transactions join it. It commits when it
// goes, unless committed before.
class SearchTransaction
{
public:
    explicit SearchTransaction(SearchDatabase &db);
    ~SearchTransaction();
    SearchTransaction(const SearchTransaction &) = delete;
    SearchTransaction &operator=(const SearchTransaction &) = delete;

    // False when the outermost commit failed (then nothing of it is in the
    // file). Again later: the same answer, nothing done.
    bool commit();

private:
    SearchDatabase &m_db;
    bool m_open = true;
    bool m_committed = false;
};
