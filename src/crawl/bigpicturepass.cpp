#include "crawl/bigpicturepass.h"

#include "html/urlinfo.h"
#include "settings/settings.h"
#include "store/currentsearch.h"
#include "store/searchdatabase.h"
#include "store/searchtransaction.h"

#include <functional>

namespace {

// A thumbnail that was no link's picture (a lone IMG, a srcset's smallest)
// was saved with a placeholder link, "<folder>*#bbb.html": it leads nowhere,
// and fetching "<folder>*" would only fail.
bool leadsNowhere(const QString &linkText)
{
    const urlinfo link = urlinfo::fromText(linkText);
    return link.address.endsWith(u"/*#bbb.html") && link.referrer == u"bbb.html";
}

// Calls `take` with the link record of every ticked picture row that leads somewhere.
void forEachTickedLink(SearchDatabase &db, const std::function<void(const QString &linkText)> &take)
{
    db.forEachPictureWithLink([&take](const PictureRow &row, const QString &link) {
        if (row.Checked == 1 && !leadsNowhere(link))
            take(link);
    });
}

} // namespace

BigPicturePlan planBigPictures(SearchDatabase &db)
{
    BigPicturePlan plan;
    forEachTickedLink(db, [&plan](const QString &text) {
        if (isPictureClass(urlinfo::fromText(text).addressClass))
            ++plan.pictures;
        else
            ++plan.pages;
    });
    return plan;
}

int queueBigPictures(SearchDatabase &db, bool withPages)
{
    QList<SearchDatabase::QueueEntry> pictures;
    QList<SearchDatabase::QueueEntry> pages;
    forEachTickedLink(db, [&](const QString &text) {
        urlinfo info = urlinfo::fromText(text);
        if (isPictureClass(info.addressClass)) {
            QString queued = text;
            if (info.address.startsWith(u"ttp")) {
                // Markup that lost the "h" of "http"; the record must carry the mended address too.
                info.address.prepend(u'h');
                queued = info.toText();
            }
            pictures.append({info.address, queued});
        } else if (withPages) {
            pages.append({info.address, text, 1});
        }
    });
    // The failures go with the old queues: what the search did not save
    // before is no failure of the pass.
    db.replaceQueues(pictures, pages);
    return int(pictures.size());
}

bool beginBigPass(CurrentSearch &search)
{
    SearchDatabase &db = search.database();
    SearchTransaction transaction(db);
    search.state().counters.picturesPending = queueBigPictures(db, search.settings().extendedlevel != 0);
    search.state().replacing = db.hasPictures();
    const bool recorded = search.writeRecord();
    return transaction.commit() && recorded;
}
