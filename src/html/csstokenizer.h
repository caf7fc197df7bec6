#pragma once

#include "html/pagedata.h"

#include <QByteArray>
#include <QByteArrayView>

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
// text is made only when asked for.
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
    CssToken read();
    bool isValidEscape(qsizetype i) const;
    bool startsIdent(qsizetype i) const;
    bool startsNumber(qsizetype i) const;
    void skipEscape();
    void readName(CssToken &t);
    void skipBlanksAndComments();
    void readNumber(CssToken &t);
    void readIdentLike(CssToken &t);
    void readUrl(CssToken &t);
    void readString(CssToken &t, char quote);

    const char *m_d;
    qsizetype m_n;
    qsizetype m_i = 0;
    bool m_hasPeeked = false;
    CssToken m_peeked;
};
