#include "platform/origin.h"

QString originOf(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return {};
    const int port = address.port(scheme == u"https" ? 443 : 80);
    return scheme + QStringLiteral("://") + address.host().toLower() + u':' + QString::number(port);
}
