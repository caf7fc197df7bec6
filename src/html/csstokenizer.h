#pragma once

#include "html/pagedata.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>

// A token of a style: what it is and where its text lies in the style.
struct CssToken
{
    enum Kind {
        End,
        Ident,
        Function, // a name and its "(": url( before a quoted address too
        Url,      // url(address), unquoted
        BadUrl,
        String,
        BadString, // broken by a line break: no value
        Number,
        Dimension,
        Colon,
        Semicolon,
        Comma,
        OpenBrace,
        CloseBrace,
        OpenParen,
        CloseParen,
        Other,
    };
    Kind kind = End;
    qsizetype start = 0; // of the name, the string's or address's text, the number
    qsizetype end = 0;
    qsizetype unitStart = 0; // a dimension's unit runs from here to `end`
    bool escaped = false;    // the text holds backslash escapes
};

// A tokenizer of CSS after the CSS Syntax rules, reduced to what tells a
// background's pictures: it never fails, and every construct it opens ends at
// the end of the text at the latest. Tokens are positions in the text; their
// text is made only when asked for. It reads every byte of a style, so it is
// all inline, in the one reader that uses it.
class CssTokenizer
{
public:
    explicit CssTokenizer(QByteArrayView css) : m_d(css.data()), m_n(css.size()) {}

    const CssToken &peek()
    {
        if (!m_hasPeeked) {
            m_peeked = read();
            m_hasPeeked = true;
        }
        return m_peeked;
    }

    CssToken next()
    {
        if (m_hasPeeked) {
            m_hasPeeked = false;
            return m_peeked;
        }
        return read();
    }

    // `t` comes again as the next token.
    void pushBack(const CssToken &t)
    {
        m_peeked = t;
        m_hasPeeked = true;
    }

    // The token's text as written, escapes and all.
    QByteArrayView raw(const CssToken &t) const { return QByteArrayView(m_d + t.start, t.end - t.start); }

    // A dimension's number and its unit, as written.
    QByteArrayView number(const CssToken &t) const
    {
        return QByteArrayView(m_d + t.start, t.unitStart - t.start);
    }
    QByteArrayView unit(const CssToken &t) const
    {
        return QByteArrayView(m_d + t.unitStart, t.end - t.unitStart);
    }

    // The token's text with its escapes undone.
    QByteArray text(const CssToken &t) const
    {
        const QByteArrayView written = raw(t);
        return t.escaped ? decodeCssEscapes(written) : written.toByteArray();
    }

    // `lower` is a lower-case name; names compare in any case, escapes undone.
    template <qsizetype N> bool nameIs(const CssToken &t, const char (&lower)[N]) const
    {
        if (t.escaped)
            return text(t).compare(QByteArrayView(lower, N - 1), Qt::CaseInsensitive) == 0;
        return raw(t).compare(QByteArrayView(lower, N - 1), Qt::CaseInsensitive) == 0;
    }

private:
    static bool isCssSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

    static bool isNewline(char c) { return c == '\n' || c == '\r' || c == '\f'; }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static bool isNameStart(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
    }

    static bool isNameChar(char c) { return isNameStart(c) || isDigit(c) || c == '-'; }

    bool isValidEscape(qsizetype i) const { return i + 1 < m_n && m_d[i] == '\\' && !isNewline(m_d[i + 1]); }

    bool startsIdent(qsizetype i) const
    {
        if (i >= m_n)
            return false;
        const char c = m_d[i];
        if (c == '-')
            return i + 1 < m_n && (isNameStart(m_d[i + 1]) || m_d[i + 1] == '-' || isValidEscape(i + 1));
        return isNameStart(c) || isValidEscape(i);
    }

    bool startsNumber(qsizetype i) const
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
    void skipEscape()
    {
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

    void readName(CssToken &t)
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

    void skipBlanksAndComments()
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

    CssToken read()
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

    void readNumber(CssToken &t)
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

    void readIdentLike(CssToken &t)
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
    void readUrl(CssToken &t)
    {
        t.kind = CssToken::Url;
        t.escaped = false;
        t.start = m_i;
        while (m_i < m_n) {
            const char c = m_d[m_i];
            if (c == ')') {
                t.end = m_i++;
                return;
            }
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

    void readString(CssToken &t, char quote)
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

    const char *m_d;
    qsizetype m_n;
    qsizetype m_i = 0;
    bool m_hasPeeked = false;
    CssToken m_peeked;
};
