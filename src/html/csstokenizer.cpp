/*
 * Each call to read skips blanks and comments, then picks one token kind from the next byte and
 * moves m_i past the token, recording start and end as offsets into the style. Names, numbers,
 * strings and unquoted url() bodies each have their own reader. Escapes are only stepped over and
 * flagged, and text() undoes them later. Every loop stops at m_n, so an unclosed string, comment
 * or url() ends with the text.
 */
#include "html/csstokenizer.h"

#include <cstring>

namespace {

bool isCssSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNewline(char c)
{
    return c == '\n' || c == '\r' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Every byte 0x80 or above is a name character, so the UTF-8 bytes of a non-ASCII name stay in one
// name.
bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c) || c == '-';
}

} // namespace

bool CssTokenizer::isValidEscape(qsizetype i) const
{
    return i + 1 < m_n && m_d[i] == '\\' && !isNewline(m_d[i + 1]);
}

// "-" starts an identifier only before a name character, an escape or a second "-" ("--x" counts).
// "-5" is left to startsNumber.
bool CssTokenizer::startsIdent(qsizetype i) const
{
    if (i >= m_n)
        return false;
    const char c = m_d[i];
    if (c == '-')
        return i + 1 < m_n && (isNameStart(m_d[i + 1]) || m_d[i + 1] == '-' || isValidEscape(i + 1));
    return isNameStart(c) || isValidEscape(i);
}

// m_d[i] is read unchecked, so i must be below m_n. "+.5" and "-3" start numbers; "." or "+" alone
// does not.
bool CssTokenizer::startsNumber(qsizetype i) const
{
    const auto digitAt = [this](qsizetype k) { return k < m_n && isDigit(m_d[k]); };
    const char c = m_d[i];
    if (isDigit(c))
        return true;
    if (c == '.')
        return digitAt(i + 1);
    if (c == '+' || c == '-')
        return digitAt(i + 1) || (i + 1 < m_n && m_d[i + 1] == '.' && digitAt(i + 2));
    return false;
}

// Past the backslash at m_i and what it escapes.
void CssTokenizer::skipEscape()
{
    // A non-hex byte escapes only itself. Up to six hex digits form a code point, and one blank
    // after them (a "\r\n" pair counts as one) belongs to the escape: "\41 b" covers "\41 " and
    // leaves "b".
    ++m_i;
    if (m_i >= m_n)
        return;
    if (hexDigitValue(m_d[m_i]) < 0) {
        ++m_i;
        return;
    }
    for (int k = 0; k < 6 && m_i < m_n && hexDigitValue(m_d[m_i]) >= 0; ++k)
        ++m_i;
    if (m_i < m_n && isCssSpace(m_d[m_i]))
        m_i += (m_d[m_i] == '\r' && m_i + 1 < m_n && m_d[m_i + 1] == '\n') ? 2 : 1;
}

void CssTokenizer::readName(CssToken &t)
{
    while (m_i < m_n) {
        if (isNameChar(m_d[m_i])) {
            ++m_i;
        } else if (isValidEscape(m_i)) {
            t.escaped = true;
            skipEscape();
        } else {
            break;
        }
    }
    t.end = m_i;
}

void CssTokenizer::skipBlanksAndComments()
{
    while (m_i < m_n) {
        const char c = m_d[m_i];
        if (isCssSpace(c)) {
            ++m_i;
        } else if (c == '/' && m_i + 1 < m_n && m_d[m_i + 1] == '*') {
            qsizetype i = m_i + 2;
            m_i = m_n;
            while (i < m_n) {
                const void *star = std::memchr(m_d + i, '*', size_t(m_n - i));
                if (!star)
                    break;
                i = static_cast<const char *>(star) - m_d + 1;
                if (i < m_n && m_d[i] == '/') {
                    m_i = i + 1;
                    break;
                }
            }
        } else {
            break;
        }
    }
}

// When the text is used up, every call returns an End token.
CssToken CssTokenizer::read()
{
    skipBlanksAndComments();
    CssToken t;
    if (m_i >= m_n)
        return t;
    t.start = m_i;
    const char c = m_d[m_i];
    switch (c) {
    case '"':
    case '\'':
        readString(t, c);
        return t;
    case ':':
        t.kind = CssToken::Colon;
        break;
    case ';':
        t.kind = CssToken::Semicolon;
        break;
    case ',':
        t.kind = CssToken::Comma;
        break;
    case '{':
        t.kind = CssToken::OpenBrace;
        break;
    case '}':
        t.kind = CssToken::CloseBrace;
        break;
    case '(':
        t.kind = CssToken::OpenParen;
        break;
    case ')':
        t.kind = CssToken::CloseParen;
        break;
    default:
        if (startsNumber(m_i)) {
            readNumber(t);
            return t;
        }
        if (startsIdent(m_i)) {
            readIdentLike(t);
            return t;
        }
        // Any other byte is one Other token. A "#" or "@" followed by a name takes the name too,
        // so "#fff" is one token.
        t.kind = CssToken::Other;
        ++m_i;
        // A hash or an at-keyword takes its name with it.
        if ((c == '#' || c == '@') && m_i < m_n && (isNameChar(m_d[m_i]) || isValidEscape(m_i)))
            readName(t);
        t.end = m_i;
        return t;
    }
    ++m_i;
    t.end = m_i;
    return t;
}

