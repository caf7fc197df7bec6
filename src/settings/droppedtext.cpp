#include "settings/droppedtext.h"

#include "settings/textrules.h"

#include <QMimeData>
#include <QUrl>

namespace {

const QString UriList = QStringLiteral("text/uri-list");
const QString MozUrl = QStringLiteral("text/x-moz-url");
const QString PlainText = QStringLiteral("text/plain");

bool isWebLink(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
}

// text/x-moz-url is UTF-16 (host byte order), the address on the first line
// and the link's title on the second.
QString mozUrlAddress(const QByteArray &bytes)
{
    QString text;
    if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.at(1) == 0)
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    else
        text = QString::fromUtf8(bytes);
    text.remove(QChar(0));
    return text.section(u'\n', 0, 0).trimmed();
}

// text/uri-list: one address a line, lines starting with "#" are comments.
QUrl firstListedUrl(const QByteArray &list)
{
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            return QUrl::fromEncoded(line, QUrl::StrictMode);
    }
    return {};
}

} // namespace

// The first web link of the drop, in the formats browsers give a link.
QString droppedAddress(const QMimeData &data)
{
    if (data.hasFormat(UriList)) {
        const QUrl first = firstListedUrl(data.data(UriList));
        if (isWebLink(first))
            return first.toString();
    }
    if (data.hasFormat(MozUrl)) {
        const QString address = mozUrlAddress(data.data(MozUrl));
        if (isWebLink(QUrl(address, QUrl::StrictMode)))
            return address;
    }
    return {};
}

QString droppedText(const QMimeData &data)
{
    const QString link = droppedAddress(data);
    if (!link.isEmpty())
        return link;
    // Qt's text() would give a file's address from the URI list as text.
    return data.hasFormat(PlainText) ? data.text() : QString();
}

bool carriesDroppedText(const QMimeData &data)
{
    return data.hasFormat(PlainText) || data.hasFormat(UriList) || data.hasFormat(MozUrl);
}

bool isDroppedWebAddress(const QString &text)
{
    // A text with a line break or a tab in it is several things, not one
    // address; only blanks were tested before, which let such text through.
    for (const QChar c : text) {
        if (c.isSpace())
            return false;
    }
    return text.size() > 6 && (text.startsWith(u"http:", Qt::CaseInsensitive) ||
                               text.startsWith(u"https:", Qt::CaseInsensitive));
}

DroppedSubstrings substringsFromDrop(const QString &text)
{
    DroppedSubstrings result;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u"\r\n"); end >= 0; end = text.indexOf(u"\r\n", start)) {
        const QString piece = text.mid(start, end - start);
        const QString trimmed = trimControls(piece);
        if (!trimmed.isEmpty()) {
            result.lines << trimmed;
            result.text += u' ' + piece;
        }
        start = end + 2;
    }
    const QString rest = text.mid(start);
    result.lines << trimControls(rest);
    result.text += u' ' + rest + QStringLiteral("  ");
    return result;
}
