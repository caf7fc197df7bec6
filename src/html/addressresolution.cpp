#include "html/addressresolution.h"

#include "html/addressrules.h"
#include "html/textjoin.h"

#include <QUrl>

namespace {

// Characters that QUrl keeps exactly as written in a path or a query. An
// address made only of these (and of a plain host) needs no QUrl at all.
constexpr bool isPlainChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'.' || c == u'_' || c == u'~' || c == u'!' || c == u'$' || c == u'&' || c == u'\'' ||
           c == u'(' || c == u')' || c == u'*' || c == u'+' || c == u',' || c == u';' || c == u'=' ||
           c == u'@' || c == u'/' || c == u'?' || c == u':' || c == u' ';
}

struct PlainTable
{
    bool plain[128] = {};
    constexpr PlainTable()
    {
        for (int c = 0; c < 128; ++c)
            plain[c] = isPlainChar(char16_t(c));
    }
};
constexpr PlainTable plainTable;

inline bool plainChar(char16_t c)
{
    return c < 128 && plainTable.plain[c];
}

inline bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// True when one "/"-separated segment of [begin, end) is "." or "..": QUrl
// would remove it, so such a path is left to QUrl.
bool hasDotSegment(QStringView path)
{
    qsizetype segStart = 0;
    const qsizetype n = path.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || path[i] == u'/') {
            const qsizetype len = i - segStart;
            if ((len == 1 && path[segStart] == u'.') ||
                (len == 2 && path[segStart] == u'.' && path[segStart + 1] == u'.'))
                return true;
            segStart = i + 1;
        }
    }
    return false;
}

// A host QUrl keeps as written: lower-case letters, digits and inner hyphens in
// non-empty labels of at most 63 characters, no IDNA ("xn--") label, and a
// last label that begins with a letter (so no IPv4 form, which QUrl rewrites).
bool isPlainHost(QStringView host)
{
    if (host.isEmpty())
        return false;
    qsizetype labelStart = 0;
    const qsizetype n = host.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && host[i] != u'.') {
            const char16_t c = host[i].unicode();
            if (!((c >= u'a' && c <= u'z') || isAsciiDigit(c) || c == u'-'))
                return false;
            continue;
        }
        const qsizetype len = i - labelStart;
        if (len == 0 || len > 63 || host[labelStart] == u'-' || host[i - 1] == u'-')
            return false;
        if (len >= 4 && host[labelStart] == u'x' && host[labelStart + 1] == u'n' &&
            host[labelStart + 2] == u'-' && host[labelStart + 3] == u'-')
            return false;
        if (i == n && !(host[labelStart] >= u'a' && host[labelStart] <= u'z'))
            return false;
        labelStart = i + 1;
    }
    return true;
}

// Four decimal numbers up to 255 without leading zeros: the one spelling of
// an IPv4 address that QUrl keeps as it is.
bool isPlainIPv4(QStringView host)
{
    int parts = 0;
    qsizetype at = 0;
    while (at <= host.size()) {
        qsizetype end = host.indexOf(u'.', at);
        if (end < 0)
            end = host.size();
        const QStringView part = host.sliced(at, end - at);
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part[0] == u'0'))
            return false;
        int value = 0;
        for (const QChar c : part) {
            if (!isAsciiDigit(c.unicode()))
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255 || ++parts > 4)
            return false;
        at = end + 1;
    }
    return parts == 4;
}

// A host as above, or such an IPv4 address, with an optional port of plain
// digits (no leading zero, within range).
bool isPlainAuthority(QStringView authority)
{
    const qsizetype colon = authority.lastIndexOf(u':');
    const QStringView host = colon < 0 ? authority : authority.first(colon);
    if (colon >= 0) {
        const QStringView port = authority.sliced(colon + 1);
        if (port.isEmpty() || port.size() > 5 || port[0] == u'0')
            return false;
        int value = 0;
        for (const QChar c : port) {
            if (!isAsciiDigit(c.unicode()))
                return false;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 65535)
            return false;
    }
    return isPlainHost(host) || isPlainIPv4(host);
}

// An absolute http(s) address that QUrl would give back unchanged: lower-case
// scheme, plain host (or IPv4 address) and port without user, a path, plain
// characters only and no dot segments. `pathStart` is the index of the
// path's first "/".
bool isPlainAbsolute(QStringView s, qsizetype &pathStart)
{
    qsizetype hostStart = 0;
    if (s.startsWith(u"http://"))
        hostStart = 7;
    else if (s.startsWith(u"https://"))
        hostStart = 8;
    else
        return false;
    const qsizetype slash = s.indexOf(u'/', hostStart);
    if (slash < 0 || !isPlainAuthority(s.sliced(hostStart, slash - hostStart)))
        return false;
    qsizetype query = -1;
    for (qsizetype i = slash; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (!plainChar(c))
            return false;
        if (c == u'?' && query < 0)
            query = i;
    }
    if (hasDotSegment(s.sliced(slash, (query < 0 ? s.size() : query) - slash)))
        return false;
    pathStart = slash;
    return true;
}

// A relative reference that is a plain path (with an optional query): no scheme,
// no authority, no dot segments, plain characters only.
bool isPlainRelative(QStringView r)
{
    if (r.isEmpty() || r[0] == u'?' || r.startsWith(u"//"))
        return false;
    qsizetype query = -1;
    bool sawSlash = false;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t c = r[i].unicode();
        if (!plainChar(c))
            return false;
        if (c == u'?' && query < 0)
            query = i;
        if (c == u'/')
            sawSlash = true;
        // A colon in the first segment would make the text before it a scheme.
        if (c == u':' && !sawSlash && query < 0)
            return false;
    }
    return !hasDotSegment(r.first(query < 0 ? r.size() : query));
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

QString resolveAddress(QStringView base, QStringView reference)
{
    return resolve(base, reference, true);
}

QString resolveAddressGeneral(QStringView base, QStringView reference)
{
    return resolve(base, reference, false);
}
