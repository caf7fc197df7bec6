#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QUrl;

// Cookies from a Netscape "cookies.txt" file, as browser extensions export
// them: one cookie a line, seven fields split by tabs (domain, whether its
// sub-domains share it, path, secure only, expiry in Unix seconds, name,
// value). Read once, sent only where their domain and path say, never
// written back. Their values are never shown or logged.
class CookieFile
{
public:
    struct Cookie
    {
        QString domain; // lower-case, without a leading dot
        bool subdomains = false;
        QString path;
        bool secure = false;
        qint64 expires = 0; // 0: until the browser closes, which for us is never
        QByteArray name;
        QByteArray value;
    };

    // Fails with the reason when the file cannot be read; lines that are
    // no cookie are passed over.
    Result load(const QString &path);
    const QList<Cookie> &cookies() const { return m_cookies; }

    // The cookies that go to this address at `now` (Unix seconds), in file order.
    QList<const Cookie *> cookiesFor(const QUrl &url, qint64 now) const;
    // The value of a Cookie header for this address at `now`, the longest
    // paths first; empty when no cookie goes there.
    QByteArray headerFor(const QUrl &url, qint64 now) const;

private:
    QList<Cookie> m_cookies;
};
