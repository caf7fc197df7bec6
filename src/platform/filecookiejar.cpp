/*
 * Serves the network layer cookies from a shared cookie file, matched per address given the
 * current time, and keeps none that a response sets.
 */
#include "platform/filecookiejar.h"

#include <QDateTime>
#include <QNetworkCookie>

FileCookieJar::FileCookieJar(std::shared_ptr<const CookieFile> cookies, QObject *parent)
    : QNetworkCookieJar(parent), m_cookies(std::move(cookies))
{
}

QList<QNetworkCookie> FileCookieJar::cookiesForUrl(const QUrl &url) const
{
    QList<QNetworkCookie> out;
    // With no cookie file, the list is empty and no cookies are sent.
    if (!m_cookies)
        return out;
    for (const CookieFile::Cookie *c : m_cookies->cookiesFor(url, QDateTime::currentSecsSinceEpoch()))
        out.append(QNetworkCookie(c->name, c->value));
    return out;
}

bool FileCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    Q_UNUSED(cookieList);
    Q_UNUSED(url);
    // False: none of them was stored.
    return false;
}
