#pragma once

#include <QString>
#include <QUrl>

// "scheme://host:port" with the host in lower case and the port spelled out
// (80 and 443 when the address names none): what a login is bound to, so
// that another port, or plain http after https, never gets it. Empty for an
// address that is not http or https.
QString originOf(const QUrl &address);
