/*
 * Text rules over addresses that run once per found link: the folder and site root an address lies
 * in, the class it is fetched as, the ending its file name carries, the start address made
 * fetchable and the Referer a request may send. Every function works on UTF-16 text, folds case
 * for ASCII only and keeps no state between calls. addressClass and pictureClassOf know the same
 * picture endings, but pictureClassOf reads them from the path alone while addressClass first lets
 * any "?" make a page.
 */
#include "html/addressrules.h"

#include "html/textjoin.h"
#include "html/urlinfo.h"
#include "settings/textrules.h"

namespace {

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

inline bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The suffix must already be upper case, since only s is folded, and only a..z are folded: "x.Jpg"
// against "JPG" gives true.
bool endsWithNoCase(QStringView s, QStringView upperSuffix)
{
    const qsizetype n = upperSuffix.size();
    if (s.size() < n)
        return false;
    const QStringView tail = s.last(n);
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = tail[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c != upperSuffix[i].unicode())
            return false;
    }
    return true;
}

} // namespace

// With a query, the folder ends at the last "/" before the "?", so "h/a/b?x/y" gives "h/a/" and a
// query with no "/" before it gives "".
QString addressFolder(QStringView address)
{
    const qsizetype query = address.indexOf(u'?');
    if (query >= 0) {
        const QStringView before = address.first(query);
        return before.first(before.lastIndexOf(u'/') + 1).toString();
    }
    if (address.endsWith(u'/'))
        return address.toString();
    const qsizetype last = address.lastIndexOf(u'/');
    if (last < 0)
        return {};
    if (last > 0 && address[last - 1] == u'/')
        return concat(address, u"/");
    return address.first(last + 1).toString();
}

// Test order settles overlapping endings: a "?" anywhere wins, so "a.jpg?x" is a page. Endings
// with no dot ("JPG", "TML", "MPEG") also match names such as "xjpg" or "shtml".
int addressClass(QStringView address)
{
    if (address.contains(u'?'))
        return ClassPage;
    if (endsWithNoCase(address, u"JPG") || endsWithNoCase(address, u"JPEG"))
        return ClassJpeg;
    if (endsWithNoCase(address, u"GIF"))
        return ClassGif;
    if (endsWithNoCase(address, u"PNG"))
        return ClassPng;
    if (endsWithNoCase(address, u".WEBP"))
        return ClassWebp;
    if (endsWithNoCase(address, u".AVIF"))
        return ClassAvif;
    if (endsWithNoCase(address, u"HTM") || endsWithNoCase(address, u"TML"))
        return ClassPage;
    if (address.endsWith(u'/'))
        return ClassPage;
    if (endsWithNoCase(address, u".EXE") || endsWithNoCase(address, u".MPG") ||
        endsWithNoCase(address, u"MPEG"))
        return ClassOther;
    return ClassPage;
}

namespace {

// The path of an address, without its query and fragment: where its file name
// and ending are.
QStringView pathPart(QStringView address)
{
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (address[i] == u'?' || address[i] == u'#')
            return address.first(i);
    }
    return address;
}

// The picture class an ending names, or -1; the same endings addressClass knows.
int endingClass(QStringView path)
{
    if (endsWithNoCase(path, u"JPG") || endsWithNoCase(path, u"JPEG"))
        return ClassJpeg;
    if (endsWithNoCase(path, u"GIF"))
        return ClassGif;
    if (endsWithNoCase(path, u"PNG"))
        return ClassPng;
    if (endsWithNoCase(path, u".WEBP"))
        return ClassWebp;
    if (endsWithNoCase(path, u".AVIF"))
        return ClassAvif;
    return -1;
}

} // namespace

// A query never makes this a page, because the ending is read from the path alone. A path with no
// known picture ending gives ClassPicture.
int pictureClassOf(QStringView address)
{
    const int kind = endingClass(pathPart(address));
    return kind < 0 ? ClassPicture : kind;
}

