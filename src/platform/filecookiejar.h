#pragma once

#include "platform/cookiefile.h"

#include <QNetworkCookieJar>
#include <memory>

// The network layer's cookies: those of a cookie file, for every address it
// asks about (so a redirect to another site takes none along), and nothing a
// site sets, which a harvester has no use for and must never write back.
class FileCookieJar : public QNetworkCookieJar
{
public:
    explicit FileCookieJar(std::shared_ptr<const CookieFile> cookies, QObject *parent = nullptr);

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;

private:
    std::shared_ptr<const CookieFile> m_cookies;
};
