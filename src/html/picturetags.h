#pragma once

#include "html/pagecursor.h"
#include "html/picturecandidates.h"
#include "html/tagattributes.h"

#include <QByteArrayView>
#include <QString>

// The tags that offer one picture in several sizes: IMG, with its srcset and
// the stand-ins of lazy loading, and the SOURCEs of a PICTURE around it.
namespace picturetags {

// What an IMG offers. Lazy-loading pages keep the picture in data-* attributes
// (their script moves it into src and srcset later) and leave a placeholder in
// src meanwhile.
struct ImgTag
{
    QByteArrayView src;
    QByteArrayView srcset;
    QByteArrayView width;
    QByteArrayView height;
    QByteArrayView lazySrc[3];      // data-src, data-original, data-lazy-src: first wins
    QByteArrayView lazySrcset[2];   // data-srcset, data-lazy-srcset
    pagecursor::ElementStyle style; // read in any-picture runs only

    QByteArrayView lazySource() const { return pagecursor::firstNonBlank(lazySrc); }
    QByteArrayView lazySourceSet() const { return pagecursor::firstNonBlank(lazySrcset); }

    // The src that counts: its stand-in, else src itself unless the picture is
    // loaded lazily (then src is a placeholder, whatever it looks like: a data:
    // address, a 1 x 1 picture, a spinner; we cannot tell them by their names).
    QByteArrayView source() const
    {
        const QByteArrayView lazy = lazySource();
        if (!lazy.isEmpty())
            return lazy;
        return lazySourceSet().isEmpty() ? src : QByteArrayView();
    }
    QByteArrayView sourceSet() const
    {
        const QByteArrayView lazy = lazySourceSet();
        return lazy.isEmpty() ? srcset : lazy;
    }
};

// The attributes of the IMG whose name `c` has just read, up to its ">"; a tag
// without its ">" ends where the next one begins. With `withStyle` the
// attributes that may name its background are kept too.
ImgTag readImg(pagecursor::Cursor &c, bool withStyle);

// A SOURCE of a PICTURE, whose name `c` has just read: its candidates compete
// with the IMG's, so the one they would keep is offered to `sources`.
void readSource(pagecursor::Cursor &c, CandidateChoice &sources);

// The thumbnail an IMG shows: its src (or the stand-in of a lazy picture);
// when it has none, the smallest picture of its srcset.
QString thumbnailReference(const ImgTag &tag);

// The largest picture an IMG and the SOURCEs of its PICTURE (`sources`)
// offer: the widest w, else the highest x, else src, which counts as 1x.
QString largestReference(const ImgTag &tag, const CandidateChoice &sources);

} // namespace picturetags
