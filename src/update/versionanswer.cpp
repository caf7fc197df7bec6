/*
 * Splits the server's text into three fields, each read from where the previous one ended, and
 * vets the download address before handing it out.
 */
#include "update/versionanswer.h"

#include "settings/textrules.h"

VersionAnswer VersionAnswer::parse(const QString &text)
{
    VersionAnswer answer;
    const substrinfo version = readField(text, 1);
    const substrinfo date = readField(text, version.next);
    const substrinfo address = readField(text, date.next);
    answer.version = version.text;
    answer.date = date.text;
    answer.downloadAddress = address.text;
    return answer;
}

QUrl VersionAnswer::downloadUrl() const
{
    const QUrl url(downloadAddress.trimmed(), QUrl::StrictMode);
    // A parse error, a missing host or any scheme other than http or https gives an empty, invalid
    // QUrl.
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return {};
    return url;
}
