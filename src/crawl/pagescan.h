#pragma once

#include "html/pagescanner.h"

struct RenderedPage;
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
    // A page after its scripts ran: its document as it then stood and, in an
    // any-picture scan, the pictures the page asked for that the document
    // does not name (one a script put in and took out again, one set from a
    // style). Those declare no size, so a minimum refuses them as it refuses
    // an IMG without WIDTH and HEIGHT; thumbnail scans take only the
    // document's thumbnails, as they leave styles and script data alone.
    ScanResult rendered(const RenderedPage &page, const QString &pageAddress);

private:
    PageScanner m_scanner;
    ScanOptions m_options;
};
