#include "crawl/crawltexts.h"

#include <algorithm>

QString speedText(qint64 bytesInSecond)
{
    return QString::number(bytesInSecond / 1024) + QStringLiteral(" k/s");
}

QString timeStampedName(const QString &name, const QDateTime &when)
{
    // The stamp goes before the ending, however long the ending is (".webp",
    // ".avif"); a name without one gets the stamp at its end.
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype extLength = dot > 0 ? name.size() - dot : 0;
    const bool hasEnding =
        extLength >= 2 && extLength <= 6 &&
        std::all_of(name.cbegin() + dot + 1, name.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    const QString base = hasEnding ? name.left(dot) : name;
    const QString ext = hasEnding ? name.mid(dot) : QString();
    return base + timeStamp(when) + ext;
}

QString timeStamp(const QDateTime &when)
{
    QString stamp = u'_' + when.date().toString(QStringLiteral("dd/MM/yyyy")) + u'_' +
                    when.time().toString(QStringLiteral("HH:mm:ss"));
    stamp.replace(u':', u'-');
    return stamp;
}

QString shortDisplayName(const QString &name)
{
    if (name.size() < 20)
        return name;
    return name.left(6) + QStringLiteral("...") + name.right(10);
}
