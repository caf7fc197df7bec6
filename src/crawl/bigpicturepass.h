#pragma once

class CurrentSearch;
class SearchDatabase;

// What the ticked thumbnails of a search link to: pictures, and pages that
// show them.
struct BigPicturePlan
{
    int pictures = 0;
    int pages = 0;
    // Only pages, which Extended Depth 0 does not fetch: the pass would fetch nothing.
    bool needsDepth(bool withPages) const { return pictures == 0 && pages > 0 && !withPages; }
    bool fetchesNothing(bool withPages) const { return pictures == 0 && (pages == 0 || !withPages); }
};
BigPicturePlan planBigPictures(SearchDatabase &db);

// The queues of a big-picture pass, made from the ticked thumbnails of a
// search: each ticked row's link goes into the picture queue when it names a
// picture, into the page queue (level 1) when it names a page and
// `withPages` (Extended Depth) is on. Links that lost the "h" of "http" are
// mended. Every other queue, the visited pages and the running work are
// emptied. The picture rows and their files stay: the first picture the pass
// saves replaces them (SavePipeline::replaceOnFirstPicture), so a pass that
// fetches nothing, or is killed first, loses nothing. Runs in the caller's
// transaction. Returns the number of pictures queued.
int queueBigPictures(SearchDatabase &db, bool withPages);

// A pass begins on the open search: its queues and the record that says a
// pass runs go in together, so a pass killed at any moment continues as a
// pass; the search's pictures, when it has any, are to be replaced. False
// when the search could not be written.
bool beginBigPass(CurrentSearch &search);
