/*
 * Turns raw attribute bytes into what the scanner records: a reference for the urlinfo text, or a
 * declared size. Both functions take a fast path for plain ASCII and fall back to full decoding.
 */
#include "html/attributevalues.h"

#include "html/addressresolution.h"
#include "html/pagedata.h"
#include "settings/textrules.h"

namespace attributevalues {

QString finishReference(QString text)
{
    // The text is cut at "#" before any "|" is escaped, so a "|" in the fragment is dropped, not
    // encoded.
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0)
        text.truncate(hash);
    if (text.contains(u'|'))
        text.replace(u'|', QStringLiteral("%7C"));
    return text;
}

QString referenceOf(QByteArrayView value)
{
    bool plain = true;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u < 0x20 || c == '&') {
            plain = false;
            break;
        }
    }
    // Printable ASCII without "&" needs no decoding. Without an edge blank it also has nothing for
    // cleanAddress to trim or remove. Any other value is decoded and cleaned.
    QString reference = plain && (value.isEmpty() || (value.front() != ' ' && value.back() != ' '))
                            ? finishReference(QString::fromLatin1(value))
                            : finishReference(cleanAddress(decodeReferences(textOfBytes(value))));
    if (isDataAddress(reference))
        return {};
    return reference;
}

int declaredSize(QByteArrayView value)
{
    if (value.isEmpty())
        return 0;
    // Nine digits reach at most 999999999, so they cannot overflow int and are summed directly.
    // Anything else ("100%", a character reference) goes through readInteger.
    if (value.size() <= 9) {
        int n = 0;
        bool digits = true;
        for (const char c : value) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            n = n * 10 + (c - '0');
        }
        if (digits)
            return n;
    }
    return readInteger(decodeReferences(textOfBytes(value)));
}

} // namespace attributevalues
