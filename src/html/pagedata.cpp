/*
 * Turns page bytes and escaped text into characters. decodeReferences works on a QString and
 * writes UTF-16 through appendCodePoint; decodeScriptString and decodeCssEscapes work on bytes and
 * write UTF-8 through appendUtf8. Both writers replace a bad code point with U+FFFD in the same
 * way, so either path gives the same character. textOfBytes picks the byte reading that the other
 * functions share. addressText decodes only when an address holds a byte that needs it. The
 * functions keep no state and can be called in any order.
 */
#include "html/pagedata.h"

#include "html/addressresolution.h"

namespace {

// The UTF-16 counterpart of appendUtf8, used for numeric references. A code point above U+FFFF
// becomes a surrogate pair: for example, 0x1F600 is written as D83D followed by DE00.
void appendCodePoint(QString &out, char32_t cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp > 0xFFFF) {
        out += QChar(QChar::highSurrogate(cp));
        out += QChar(QChar::lowSurrogate(cp));
    } else {
        out += QChar(char16_t(cp));
    }
}

// Longest reference body we decode ("#x" and digits, zeros in front allowed).
constexpr qsizetype maxReferenceLength = 32;

// Four hexadecimal digits (or two) at `from`; false when they are not there.
bool readHex(QByteArrayView text, qsizetype from, int digits, char32_t &value)
{
    // Checked before any digit is read, so an escape cut off at the end of the text fails instead
    // of reading past it. On failure `value` may hold a partial result, which callers discard.
    if (from + digits > text.size())
        return false;
    value = 0;
    for (int k = 0; k < digits; ++k) {
        const int h = hexDigitValue(text[from + k]);
        if (h < 0)
            return false;
        // For example, "4e" gives 4*16+14 = 78.
        value = value * 16 + char32_t(h);
    }
    return true;
}

// A \x or \u escape of a script string, from just after its letter at `i`;
// moves `i` past it. False (nothing moved) when it is cut short.
bool readCodeEscape(QByteArrayView text, char letter, qsizetype &i, QByteArray &out)
{
    char32_t cp = 0;
    if (letter == 'x') {
        if (!readHex(text, i, 2, cp))
            return false;
        i += 2;
    } else if (i < text.size() && text[i] == '{') {
        // The braced form allows at most eight digits, because `j` can only reach i+8. With a
        // ninth digit, text[j] is that digit and not "}", so the escape fails. Eight digits still
        // fit in char32_t, and anything past U+10FFFF becomes U+FFFD later.
        qsizetype j = i + 1;
        while (j < text.size() && j - i <= 8 && hexDigitValue(text[j]) >= 0)
            cp = cp * 16 + char32_t(hexDigitValue(text[j++]));
        // Empty braces, a missing "}" and running off the end all fail, and `i` has not been
        // moved.
        if (j >= text.size() || text[j] != '}' || j == i + 1)
            return false;
        i = j + 1;
    } else {
        if (!readHex(text, i, 4, cp))
            return false;
        i += 4;
        char32_t low = 0;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i] == '\\' && text[i + 1] == 'u' &&
            readHex(text, i + 2, 4, low) && low >= 0xDC00 && low <= 0xDFFF) {
            i += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    appendUtf8(out, cp);
    return true;
}

// Unlike the tokenizer's blanks, this set includes form feed.
bool isCssBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray decodeScriptString(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            // The text up to the next escape, at once.
            qsizetype stop = text.indexOf('\\', i);
            if (stop < 0)
                stop = text.size();
            out.append(text.sliced(i, stop - i));
            i = stop;
            continue;
        }
        // A lone backslash at the very end produces nothing.
        if (++i >= text.size())
            break;
        const char e = text[i++];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        // A backslash before CR LF continues the line and writes nothing; the LF is consumed
        // together with the CR.
        case '\r':
            if (i < text.size() && text[i] == '\n')
                ++i;
            break;
        case '\n':
            break;
        case 'x':
        case 'u':
            // A failed escape leaves `i` just after its letter, so its digits are then copied as
            // plain text: "\x4" gives "x4".
            if (!readCodeEscape(text, e, i, out))
                out += e;
            break;
        default:
            out += e;
            break;
        }
    }
    return out;
}

