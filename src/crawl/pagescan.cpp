/*
 * Builds one set of ScanOptions from the settings and the run's picture limits; later calls change
 * only namingPending. A page is then scanned whole, in the slice its substrings mark, or as a
 * rendered document plus the picture addresses the renderer saw.
 */
#include "crawl/pagescan.h"

#include "crawl/pagerendering.h"
#include "html/addressrules.h"
#include "html/urlinfo.h"
#include "settings/settings.h"

#include <QSet>

PageScan::PageScan(const Settings &settings, int level, int minWidth, int minHeight, bool thumbnailLinks,
                   bool awaitsTitle)
{
    m_options.level = level;
    m_options.maxLevel = settings.max_level;
    m_options.minWidth = minWidth;
    m_options.minHeight = minHeight;
    m_options.thumbnailLinks = thumbnailLinks;
    m_options.textLimitation = settings.selecttext;
    m_options.includeList = settings.includelist;
    m_options.excludeList = settings.excludelist;
    m_options.namingPending = awaitsTitle;
    m_options.maxFound = FoundLinkLimit;
}

ScanResult PageScan::whole(QByteArrayView page, const QString &pageAddress)
{
    ScanResult result;
    m_scanner.scanPage(page, pageAddress, m_options, result);
    return result;
}

ScanResult PageScan::markedPart(QByteArrayView page, const QString &pageAddress, const QString &substrings)
{
    ScanResult titleResult;
    const PageScanner::Range range = m_scanner.findSubstringRange(page, substrings, m_options, titleResult);
    ScanResult result;
    // The slice starts at range.start - 1 and is end - start bytes long. A start of 0 or an empty
    // range scans nothing, so the result holds at most the title read below.
    if (range.start > 0 && range.end > range.start)
        m_scanner.scanPage(page.sliced(range.start - 1, range.end - range.start), pageAddress, m_options,
                           result);
    // A title the part itself carries wins over one read on the way to it.
    if (!result.searchName)
        result.searchName = titleResult.searchName;
    return result;
}

ScanResult PageScan::rendered(const RenderedPage &page, const QString &pageAddress)
{
    ScanResult result;
    const QByteArray document = page.html.toUtf8();
    m_scanner.scanPage(document, pageAddress, m_options, result);
    if (m_options.thumbnailLinks)
        return result;
    // These are the addresses the document already gave, from found link texts and from size
    // refusals, so a renderer picture is never added twice.
    QSet<QString> named;
    for (const QString &text : std::as_const(result.found))
        named.insert(urlinfo::fromText(text).address);
    for (const QString &text : std::as_const(result.refusedBySize))
        named.insert(text);
    // With any minimum set, a renderer picture declares no size, so it goes to refusedBySize as a
    // bare address. Otherwise it joins found as a urlinfo text with the page as referrer.
    const bool refusesUnsized = m_options.minWidth > 0 || m_options.minHeight > 0;
    QStringList &into = refusesUnsized ? result.refusedBySize : result.found;
    for (const QString &address : page.pictureUrls) {
        // The bound counts what the chosen list already holds, so a document with 10000 found
        // links adds no pictures.
        if (into.size() >= FoundLinkLimit)
            break;
        const bool web = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                         address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        // Icons, SVG drawings and the like are asked for as pictures too.
        if (!web || namesNonPictureFile(address) || named.contains(address))
            continue;
        named.insert(address);
        if (refusesUnsized) {
            into << address;
            continue;
        }
        urlinfo info;
        info.address = address;
        info.referrer = pageAddress;
        info.addressClass = pictureClassOf(address);
        into << info.toText();
    }
    return result;
}
