#include "html/addressrules.h"

#include "html/plainaddress.h"
#include "html/urlinfo.h"
#include "settings/textrules.h"

#include <QUrl>

using plainaddress::isPlainAbsolute;
using plainaddress::isPlainRelative;

namespace {

QString concat(QStringView a, QStringView b)
{
    QString out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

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

inline bool hasOuterBlank(QStringView s)
{
    return !s.isEmpty() && (s.front().unicode() <= 0x20 || s.back().unicode() <= 0x20);
}

// Resolution of a clean (see cleanAddress) base and reference through QUrl.
QString resolveWithQUrl(const QString &base, const QString &reference)
{
    const QUrl baseUrl(base, QUrl::TolerantMode);
    const QUrl relative(reference, QUrl::TolerantMode);
    QUrl url = baseUrl.resolved(relative);
    if (!url.isValid())
        return {};
    // A browser never sends the fragment.
    url.setFragment(QString());
    const QString scheme = url.scheme();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty() && url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url.toString();
}

// Keeps a resolved address from breaking the urlinfo text it goes into: "**"
// marks a link target there, so its stars are encoded; and a blank or control
// character at either end would be lost to the first trim, so it is encoded too.
void protectForUrlinfo(QString &address)
{
    if (address.contains(u'*') && address.contains(u"**"))
        address.replace(u'*', QStringLiteral("%2A"));
    if (!hasOuterBlank(address))
        return;
    const auto encoded = [](QChar ch) {
        return QStringLiteral("%%1").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    };
    qsizetype b = 0;
    while (b < address.size() && address[b].unicode() <= 0x20)
        ++b;
    qsizetype e = address.size();
    while (e > b && address[e - 1].unicode() <= 0x20)
        --e;
    QString out;
    for (qsizetype i = 0; i < b; ++i)
        out += encoded(address[i]);
    out += QStringView(address).sliced(b, e - b);
    for (qsizetype i = e; i < address.size(); ++i)
        out += encoded(address[i]);
    address = out;
}

// Leading "../" and "./" segments of a reference: how many go up a folder,
// and where the rest starts.
qsizetype dotPrefix(QStringView r, int *ups)
{
    qsizetype at = 0;
    *ups = 0;
    for (;;) {
        const QStringView rest = r.sliced(at);
        if (rest.startsWith(u"../")) {
            ++*ups;
            at += 3;
        } else if (rest.startsWith(u"./")) {
            at += 2;
        } else {
            return at;
        }
    }
}

QString resolveBare(QStringView base, QStringView reference, bool allowShortcut)
{
    if (allowShortcut && !hasOuterBlank(reference) && !hasOuterBlank(base)) {
        qsizetype pathStart = 0;
        if (isPlainAbsolute(reference, pathStart))
            return reference.toString();
        // Pages link their neighbours as "../x/y.htm" far more often than
        // anything else: such a path and a plain one are joined here, not
        // through a parse of both addresses.
        int ups = 0;
        const qsizetype restStart = dotPrefix(reference, &ups);
        const QStringView rest = reference.sliced(restStart);
        const bool plainRest = rest.isEmpty() ? restStart > 0 : rest[0] != u'/' || restStart == 0;
        if (plainRest && (rest.isEmpty() || isPlainRelative(rest)) && isPlainAbsolute(base, pathStart)) {
            if (!rest.isEmpty() && rest[0] == u'/')
                return concat(base.first(pathStart), rest);
            qsizetype pathEnd = base.indexOf(u'?', pathStart);
            if (pathEnd < 0)
                pathEnd = base.size();
            // The folder ends after its last slash; each "../" drops its last
            // segment, never the root.
            qsizetype folderEnd = base.first(pathEnd).lastIndexOf(u'/') + 1;
            for (int i = 0; i < ups && folderEnd > pathStart + 1; ++i)
                folderEnd = base.first(folderEnd - 1).lastIndexOf(u'/') + 1;
            return concat(base.first(folderEnd), rest);
        }
    }
    return resolveWithQUrl(cleanAddress(base), cleanAddress(reference));
}

QString resolve(QStringView base, QStringView reference, bool allowShortcut)
{
    const qsizetype bar = reference.indexOf(u'|');
    const QStringView lead = bar < 0 ? reference : reference.first(bar);
    if (lead.startsWith(u"*#"))
        return addressFolder(base).append(reference);
    QString resolved = resolveBare(base, lead, allowShortcut);
    if (resolved.isEmpty())
        return {};
    protectForUrlinfo(resolved);
    if (bar >= 0)
        resolved += reference.sliced(bar);
    return resolved;
}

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

QString cleanAddress(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    s = s.sliced(b, e - b);
    if (!s.contains(u'\t') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s.toString();
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        if (ch != u'\t' && ch != u'\n' && ch != u'\r')
            out += ch;
    }
    return out;
}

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

QString resolveAddress(QStringView base, QStringView reference)
{
    return resolve(base, reference, true);
}

QString resolveAddressGeneral(QStringView base, QStringView reference)
{
    return resolve(base, reference, false);
}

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

QString refererFor(const QString &page, const QString &target)
{
    if (page.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) &&
        !target.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
        return {};
    return withoutUserInfo(page);
}
