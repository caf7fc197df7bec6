/*
 * Reads a cookies.txt file into a list once, then for each request address selects the cookies
 * whose expiry, scheme, host and path allow them and joins them into a Cookie header. load
 * replaces the whole list; cookiesFor parses the address once and tests each cookie with matches;
 * headerFor sorts that selection by path length.
 */
#include "platform/cookiefile.h"

#include <QHostAddress>

#include <QFile>
#include <QUrl>

#include <algorithm>

Result CookieFile::load(const QString &path)
{
    // Cleared first, so a second load replaces the list and a failed open leaves it empty;
    // pointers from cookiesFor stay valid only until then.
    m_cookies.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(file.errorString());
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // curl and others mark cookies hidden from scripts so; they are cookies all the same.
        if (line.startsWith("#HttpOnly_"))
            line = line.mid(10);
        else if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // Six fields means the value column is absent, and the value is then empty.
        if (fields.size() < 6 || fields.size() > 7)
            continue;
        Cookie c;
        QByteArray domain = fields.at(0).trimmed().toLower();
        // A leading dot or a TRUE second field lets sub-domains share the cookie; the dots are
        // then stripped so the domain compares as a bare host.
        c.subdomains = domain.startsWith('.') || fields.at(1).trimmed().toUpper() == "TRUE";
        while (domain.startsWith('.'))
            domain.remove(0, 1);
        c.domain = QString::fromUtf8(domain);
        c.path = QString::fromUtf8(fields.at(2));
        c.secure = fields.at(3).trimmed().toUpper() == "TRUE";
        bool ok = false;
        c.expires = fields.at(4).trimmed().toLongLong(&ok);
        c.name = fields.at(5);
        c.value = fields.size() == 7 ? fields.at(6) : QByteArray();
        // A name with these would break the header it goes into.
        const auto unsafe = [](const QByteArray &text) {
            return std::any_of(text.cbegin(), text.cend(),
                               [](char ch) { return ch == ';' || ch == '\r' || ch == '\n' || ch == '\0'; });
        };
        // An expiry that is no integer, an empty domain or name, or a header-breaking byte drops
        // the line; duplicates are kept as separate entries.
        if (!ok || c.domain.isEmpty() || c.name.isEmpty() || unsafe(c.name) || unsafe(c.value))
            continue;
        if (c.path.isEmpty())
            c.path = QStringLiteral("/");
        m_cookies.append(c);
    }
    return Result::success();
}

namespace {

// The address is taken apart once per request, not once per cookie.
bool matches(const CookieFile::Cookie &cookie, bool https, const QString &host, bool hostIsAddress,
             const QString &path, qint64 now)
{
    // Zero never expires; a cookie whose expiry equals now is still sent.
    if (cookie.expires != 0 && cookie.expires < now)
        return false;
    if (cookie.secure && !https)
        return false;
    // An IP address has no sub-domains: ".0.0.1" is no domain of 127.0.0.1.
    const bool domainOk =
        host == cookie.domain || (cookie.subdomains && !hostIsAddress && host.endsWith(u'.' + cookie.domain));
    // With sub-domains, domain example.org matches img.example.org but not badexample.org, since
    // the dot is part of the suffix.
    if (!domainOk)
        return false;
    if (!path.startsWith(cookie.path))
        return false;
    // "/shop" is no prefix of "/shopping".
    return path.size() == cookie.path.size() || cookie.path.endsWith(u'/') ||
           path.at(cookie.path.size()) == u'/';
}

} // namespace

QList<const CookieFile::Cookie *> CookieFile::cookiesFor(const QUrl &url, qint64 now) const
{
    QList<const Cookie *> sent;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return sent;
    const QString host = url.host().toLower();
    const bool hostIsAddress = !QHostAddress(host).isNull();
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    for (const Cookie &c : m_cookies) {
        if (matches(c, scheme == u"https", host, hostIsAddress, path, now))
            sent << &c;
    }
    return sent;
}

QByteArray CookieFile::headerFor(const QUrl &url, qint64 now) const
{
    QList<const Cookie *> sent = cookiesFor(url, now);
    // Stable, so cookies of equal path length keep file order: a on "/" and b on "/shop" give
    // "b=...; a=...".
    std::stable_sort(sent.begin(), sent.end(),
                     [](const Cookie *a, const Cookie *b) { return a->path.size() > b->path.size(); });
    QByteArray header;
    for (const Cookie *c : sent) {
        if (!header.isEmpty())
            header += "; ";
        header += c->name + '=' + c->value;
    }
    return header;
}
