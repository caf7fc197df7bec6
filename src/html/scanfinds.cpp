/*
 * Keeps the finds of one page scan: each reference is resolved against the page address, built
 * into a urlinfo record and appended as text to the result's found list, while addresses the size
 * rules leave out go to refusedBySize. Both lists stop growing at maxFound when it is positive.
 * takeDataPicture passes style and script pictures through a set, so each reference is taken once,
 * and sends them to the refused list whenever a minimum size is set.
 */
#include "html/scanfinds.h"

#include "html/addressrules.h"
#include "html/attributevalues.h"

namespace {

// A link target is stored as written, inside the urlinfo text, so "**" (the
// mark of a link target there) must not appear in it.
QString protectLinkTarget(QString address)
{
    // Only a run of two asterisks needs protecting, but then every asterisk is escaped: "a**b"
    // becomes "a%2A%2Ab".
    if (address.contains(u'*') && address.contains(u"**"))
        address.replace(u'*', QStringLiteral("%2A"));
    return address;
}

} // namespace

urlinfo ScanFinds::recordOf(const QString &reference, int addressKind, int width, int height) const
{
    urlinfo info;
    info.address = resolveAddress(m_pageAddress, reference);
    info.referrer = m_pageAddress;
    info.addressClass = addressKind;
    info.width = width;
    info.height = height;
    return info;
}

void ScanFinds::add(const QString &reference, int addressKind, int width, int height)
{
    const urlinfo info = recordOf(reference, addressKind, width, height);
    // An empty address means the reference resolved to none, so nothing is kept.
    if (!info.address.isEmpty())
        append(info);
}

void ScanFinds::addThumbnail(const QString &src, int width, int height, const QString &linkAddress,
                             int linkKind)
{
    urlinfo info = recordOf(src, pictureClassOf(src), width, height);
    if (info.address.isEmpty())
        return;
    info.hasLinkTarget = true;
    info.linkAddress = protectLinkTarget(linkAddress);
    info.linkClass = linkKind;
    append(info);
}

bool ScanFinds::takeDataPicture(const QString &found, int addressKind)
{
    const QString reference = attributevalues::finishReference(found);
    // An empty reference is skipped; the result then only tells whether more can still be kept.
    if (reference.isEmpty() || isFull())
        return !isFull();
    if (m_dataPictures.isEmpty())
        m_dataPictures.reserve(256);
    const qsizetype before = m_dataPictures.size();
    m_dataPictures.insert(reference);
    // An unchanged size means the reference was taken before; true lets the scan go on.
    if (m_dataPictures.size() == before)
        return true;
    // Data pictures declare no size, so any minimum refuses them; otherwise they pass as 0 by 0.
    if (refusesUnsized())
        refuseBySize(reference);
    else
        add(reference, addressKind, 0, 0);
    return !isFull();
}

void ScanFinds::refuseBySize(const QString &reference)
{
    // The refused list is capped at maxFound on its own, apart from the found list.
    if (m_options.maxFound > 0 && m_result.refusedBySize.size() >= m_options.maxFound)
        return;
    const QString address = resolveAddress(m_pageAddress, reference);
    if (!address.isEmpty())
        m_result.refusedBySize << address;
}

bool ScanFinds::append(const urlinfo &info)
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
