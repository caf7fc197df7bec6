#pragma once

#include "html/pagescanner.h"
#include "html/urlinfo.h"

#include <QSet>
#include <QString>

// What one scan of a page keeps: the records of the addresses it takes, in
// page order, and the addresses the size rules left out, both within
// ScanOptions::maxFound. References are resolved against the page's address
// here, as they are kept.
class ScanFinds
{
public:
    ScanFinds(const QString &pageAddress, const ScanOptions &options, ScanResult &result)
        : m_pageAddress(pageAddress), m_options(options), m_result(result)
    {
    }

    // No more finds can be kept: the list they go to is full.
    bool isFull() const
    {
        if (m_options.maxFound <= 0)
            return false;
        return (refusesUnsized() ? m_result.refusedBySize.size() : m_result.found.size()) >=
               m_options.maxFound;
    }

    // A picture that declares no size passes, like an IMG without WIDTH and
    // HEIGHT, only when no minimum is set.
    bool refusesUnsized() const { return m_options.minWidth > 0 || m_options.minHeight > 0; }

    // The record of `reference` found on this page; its address is empty when
    // the reference resolves to none.
    urlinfo recordOf(const QString &reference, int addressKind, int width, int height) const;

    void add(const QString &reference, int addressKind, int width, int height);

    // The small picture is the address; the link around it is kept, as
    // written, as the link target that the big-picture pass follows later.
    void addThumbnail(const QString &src, int width, int height, const QString &linkAddress, int linkKind);

    // A picture a style or script data named. A picture named again on the
    // page (data repeats itself) is not taken again. False when no more can be
    // kept.
    bool takeDataPicture(const QString &found, int addressKind);

    void refuseBySize(const QString &reference);

    // False when the record was not kept: the list is full, or its text is empty.
    bool append(const urlinfo &info);

private:
    const QString &m_pageAddress;
    const ScanOptions &m_options;
    ScanResult &m_result;
    QSet<QString> m_dataPictures; // references styles and script data gave, each taken once
};
