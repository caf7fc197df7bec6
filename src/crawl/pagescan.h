#pragma once

#include "html/pagescanner.h"

class Settings;

// How a run scans a fetched page: the options come from the settings, the
// run's picture limits and the page's depth; the scan takes the whole page,
// or in the substrings mode the part of the start page its substrings mark.
class PageScan
{
public:
    // The most links one page may queue; a page with more gives its first ones.
    static constexpr int FoundLinkLimit = 10000;

    PageScan(const Settings &settings, int level, int minWidth, int minHeight, bool thumbnailLinks,
             bool awaitsTitle);

    // Whether a TITLE on the page names the search.
    void setAwaitsTitle(bool on) { m_options.namingPending = on; }
    ScanResult whole(QByteArrayView page, const QString &pageAddress);
    // The links of the part the substrings mark (none when they mark none);
    // a title read on the way to it is the result's unless the part has one.
    ScanResult markedPart(QByteArrayView page, const QString &pageAddress, const QString &substrings);

private:
    PageScanner m_scanner;
    ScanOptions m_options;
};
