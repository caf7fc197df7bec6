#pragma once

#include "html/pagedata.h"

#include <QByteArrayView>

// Pictures named in a page's scripts: inline scripts and the data that sites
// write into pages for their scripts (application/json and ld+json blocks,
// __NEXT_DATA__, "window.__DATA__ = {...}", the strings of
// "self.__next_f.push(...)"). The text is read once as JavaScript, which JSON
// is part of, without building anything and without recursion: nesting is a
// counter.
//
// A string literal is taken when
// - it names a picture file (a name with a jpg, jpeg, gif, png, webp or avif
//   ending before any "?" or "#"), wherever it stands; or
// - it is the value of a key that names a picture (src, image, img, photo,
//   picture, full, original, large, thumbnail, thumb, thumbnailUrl,
//   contentUrl, poster, ... in any case, "_" and "-" ignored), an element of
//   such a key's array ("images": [...]) or the value of a "url" inside such a
//   key's object ("image": {"url": ...}), and is an http(s) address or begins
//   with "/"; then it is ClassPicture unless its ending says more (a style
//   sheet, script or font never counts).
// A bare "url" key names pages as often as pictures (ld+json's own page, an
// author), so it counts only inside a picture key's value; the other keys
// there (a caption, a photographer's page, a "link") do not.
// Never taken: a literal that is an operand of "+" (code builds an address
// there, and the part is no address), a template literal with "${", anything in
// a comment, a key, a data: or javascript: address. A string that itself holds
// escaped quotes (JSON written into a string, as __next_f does) is read once
// more as script, its escapes undone; markup that a script writes is not read.

// What one page's scripts may cost: at most this many bytes are read, the text
// of strings read once more included. A larger script is read up to the budget
// and skipped after it.
constexpr qsizetype scriptBudgetPerPage = 4 * 1024 * 1024;

// Whether a SCRIPT of this type attribute holds script or data that is read: no
// type, JavaScript, a module or JSON; templates and other types are not.
bool isReadScriptType(QByteArrayView type);

// Reads `script` (the text of one SCRIPT, without its tags), at most `budget`
// bytes of it, and offers what it names to `sink`. Returns the bytes it read.
qsizetype readScriptPictures(QByteArrayView script, qsizetype budget, const PictureSink &sink);