QByteArray decodeCssEscapes(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype end = text.size();
    qsizetype i = 0;
    while (i < end) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // A backslash at the very end produces nothing.
        if (++i >= end)
            break;
        if (text[i] == '\n' || text[i] == '\r' || text[i] == '\f') {
            // A line continued in a string.
            i += (text[i] == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (hexDigitValue(text[i]) >= 0) {
            char32_t cp = 0;
            // For example, "\26 B" reads 0x26 ("&"), the single blank after it is consumed, and
            // "B" follows. A seventh hexadecimal digit is copied as plain text.
            for (int k = 0; k < 6 && i < end && hexDigitValue(text[i]) >= 0; ++k, ++i)
                cp = cp * 16 + char32_t(hexDigitValue(text[i]));
            if (i < end && isCssBlank(text[i]))
                i += (text[i] == '\r' && i + 1 < end && text[i + 1] == '\n') ? 2 : 1;
            // "\0" and any escape of a surrogate come out as U+FFFD.
            appendUtf8(out, cp);
            continue;
        }
        out += text[i++];
    }
    return out;
}

QString decodeReferences(const QString &text)
{
    // Text without "&" is returned as it is.
    if (!text.contains(u'&'))
        return text;
    static constexpr struct
    {
        QStringView name;
        char16_t ch;
    } named[] = {{u"amp", u'&'}, {u"AMP", u'&'},  {u"lt", u'<'},   {u"LT", u'<'},    {u"gt", u'>'},
                 {u"GT", u'>'},  {u"quot", u'"'}, {u"QUOT", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0}};
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = text[i];
        if (ch != u'&') {
            out += ch;
            ++i;
            continue;
        }
        // References are short; looking further for their ";" would make a value
        // full of "&" quadratic.
        const QStringView window =
            QStringView(text).sliced(i + 1, qMin<qsizetype>(n - i - 1, maxReferenceLength + 1));
        const qsizetype semicolon = window.indexOf(u';');
        const QStringView body = semicolon < 0 ? QStringView() : window.first(semicolon);
        bool decoded = false;
        // The body needs a digit after "#" or "#x"; "&#;" and "&#x;" are left as written.
        if (body.size() >= 2 && body[0] == u'#') {
            const bool hex = body[1] == u'x' || body[1] == u'X';
            const QStringView digits = body.sliced(hex ? 2 : 1);
            char32_t cp = 0;
            bool ok = !digits.isEmpty();
            for (const QChar d : digits) {
                const char16_t c = d.unicode();
                int v = -1;
                if (c >= u'0' && c <= u'9')
                    v = c - u'0';
                else if (hex && c >= u'a' && c <= u'f')
                    v = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F')
                    v = c - u'A' + 10;
                if (v < 0) {
                    ok = false;
                    break;
                }
                // Anything past the last code point is as bad as the largest such number.
                cp = cp > 0x10FFFF ? cp : cp * (hex ? 16 : 10) + char32_t(v);
            }
            // For example, "&#x41;" gives "A", and "&#0;" gives U+FFFD.
            if (ok) {
                appendCodePoint(out, cp);
                decoded = true;
            }
        } else if (!body.isEmpty() && body.size() <= 4) {
            for (const auto &entry : named) {
                if (body == entry.name) {
                    out += QChar(entry.ch);
                    decoded = true;
                    break;
                }
            }
        }
        if (decoded) {
            // Steps over "&", the body and ";": "&lt;" moves `i` forward by 4.
            i += body.size() + 2;
        } else {
            // Only the "&" is copied, and scanning resumes just after it, so "&&amp;" gives "&&".
            out += ch;
            ++i;
        }
    }
    return out;
}

QString textOfBytes(QByteArrayView bytes)
{
    // For example, a lone byte 0xE9 is not valid UTF-8, so it is read as Latin-1 "é".
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes);
}

QString addressText(QByteArrayView bytes)
{
    // Bytes up to 0x20 are trimmed first, control bytes included, so blanks at the ends never
    // force the decoding path.
    while (!bytes.isEmpty() && static_cast<unsigned char>(bytes.front()) <= 0x20)
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && static_cast<unsigned char>(bytes.back()) <= 0x20)
        bytes.chop(1);
    // Most addresses are plain ASCII: no decoding, no second copy.
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Non-ASCII bytes, and tabs or line breaks inside the address, take the full path.
        // Otherwise the bytes are plain ASCII, which Latin-1 reads as it is.
        if (u >= 0x80 || c == '\t' || c == '\n' || c == '\r')
            return cleanAddress(textOfBytes(bytes));
    }
    return QString::fromLatin1(bytes);
}

void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isWebReference(QStringView reference)
{
    const auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    // An empty reference, or one that does not start with a letter, has no scheme, so it counts as
    // relative.
    if (reference.isEmpty() || !letter(reference[0].unicode()))
        return true;
    qsizetype i = 1;
    while (i < reference.size()) {
        const char16_t c = reference[i].unicode();
        if (!(letter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            break;
        ++i;
    }
    // Without ":" right after the scheme characters there is no scheme: "img/a.png" and "a b:c"
    // both count as relative.
    if (i >= reference.size() || reference[i] != u':')
        return true;
    const QStringView scheme = reference.first(i);
    // Case-insensitive, so "HTTPS:" passes while "ftp:" does not.
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}
