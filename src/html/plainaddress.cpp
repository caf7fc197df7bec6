#include "html/plainaddress.h"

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

} // namespace

namespace plainaddress {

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

} // namespace plainaddress
