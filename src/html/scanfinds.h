#pragma once

#include "html/addressresolution.h"
#include "html/addressrules.h"
#include "html/attributevalues.h"
#include "html/pagescanner.h"
#include "html/urlinfo.h"

#include <QSet>
#include <QString>

// What one scan of a page keeps: the records of the addresses it takes, in
// page order, and the addresses the size rules left out, both within
// ScanOptions::maxFound. References are resolved against the page's address
// here, as they are kept. It runs for every address a page offers, inside the
// scan's own loop, so it is all inline.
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
    urlinfo recordOf(const QString &reference, int addressKind, int width, int height) const
    {
        urlinfo info;
        info.address = resolveAddress(m_pageAddress, reference);
        info.referrer = m_pageAddress;
        info.addressClass = addressKind;
        info.width = width;
        info.height = height;
        return info;
    }

    void add(const QString &reference, int addressKind, int width, int height)
    {
        const urlinfo info = recordOf(reference, addressKind, width, height);
        if (!info.address.isEmpty())
            append(info);
    }

    // The small picture is the address; the link around it is kept, as
    // written, as the link target that the big-picture pass follows later.
    void addThumbnail(const QString &src, int width, int height, const QString &linkAddress, int linkKind)
    {
        urlinfo info = recordOf(src, pictureClassOf(src), width, height);
        if (info.address.isEmpty())
            return;
        info.hasLinkTarget = true;
        info.linkAddress = protectLinkTarget(linkAddress);
        info.linkClass = linkKind;
        append(info);
    }

    // A picture a style or script data named. A picture named again on the
    // page (data repeats itself) is not taken again. False when no more can be
    // kept.
    bool takeDataPicture(const QString &found, int addressKind)
    {
        const QString reference = attributevalues::finishReference(found);
        if (reference.isEmpty() || isFull())
            return !isFull();
        if (m_dataPictures.isEmpty())
            m_dataPictures.reserve(256);
        const qsizetype before = m_dataPictures.size();
        m_dataPictures.insert(reference);
        if (m_dataPictures.size() == before)
            return true;
        if (refusesUnsized())
            refuseBySize(reference);
        else
            add(reference, addressKind, 0, 0);
        return !isFull();
    }

    void refuseBySize(const QString &reference)
    {
        if (m_options.maxFound > 0 && m_result.refusedBySize.size() >= m_options.maxFound)
            return;
        const QString address = resolveAddress(m_pageAddress, reference);
        if (!address.isEmpty())
            m_result.refusedBySize << address;
    }

    // False when the record was not kept: the list is full, or its text is empty.
    bool append(const urlinfo &info)
    {
        if (m_options.maxFound > 0 && m_result.found.size() >= m_options.maxFound)
            return false;
        // An address of nothing but (Unicode) blanks has no text at all.
        QString text = info.toText();
        if (text.isEmpty())
            return false;
        m_result.found << text;
        return true;
    }

private:
    // A link target is stored as written, inside the urlinfo text, so "**" (the
    // mark of a link target there) must not appear in it.
    static QString protectLinkTarget(QString address)
    {
        if (address.contains(u'*') && address.contains(u"**"))
            address.replace(u'*', QStringLiteral("%2A"));
        return address;
    }

    const QString &m_pageAddress;
    const ScanOptions &m_options;
    ScanResult &m_result;
    QSet<QString> m_dataPictures; // references styles and script data gave, each taken once
};
