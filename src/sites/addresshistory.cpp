#include "sites/addresshistory.h"

#include "platform/replacefile.h"

#include <QFile>

#include <algorithm>

AddressHistory::AddressHistory(QObject *parent) : QObject(parent) {}

bool AddressHistory::sameAddress(const QString &a, const QString &b)
{
    // Scheme and host name are the same in any letter case; the path and
    // query are not on most servers ("/Upper.html" is no "/upper.html").
    // The length of "scheme://host:port", 0 for a text without a scheme.
    const auto split = [](const QString &address) -> qsizetype {
        const qsizetype scheme = address.indexOf(QStringLiteral("://"));
        if (scheme < 0)
            return 0;
        for (qsizetype i = scheme + 3; i < address.size(); ++i) {
            const QChar c = address.at(i);
            if (c == u'/' || c == u'?' || c == u'#')
                return i;
        }
        return address.size();
    };
    const qsizetype ha = split(a);
    const qsizetype hb = split(b);
    return ha == hb && QStringView(a).left(ha).compare(QStringView(b).left(hb), Qt::CaseInsensitive) == 0 &&
           QStringView(a).mid(ha) == QStringView(b).mid(hb);
}

void AddressHistory::load(const QString &path, int limit)
{
    m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    bool ok = false;
    const int count = QString::fromUtf8(lines.value(0)).trimmed().toInt(&ok);
    if (!ok || count <= 0)
        return;
    m_addresses.clear();
    // Lines missing at the end are empty addresses; past the file's end only
    // the last `limit` of them could stay, so a huge count costs nothing.
    const qsizetype available = lines.size() - 1;
    const qsizetype wanted = std::min<qsizetype>(count, available + limit);
    for (qsizetype i = 1; i <= wanted; ++i) {
        m_addresses.append(QString::fromUtf8(lines.value(i)));
        // Keeps `limit` addresses, as many as remember allows: the program
        // this follows kept one fewer, so each restart lost the oldest.
        if (m_addresses.size() > limit)
            m_addresses.removeFirst();
    }
    Q_EMIT changed();
}

void AddressHistory::remember(const QString &text, int limit)
{
    // An empty box is refused by the start checks; it is no address to keep.
    if (text.trimmed().isEmpty())
        return;
    qsizetype found = -1;
    for (qsizetype i = 0; i < m_addresses.size(); ++i) {
        if (sameAddress(m_addresses.at(i), text)) {
            found = i;
            break;
        }
    }
    // The text as last used stays: it is what the box offers next time.
    if (found >= 0)
        m_addresses.removeAt(found);
    while (!m_addresses.isEmpty() && m_addresses.size() >= limit)
        m_addresses.removeFirst();
    m_addresses.append(text);
    save();
    Q_EMIT changed();
}

bool AddressHistory::save() const
{
    if (m_path.isEmpty())
        return false;
    QByteArray data = QByteArray::number(m_addresses.size()) + "\r\n";
    for (const QString &address : m_addresses)
        data += address.toUtf8() + "\r\n";
    return replaceFile(m_path, data).ok;
}
