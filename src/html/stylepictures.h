#pragma once

#include "html/pagedata.h"

#include <QByteArrayView>

// Pictures named by a page's styles: the url() addresses of background and
// background-image declarations, and of image-set() there (its largest
// candidate). Other properties are decoration, fonts and imports (list bullets,
// borders, cursors, @font-face, @import) and are not read. Comments, quoted and
// unquoted url(), and CSS escapes are read as browsers read them; the text is
// bytes in UTF-8 (or one character per byte where it is not), never decoded as
// a whole.
//
// An address there is a picture when its ending names one (that class), or
// when it names no format at all (ClassPicture: "/img/7?w=1600", "thumb.php");
// style sheets, fonts, SVG and the like (namesNonPictureFile) and data:
// addresses never are.

// A style sheet (a <style> block) or the declarations of a style="" attribute
// (character references already decoded).
void readStylePictures(QByteArrayView css, const PictureSink &sink);

// A lazy background's attribute (data-bg and its kin): a plain address, or a
// value such as "url(/a.jpg)" or an image-set().
void readLazyBackground(QByteArrayView value, const PictureSink &sink);
