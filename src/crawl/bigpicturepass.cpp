#include "crawl/bigpicturepass.h"

#include "html/urlinfo.h"
#include "settings/settings.h"
#include "store/currentsearch.h"
#include "store/searchdatabase.h"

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
    bool hasPicture = db.TinyTableV1.first();
    bool hasLink = db.TinyTable2.first();
    while (hasPicture && hasLink) {
        if (db.TinyTableV1.fieldText(QStringLiteral("Checked")) == u"1") {
            const QString link = db.TinyTable2.fieldText(QStringLiteral("UrlRef"));
            if (!leadsNowhere(link))
                take(link);
        }
        hasPicture = db.TinyTableV1.next();
        hasLink = db.TinyTable2.next();
    }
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
    int pictures = 0;
    db.database().begin();
    db.TinyTable1.empty();
    db.TinyTable7.empty();
    db.TinyTable9.empty();
    db.TinyTableR.empty();
    // What the search did not save before is no failure of the pass.
    db.TinyTableF.empty();
    forEachTickedLink(db, [&](const QString &text) {
        urlinfo info = urlinfo::fromText(text);
        if (isPictureClass(info.addressClass)) {
            QString queued = text;
            if (info.address.startsWith(u"ttp")) {
                // Markup that lost the "h" of "http"; the record must carry the mended address too.
                info.address.prepend(u'h');
                queued = info.toText();
            }
            db.TinyTable7.append({info.address, queued});
            ++pictures;
        } else if (withPages) {
            db.TinyTable1.append({info.address, text, 1});
        }
    });
    db.database().commit();
    return pictures;
}

bool beginBigPass(CurrentSearch &search)
{
    SearchDatabase &db = search.database();
    db.database().begin();
    search.state().counters.picturesPending = queueBigPictures(db, search.settings().extendedlevel != 0);
    search.state().replacing = db.TinyTableV1.first();
    const bool recorded = search.writeRecord();
    return db.database().commit() && recorded;
}
