#pragma once

#include "html/pagecursor.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

// The tags of a page's head the scanner reads: TITLE, which may name the
// search, and the META and LINK that name the picture standing for the page.
// Each is called with `c` just after the tag's name.
namespace headtags {

// A TITLE. One with attributes sets `searchName` to "NoneTitle"; otherwise,
// only while `namingPending`, to the title's text with its blanks left out
// (at most 200 characters). The title's text is passed over up to the next
// tag, which is left for the caller.
void readTitle(pagecursor::Cursor &c, bool namingPending, std::optional<QString> &searchName);

// <meta property="og:image" content=...>: the picture that stands for the
// page where it is shared (its content), else nothing. Many pages write name=
// for property=.
QByteArrayView readMeta(pagecursor::Cursor &c);

// <link rel="image_src" href=...>: the older way of naming that picture (its
// href), else nothing.
QByteArrayView readLink(pagecursor::Cursor &c);

} // namespace headtags
