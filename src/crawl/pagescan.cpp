#include "crawl/pagescan.h"

#include "settings/settings.h"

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
    if (range.start > 0 && range.end > range.start)
        m_scanner.scanPage(page.sliced(range.start - 1, range.end - range.start), pageAddress, m_options,
                           result);
    if (!result.searchName)
        result.searchName = titleResult.searchName;
    return result;
}
