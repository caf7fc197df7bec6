/*
 * Reads the attributes of IMG and SOURCE tags from a page cursor and turns them into the one
 * picture reference to fetch. For each attribute, readImg and readSource keep the value of the
 * names they know, including the lazy-loading data- variants, without copying the page. SOURCE
 * tags feed a CandidateChoice that largestReference starts from a copy of, so they must be read
 * into it before the IMG is resolved. A thumbnail takes the IMG's source as written, else the
 * smallest srcset candidate; otherwise the largest of all candidates wins.
 */
#include "html/picturetags.h"

#include "html/addressresolution.h"
#include "html/attributevalues.h"
#include "html/pagedata.h"

using namespace pagecursor;
using namespace attributevalues;

namespace {

// A srcset address that would give no reference to fetch: a data: address, or
// a fragment alone.
bool namesNothing(QStringView url)
{
    // Leading blanks and control characters (code points up to 0x20) are skipped, so " #top" still
    // counts as a fragment alone.
    while (!url.isEmpty() && url.front().unicode() <= 0x20)
        url = url.sliced(1);
    return url.isEmpty() || url.front() == u'#' || isDataAddress(url);
}

// A SOURCE of a type we take, or of no type. A browser skips the types it
// cannot show; we skip those we would not save, which may be the largest.
bool isTakenPictureType(QByteArrayView type)
{
    // Parameters after a semicolon are dropped before comparing, so "image/png; x=1" is taken.
    const qsizetype semicolon = type.indexOf(';');
    if (semicolon >= 0)
        type = type.first(semicolon);
    type = type.trimmed();
    return type.isEmpty() || nameIs(type, "image/jpeg") || nameIs(type, "image/jpg") ||
           nameIs(type, "image/pjpeg") || nameIs(type, "image/png") || nameIs(type, "image/apng") ||
           nameIs(type, "image/gif") || nameIs(type, "image/webp") || nameIs(type, "image/avif");
}

// Offers the candidate of a srcset value that the choice would keep. Only
// that one can win against the others, so only its reference is built.
void offerSourceSet(QByteArrayView value, CandidateChoice &choice)
{
    if (isBlank(value))
        return;
    const QString decoded = decodeReferences(textOfBytes(value));
    const QList<SrcsetCandidate> candidates = parseSrcset(decoded);
    // best points into candidates, which lives to the end of the function; only the winner goes
    // through cleanAddress and finishReference.
    const SrcsetCandidate *best = nullptr;
    for (const SrcsetCandidate &candidate : candidates) {
        if (namesNothing(candidate.url))
            continue;
        // beats is strict, so of equal candidates the earlier one stays; for Largest, "800w" beats
        // "3x" because widths outrank densities.
        if (!best ||
            CandidateChoice::beats(choice.goal(), candidate.kind, candidate.size, best->kind, best->size))
            best = &candidate;
    }
    if (best)
        choice.offer(finishReference(cleanAddress(best->url)), best->kind, best->size);
}

} // namespace

namespace picturetags {

ImgTag readImg(Cursor &c, bool withStyle)
{
    ImgTag tag;
    QByteArrayView name;
    QByteArrayView value;
    while (c.nextAttribute(name, value, true)) {
        // Switching on the name's length first means each attribute is compared with at most two
        // names.
        switch (name.size()) {
        case 3:
            if (nameIs(name, "src"))
                tag.src = value;
            break;
        case 5:
            if (nameIs(name, "width"))
                tag.width = value;
            break;
        case 6:
            if (nameIs(name, "height"))
                tag.height = value;
            else if (nameIs(name, "srcset"))
                tag.srcset = value;
            break;
        case 8:
            if (nameIs(name, "data-src"))
                tag.lazySrc[0] = value;
            break;
        case 11:
            if (nameIs(name, "data-srcset"))
                tag.lazySrcset[0] = value;
            break;
        case 13:
            if (nameIs(name, "data-original"))
                tag.lazySrc[1] = value;
            else if (nameIs(name, "data-lazy-src"))
                tag.lazySrc[2] = value;
            break;
        case 16:
            if (nameIs(name, "data-lazy-srcset"))
                tag.lazySrcset[1] = value;
            break;
        default:
            break;
        }
        // Every attribute, the ones matched above included, goes to the style reader when
        // withStyle is set.
        if (withStyle)
            tag.style.offer(name, value);
    }
    return tag;
}

void readSource(Cursor &c, CandidateChoice &sources)
{
    QByteArrayView srcset;
    QByteArrayView lazySrcset[2];
    QByteArrayView type;
    QByteArrayView name;
    QByteArrayView value;
    while (c.nextAttribute(name, value, true)) {
        if (nameIs(name, "srcset"))
            srcset = value;
        else if (nameIs(name, "data-srcset"))
            lazySrcset[0] = value;
        else if (nameIs(name, "data-lazy-srcset"))
            lazySrcset[1] = value;
        else if (nameIs(name, "type"))
            type = value;
    }
    // A SOURCE of any other type offers nothing at all, not even its srcset.
    if (!isTakenPictureType(type))
        return;
    // A non-blank lazy-loading srcset is used in place of srcset.
    const QByteArrayView lazy = firstNonBlank(lazySrcset);
    offerSourceSet(lazy.isEmpty() ? srcset : lazy, sources);
}

QString thumbnailReference(const ImgTag &tag)
{
    const QByteArrayView source = tag.source();
    // A non-blank source wins outright; without source and candidates the result is an empty
    // string.
    if (!isBlank(source)) {
        return referenceOf(source);
    }
    CandidateChoice smallest(CandidateChoice::Smallest);
    offerSourceSet(tag.sourceSet(), smallest);
    return smallest.url();
}

QString largestReference(const ImgTag &tag, const CandidateChoice &sources)
{
    const QByteArrayView source = tag.source();
    const QByteArrayView sourceSet = tag.sourceSet();
    // With no candidates anywhere the source is used as it stands, even when blank.
    if (isBlank(sourceSet) && sources.isEmpty())
        return referenceOf(source);
    CandidateChoice largest = sources;
    offerSourceSet(sourceSet, largest);
    // src counts as 1x and is offered last: it loses to any width candidate and to an equal 1x one
    // already kept.
    if (!isBlank(source))
        largest.offer(referenceOf(source), SrcsetCandidate::Density, 1);
    return largest.url();
}

} // namespace picturetags