QStringView fileEnding(QStringView address)
{
    const QStringView path = pathPart(address);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView name = path.sliced(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at index 0 or no dot at all gives no ending ("/.htaccess"), and so does an ending of
    // more than 8 characters. Example "/f/a.woff2?v=1": the path is "/f/a.woff2", the name
    // "a.woff2", the dot at 1, the ending "woff2". An ending of digits only ("v1.2.3" gives "3")
    // also counts as none.
    if (dot <= 0 || name.size() - dot - 1 > 8)
        return {};
    const QStringView ending = name.sliced(dot + 1);
    bool letter = false;
    for (const QChar c : ending) {
        const char16_t u = c.unicode();
        if (!isAsciiLetter(u) && !isAsciiDigit(u))
            return {};
        letter = letter || isAsciiLetter(u);
    }
    return letter ? ending : QStringView();
}

bool namesNonPictureFile(QStringView address)
{
    const QStringView ending = fileEnding(address);
    if (ending.isEmpty())
        return false;
    // What pages link from styles and script data beside pictures: style
    // sheets, scripts and their maps, fonts, vector drawings and icons (not
    // saved as pictures), documents, sound and video.
    if (ending.size() > 5)
        return false;
    // After the size test, 5 bytes hold any ending that is compared. fileEnding allows only ASCII
    // letters and digits, so narrowing each one to char loses nothing.
    char lower[5];
    for (qsizetype i = 0; i < ending.size(); ++i)
        lower[i] = char(asciiLower(ending[i].unicode()));
    const QByteArrayView name(lower, ending.size());
    static constexpr QByteArrayView others[] = {
        "css",  "js",  "mjs",  "cjs",   "map", "json", "xml",  "wasm", "html", "htm", "xhtml", "svg", "svgz",
        "ico",  "cur", "woff", "woff2", "ttf", "otf",  "eot",  "pdf",  "txt",  "zip", "mp4",   "m4v", "mov",
        "webm", "ogv", "ogg",  "mp3",   "m4a", "wav",  "m3u8", "mpd",  "exe",  "mpg", "mpeg"};
    for (const QByteArrayView other : others) {
        if (name == other)
            return true;
    }
    return false;
}

QString normaliseStartAddress(QStringView text)
{
    QString address = text.trimmed().toString();
    // A scheme is letters (then letters, digits, "+", "-", ".") before "://".
    qsizetype schemeEnd = -1;
    if (!address.isEmpty() && isAsciiLetter(address[0].unicode())) {
        qsizetype i = 1;
        while (i < address.size()) {
            const char16_t c = address[i].unicode();
            if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.'))
                break;
            ++i;
        }
        if (QStringView(address).sliced(i).startsWith(u"://"))
            schemeEnd = i;
    }
    if (schemeEnd < 0) {
        address.prepend(QStringLiteral("http://"));
    } else {
        for (qsizetype i = 0; i < schemeEnd; ++i)
            address[i] = QChar(asciiLower(address[i].unicode()));
    }
    if (address.endsWith(u'/'))
        return address;
    const qsizetype last = address.lastIndexOf(u'/');
    if (last > 0 && address[last - 1] == u'/')
        return concat(address, u"/");
    const QStringView after = QStringView(address).sliced(last + 1);
    if (after.contains(u'.') || after.contains(u'?'))
        return address;
    return concat(address, u"/");
}

// With "//", the result is the scheme, the "//" and the host up to and including its first "/".
// Without "//", it is the first character plus the text up to and including the next "/": "/a/b"
// gives "/a/". Empty input gives "".
QString siteRoot(QStringView address)
{
    const qsizetype p = address.indexOf(u"//");
    if (p < 0) {
        if (address.isEmpty())
            return {};
        const QStringView rest = address.sliced(1);
        const qsizetype q = rest.indexOf(u'/');
        return concat(address.first(1), q < 0 ? QStringView() : rest.first(q + 1));
    }
    const QStringView after = address.sliced(p + 2);
    const qsizetype q = after.indexOf(u'/');
    return concat(address.first(p + 2), q < 0 ? QStringView() : after.first(q + 1));
}

QString pathJoin(QStringView folder, QStringView fileName)
{
    return concat(folder, fileName);
}

QString fileNameOfPath(QStringView path)
{
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

// Each match of the name, in any case, must be followed by optional blanks and then a colon;
// otherwise the search resumes one character later. The first match with a colon decides, and only
// its leading digits reach readInteger: "Content-Length: 12abc" reads "12".
int contentLength(QStringView headerText)
{
    static constexpr QStringView name = u"Content-Length";
    qsizetype from = 0;
    while (true) {
        const qsizetype at = headerText.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return 0;
        qsizetype i = at + name.size();
        while (i < headerText.size() && (headerText[i] == u' ' || headerText[i] == u'\t'))
            ++i;
        // The name alone, without its colon, is some other text (such as a value).
        if (i >= headerText.size() || headerText[i] != u':') {
            from = at + 1;
            continue;
        }
        ++i;
        while (i < headerText.size() && (headerText[i] == u' ' || headerText[i] == u'\t'))
            ++i;
        qsizetype digitsEnd = i;
        while (digitsEnd < headerText.size() && isAsciiDigit(headerText[digitsEnd].unicode()))
            ++digitsEnd;
        return readInteger(headerText.sliced(i, digitsEnd - i));
    }
}

QString withoutUserInfo(const QString &address)
{
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return address;
    const qsizetype hostStart = scheme + 3;
    qsizetype hostEnd = address.size();
    for (qsizetype i = hostStart; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c == u'/' || c == u'?' || c == u'#') {
            hostEnd = i;
            break;
        }
    }
    const qsizetype at = address.lastIndexOf(u'@', hostEnd - 1);
    if (at < hostStart)
        return address;
    return address.left(hostStart) + address.mid(at + 1);
}

// The Referer is dropped only when the page is https (in any case) and the target is not. Every
// other pair, http to https included, sends the page without its user information.
QString refererFor(const QString &page, const QString &target)
{
    if (page.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) &&
        !target.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
        return {};
    return withoutUserInfo(page);
}
