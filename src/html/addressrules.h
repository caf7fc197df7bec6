#pragma once

#include <QString>
#include <QStringView>

// The text rules that decide what an address is fetched as, and the parts of
// an address the crawl compares and names files by (how a reference becomes an
// address is html/addressresolution.h). They run once per found link, so they
// stay cheap: no state, no allocation beyond the result.

// The folder part of an address: up to and including the last "/" of its path
// (before any "?"). "http://h" gives "http://h/"; an address without "/" gives "".
// Also the web folder a saved picture is recorded under.
QString addressFolder(QStringView address);

// What an address is fetched as (AddressClass in html/urlinfo.h), by its ending:
// any "?" makes it a page; then jpg/jpeg, gif, png, .webp, .avif, htm/html, a final "/",
// .exe/.mpg/mpeg (other); anything else is a page.
int addressClass(QStringView address);

// What an address that a page uses as a picture (an IMG, a srcset, a style's
// url()) is fetched as: the picture class its path's ending names, as
// addressClass reads endings but before any "?" or "#" ("x.jpg?v=3" is a JPEG),
// else ClassPicture ("/img/101?w=1600", "/full/4"), whose answer tells which.
int pictureClassOf(QStringView address);

// The ending of the file name an address's path ends in ("woff2" for
// "/f/a.woff2?v=1"): up to 8 ASCII letters and digits, at least one a letter,
// after a dot that is not the name's first character; empty when it has none.
QStringView fileEnding(QStringView address);

// Whether that ending names something that is never a picture we save: style
// sheets, scripts, fonts, SVG and icons, pages, documents, sound and video.
// An ending of a program that makes pictures ("thumb.php") names no format.
bool namesNonPictureFile(QStringView address);

// The typed start address made fetchable: "http://" in front when it has no
// scheme (a scheme it has is kept, in lower case), and a "/" after a bare host
// or a path that names a folder.
QString normaliseStartAddress(QStringView text);

// The address without "user:password@" before its host (for a Referer).
QString withoutUserInfo(const QString &address);

// The page a request may name as its Referer: without user information, and
// none when the page came over https and the request goes over anything less
// (what a browser sends by default).
QString refererFor(const QString &page, const QString &target);

// Scheme and host with their "/" ("http://h/" for "http://h/a/b.htm"), what
// "within the web" compares against.
QString siteRoot(QStringView address);

// `folder` ends with "/".
QString pathJoin(QStringView folder, QStringView fileName);

// The text after the last "/"; the whole path when it has none.
QString fileNameOfPath(QStringView path);

// The Content-Length of a block of response header lines (the name in any case,
// blanks after the colon or none); 0 when it is missing or not a number.
int contentLength(QStringView headerText);