// A fraction needs a digit after the ".", and an exponent needs a digit after "e" and an optional
// sign. In "3em" the "e" is therefore no exponent, and the token becomes a Dimension with unit
// "em". A "%" lies between unitStart and end.
void CssTokenizer::readNumber(CssToken &t)
{
    if (m_d[m_i] == '+' || m_d[m_i] == '-')
        ++m_i;
    while (m_i < m_n && isDigit(m_d[m_i]))
        ++m_i;
    if (m_i + 1 < m_n && m_d[m_i] == '.' && isDigit(m_d[m_i + 1])) {
        ++m_i;
        while (m_i < m_n && isDigit(m_d[m_i]))
            ++m_i;
    }
    if (m_i + 1 < m_n && (m_d[m_i] == 'e' || m_d[m_i] == 'E')) {
        const qsizetype sign = (m_d[m_i + 1] == '+' || m_d[m_i + 1] == '-') ? 1 : 0;
        if (m_i + 1 + sign < m_n && isDigit(m_d[m_i + 1 + sign])) {
            m_i += 1 + sign;
            while (m_i < m_n && isDigit(m_d[m_i]))
                ++m_i;
        }
    }
    t.unitStart = m_i;
    t.end = m_i;
    t.kind = CssToken::Number;
    if (m_i < m_n && m_d[m_i] == '%') {
        ++m_i;
        t.end = m_i;
    } else if (startsIdent(m_i)) {
        t.kind = CssToken::Dimension;
        readName(t);
    }
}

// A name directly followed by "(" is a Function. Only url(, in any case, reads its body here, and
// only when no quote opens it after blanks. A quoted url( stays a Function, and its string is the
// next token.
void CssTokenizer::readIdentLike(CssToken &t)
{
    readName(t);
    t.kind = CssToken::Ident;
    if (m_i >= m_n || m_d[m_i] != '(')
        return;
    ++m_i;
    t.kind = CssToken::Function;
    if (!nameIs(t, "url"))
        return;
    while (m_i < m_n && isCssSpace(m_d[m_i]))
        ++m_i;
    if (m_i < m_n && (m_d[m_i] == '"' || m_d[m_i] == '\''))
        return;
    readUrl(t);
}

// An unquoted url(...), from after its blanks; a quote, "(" or control
// character inside, or anything after blanks but ")", makes it bad.
void CssTokenizer::readUrl(CssToken &t)
{
    // escaped is reset because readName set it for the name "url", not the address.
    t.kind = CssToken::Url;
    t.escaped = false;
    t.start = m_i;
    while (m_i < m_n) {
        const char c = m_d[m_i];
        if (c == ')') {
            t.end = m_i++;
            return;
        }
        // Blanks end the address, and only a ")" after them closes it well.
        if (isCssSpace(c)) {
            t.end = m_i;
            while (m_i < m_n && isCssSpace(m_d[m_i]))
                ++m_i;
            if (m_i >= m_n)
                return;
            if (m_d[m_i] == ')') {
                ++m_i;
                return;
            }
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\'' || c == '(' || u < 0x20 || u == 0x7F)
            break;
        if (c == '\\') {
            if (!isValidEscape(m_i))
                break;
            t.escaped = true;
            skipEscape();
            continue;
        }
        ++m_i;
    }
    if (m_i >= m_n) {
        t.end = m_n;
        return;
    }
    // What remains of a bad address, up to its ")".
    t.kind = CssToken::BadUrl;
    // Escapes are stepped over, so an escaped ")" does not end the bad address.
    while (m_i < m_n) {
        if (m_d[m_i] == ')') {
            ++m_i;
            break;
        }
        if (isValidEscape(m_i))
            skipEscape();
        else
            ++m_i;
    }
    t.end = m_i;
}

// The text lies between the quotes, and the closing quote is consumed. A raw line break ends the
// token as BadString and is left for the next token. A backslash before a line break is skipped
// along with the break.
void CssTokenizer::readString(CssToken &t, char quote)
{
    ++m_i;
    t.start = m_i;
    t.kind = CssToken::String;
    while (m_i < m_n) {
        const char c = m_d[m_i];
        if (c == quote) {
            t.end = m_i++;
            return;
        }
        if (isNewline(c)) {
            t.end = m_i;
            t.kind = CssToken::BadString;
            return;
        }
        if (c == '\\') {
            t.escaped = true;
            if (m_i + 1 < m_n && isNewline(m_d[m_i + 1]))
                m_i += (m_d[m_i + 1] == '\r' && m_i + 2 < m_n && m_d[m_i + 2] == '\n') ? 3 : 2;
            else
                skipEscape();
            continue;
        }
        ++m_i;
    }
    t.end = m_n;
}
