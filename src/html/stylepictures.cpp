#include "html/stylepictures.h"

#include "html/addressrules.h"
#include "html/urlinfo.h"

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

bool isNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c) || c == '-';
}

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

// What an image-set() offers; the one of the highest resolution wins, the
// first of equals.
struct SetCandidate
{
    QByteArray address;
    bool hasAddress = false;
    bool takenType = true;
    double resolution = 1; // dppx; a candidate without one is 1x
};

// Types a type() may name for a candidate we would save.
bool isTakenType(QByteArrayView type)
{
    type = type.trimmed();
    static constexpr const char *taken[] = {"image/jpeg", "image/jpg", "image/pjpeg", "image/png",
                                            "image/apng", "image/gif", "image/webp",  "image/avif"};
    for (const char *name : taken) {
        if (type.compare(QByteArrayView(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A tokenizer of CSS after the CSS Syntax rules, reduced to what tells a
// background's pictures: it never fails, and every construct it opens ends at
// the end of the text at the latest.
class CssReader
{
public:
    CssReader(QByteArrayView css, const PictureSink &sink) : m_d(css.data()), m_n(css.size()), m_sink(sink) {}

    // Rules or declarations: a declaration begins after "{", ";" or "}" (or at
    // the start) with a name and ":"; only background and background-image
    // are read.
    void readDeclarations()
    {
        bool atStart = true;
        bool inBackground = false;
        while (!m_stopped) {
            const CssToken t = next();
            switch (t.kind) {
            case CssToken::End:
                return;
            case CssToken::Semicolon:
            case CssToken::OpenBrace:
            case CssToken::CloseBrace:
                atStart = true;
                inBackground = false;
                break;
            case CssToken::Ident:
                if (atStart) {
                    atStart = false;
                    if (peek().kind == CssToken::Colon) {
                        next();
                        inBackground = nameIs(t, "background") || nameIs(t, "background-image");
                    }
                }
                break;
            default:
                atStart = false;
                if (inBackground)
                    readBackgroundToken(t);
                break;
            }
        }
    }

    // A value that stands where a background's picture does.
    void readValue()
    {
        while (!m_stopped) {
            const CssToken t = next();
            if (t.kind == CssToken::End)
                return;
            readBackgroundToken(t);
        }
    }

    // A plain address in a background's place.
    void offer(QByteArrayView bytes)
    {
        if (m_stopped)
            return;
        const QString reference = addressText(bytes);
        if (reference.isEmpty() || reference.front() == u'#' || !isWebReference(reference))
            return;
        const int kind = pictureClassOf(reference);
        if (kind == ClassPicture && namesNonPictureFile(reference))
            return;
        if (!m_sink(reference, kind))
            m_stopped = true;
    }

private:
    void offerToken(const CssToken &t)
    {
        if (t.escaped)
            offer(text(t));
        else
            offer(QByteArrayView(m_d + t.start, t.end - t.start));
    }

    void readBackgroundToken(const CssToken &t)
    {
        if (t.kind == CssToken::Url) {
            offerToken(t);
        } else if (t.kind == CssToken::Function) {
            if (nameIs(t, "url")) {
                if (peek().kind == CssToken::String)
                    offerToken(next());
            } else if (nameIs(t, "image-set") || nameIs(t, "-webkit-image-set")) {
                readImageSet();
            }
        }
    }

    // The candidates of an image-set(), up to its ")"; the winner is offered.
    // Nested functions are counted, not followed: no recursion.
    void readImageSet()
    {
        SetCandidate best;
        SetCandidate current;
        const auto finish = [&]() {
            if (current.hasAddress && current.takenType &&
                (!best.hasAddress || current.resolution > best.resolution))
                best = current;
            current = SetCandidate();
        };
        int depth = 0;
        while (true) {
            const CssToken t = next();
            if (t.kind == CssToken::End)
                break;
            if (depth > 0) {
                if (t.kind == CssToken::Function || t.kind == CssToken::OpenParen)
                    ++depth;
                else if (t.kind == CssToken::CloseParen)
                    --depth;
                continue;
            }
            if (t.kind == CssToken::CloseParen)
                break;
            if (t.kind == CssToken::Semicolon || t.kind == CssToken::OpenBrace ||
                t.kind == CssToken::CloseBrace) {
                // An image-set left open ends with its declaration.
                pushBack(t);
                break;
            }
            switch (t.kind) {
            case CssToken::Comma:
                finish();
                break;
            case CssToken::String:
            case CssToken::Url:
                if (!current.hasAddress) {
                    current.address = text(t);
                    current.hasAddress = true;
                }
                break;
            case CssToken::Function:
                if (nameIs(t, "url") && peek().kind == CssToken::String) {
                    const CssToken address = next();
                    if (!current.hasAddress) {
                        current.address = text(address);
                        current.hasAddress = true;
                    }
                } else if (nameIs(t, "type") && peek().kind == CssToken::String) {
                    current.takenType = isTakenType(text(next()));
                }
                ++depth;
                break;
            case CssToken::OpenParen:
                ++depth;
                break;
            case CssToken::Dimension:
                current.resolution = resolutionOf(t);
                break;
            default:
                break;
            }
        }
        finish();
        if (best.hasAddress)
            offer(best.address);
    }

    // x and dppx as they are, dpi and dpcm converted; an unknown unit is 0,
    // so it never wins.
    double resolutionOf(const CssToken &t) const
    {
        bool ok = false;
        const double value = QByteArrayView(m_d + t.start, t.unitStart - t.start).toDouble(&ok);
        if (!ok || !(value >= 0))
            return 0;
        const QByteArrayView unit(m_d + t.unitStart, t.end - t.unitStart);
        if (unit.compare("x", Qt::CaseInsensitive) == 0 || unit.compare("dppx", Qt::CaseInsensitive) == 0)
            return value;
        if (unit.compare("dpi", Qt::CaseInsensitive) == 0)
            return value / 96;
        if (unit.compare("dpcm", Qt::CaseInsensitive) == 0)
            return value * 2.54 / 96;
        return 0;
    }

    template <qsizetype N> bool nameIs(const CssToken &t, const char (&lower)[N]) const
    {
        if (t.escaped)
            return text(t).compare(QByteArrayView(lower, N - 1), Qt::CaseInsensitive) == 0;
        return QByteArrayView(m_d + t.start, t.end - t.start)
                   .compare(QByteArrayView(lower, N - 1), Qt::CaseInsensitive) == 0;
    }

    // The token's text with its escapes undone.
    QByteArray text(const CssToken &t) const
    {
        const QByteArrayView raw(m_d + t.start, t.end - t.start);
        return t.escaped ? decodeCssEscapes(raw) : raw.toByteArray();
    }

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

    void pushBack(const CssToken &t)
    {
        m_peeked = t;
        m_hasPeeked = true;
    }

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
    const PictureSink &m_sink;
    bool m_stopped = false;
    bool m_hasPeeked = false;
    CssToken m_peeked;
};

} // namespace

void readStylePictures(QByteArrayView css, const PictureSink &sink)
{
    CssReader(css, sink).readDeclarations();
}

void readLazyBackground(QByteArrayView value, const PictureSink &sink)
{
    CssReader reader(value, sink);
    // A value that holds url( or image-set( is CSS; anything else is the
    // address, which may hold "(" itself.
    const QByteArray lower = value.toByteArray().toLower();
    if (lower.contains("url(") || lower.contains("image-set("))
        reader.readValue();
    else
        reader.offer(value);
}
