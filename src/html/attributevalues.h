#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Attribute values as the scanner takes them: addresses a browser would
// fetch, and the sizes a tag declares.
namespace attributevalues {

// What goes into the urlinfo text: no fragment, and no "|", which separates
// its fields.
QString finishReference(QString text);

// A data: address holds its content itself (lazy-loading pages put a blank
// picture in every SRC): there is nothing to fetch, so it counts as none.
inline bool isDataAddress(QStringView reference)
{
    return reference.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// An attribute value as a reference a browser would fetch: decoded, cleaned;
// empty for a data: address.
QString referenceOf(QByteArrayView value);

// WIDTH and HEIGHT: a number, or 0 (absent, empty, "100%", ...).
int declaredSize(QByteArrayView value);

} // namespace attributevalues
