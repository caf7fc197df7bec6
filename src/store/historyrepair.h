#pragma once

#include <QString>

class SearchHistory;

// A program killed while it made or named a search can leave the history and
// the search folder disagreeing: the history still names the search by its
// first name ("None") while its file already has the page title's name, or a
// new search's file exists that never reached the history. Run at every
// start, before the history is used: an entry whose file is missing takes the
// name of the file whose record still names that entry; a file with a
// provisional name that no entry names, no program holds, and that gathered
// nothing is removed. Files of searches that another program runs, and
// searches only left out of the history by its limit, are left alone.
// Returns the number of entries and files mended.
int repairHistory(SearchHistory &history, const QString &searchFolder);
