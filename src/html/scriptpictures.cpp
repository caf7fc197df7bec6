#include "html/scriptpictures.h"

#include "html/addressrules.h"
#include "html/scriptliterals.h"
#include "html/urlinfo.h"

#include <QVarLengthArray>
#include <cstring>

using namespace scriptliterals;

namespace {

bool isWordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u >= 0x80;
}

// Template literals nested deeper than this end the reading of the script.
constexpr qsizetype maxTemplateDepth = 64;

// What a string literal may be, decided by what stands before it; what stands
// after it (a "+", a ":") may still take that back.
enum class Role { Drop, NamedOnly, Keyed };

// What the token before the current one was, for what "/" and a literal mean.
enum class Prev { Start, Punct, Plus, Word, Literal, Close };

struct Literal
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool escaped = false;
    Role role = Role::Drop;
};

class ScriptReader
{
public:
    // `nested`: the text of a string, read once more; it is not read again.
    // `left` is what the page's budget still allows for such text.
    ScriptReader(QByteArrayView text, bool nested, qsizetype &left, const PictureSink &sink, bool &stopped)
        : m_d(text.data()), m_n(text.size()), m_nested(nested), m_left(left), m_sink(sink), m_stopped(stopped)
    {
    }

    void run()
    {
        while (m_i < m_n && !m_stopped) {
            const char c = m_d[m_i];
            if (static_cast<unsigned char>(c) <= 0x20) {
                ++m_i;
                continue;
            }
            if (c == '/' && m_i + 1 < m_n && (m_d[m_i + 1] == '/' || m_d[m_i + 1] == '*')) {
                skipComment();
                continue;
            }
            if (isWordByte(c)) {
                token(false);
                readWord();
                continue;
            }
            switch (c) {
            case '"':
            case '\'':
                token(false);
                readString(c);
                break;
            case '`':
                token(false);
                readTemplate();
                break;
            case '/':
                token(false);
                if (regexAllowed() && skipRegex()) {
                    m_prev = Prev::Literal;
                } else {
                    ++m_i;
                    m_prev = Prev::Punct;
                }
                break;
            case '+':
                token(true);
                ++m_i;
                if (m_i < m_n && m_d[m_i] == '=')
                    ++m_i;
                m_prev = Prev::Plus;
                break;
            case ':':
                readColon();
                break;
            case '=':
                readEquals();
                break;
            case '{':
            case '[':
                token(false);
                open(c);
                break;
            case '}':
            case ']':
            case ')':
                token(false);
                close(c);
                break;
            default:
                token(false);
                ++m_i;
                m_prev = Prev::Punct;
                break;
            }
        }
        settle(false, false);
    }

private:
    // Every token first settles the literal before it, then takes over
    // which key's value it is.
    void token(bool plus)
    {
        settle(plus, false);
        m_valueOf = m_nextValueOf;
        m_nextValueOf = KeyKind::None;
    }

    // The literal just read is an operand when a "+" follows, a key when a
    // ":" does; else it is what its role says.
    void settle(bool plus, bool colon)
    {
        if (!m_hasPending)
            return;
        m_hasPending = false;
        if (colon) {
            m_key = m_pending;
            m_hasKey = true;
        } else if (!plus) {
            offer(m_pending);
        }
    }

    Role roleHere() const
    {
        if (m_prev == Prev::Plus)
            return Role::Drop;
        if (m_valueOf == KeyKind::Picture)
            return Role::Keyed;
        // Inside a picture key's value: its array's elements and its "url".
        if (m_pictureDepth >= 0 && m_valueOf != KeyKind::Other)
            return Role::Keyed;
        return Role::NamedOnly;
    }

    void readColon()
    {
        settle(false, true);
        m_valueOf = KeyKind::None;
        KeyKind kind = KeyKind::None;
        if (m_hasKey) {
            m_hasKey = false;
            kind = keyKind(m_key.escaped ? decode(m_key) : view(m_key));
        } else if (m_prev == Prev::Word) {
            kind = keyKind(QByteArrayView(m_d + m_wordStart, m_wordEnd - m_wordStart));
        }
        ++m_i;
        m_prev = Prev::Punct;
        m_nextValueOf = kind;
    }

    // "x.src = ...": an assignment names its value as a key does; "==",
    // "===" and "=>" are operators.
    void readEquals()
    {
        const char after = m_i + 1 < m_n ? m_d[m_i + 1] : 0;
        if (after == '=' || after == '>') {
            token(false);
            m_i += 2;
            while (m_i < m_n && m_d[m_i] == '=')
                ++m_i;
            m_prev = Prev::Punct;
            return;
        }
        const KeyKind kind = m_prev == Prev::Word
                                 ? keyKind(QByteArrayView(m_d + m_wordStart, m_wordEnd - m_wordStart))
                                 : KeyKind::None;
        token(false);
        ++m_i;
        m_prev = Prev::Punct;
        m_nextValueOf = kind;
    }

    void open(char c)
    {
        if (m_valueOf == KeyKind::Picture && m_pictureDepth < 0)
            m_pictureDepth = m_depth;
        ++m_depth;
        if (c == '{')
            ++m_braces;
        ++m_i;
        m_prev = Prev::Punct;
    }

    void close(char c)
    {
        ++m_i;
        m_prev = Prev::Close;
        if (c == ')')
            return;
        if (c == '}') {
            --m_braces;
            // The end of a template's "${...}": the template goes on.
            if (!m_templates.isEmpty() && m_braces == m_templates.back()) {
                m_templates.pop_back();
                readTemplateBody(true, Role::Drop);
                return;
            }
        }
        if (m_depth > 0)
            --m_depth;
        if (m_pictureDepth >= m_depth)
            m_pictureDepth = -1;
    }

    void readWord()
    {
        m_wordStart = m_i;
        while (m_i < m_n && isWordByte(m_d[m_i]))
            ++m_i;
        m_wordEnd = m_i;
        m_prev = Prev::Word;
    }

    void readString(char quote)
    {
        const Role role = roleHere();
        const qsizetype start = ++m_i;
        bool escaped = false;
        m_prev = Prev::Literal;
        // Most strings are short words, read byte by byte; the long ones that
        // hold most of the bytes of data are crossed by memchr, from one quote,
        // backslash or line break to the next.
        const qsizetype shortEnd = qMin(m_n, m_i + 32);
        while (m_i < shortEnd) {
            const char c = m_d[m_i];
            if (c == quote) {
                keep(start, m_i, escaped, role);
                ++m_i;
                return;
            }
            if (c == '\n' || c == '\r')
                return;
            if (c == '\\')
                break;
            ++m_i;
        }
        qsizetype quoteAt = -1;
        while (m_i < m_n) {
            if (quoteAt < m_i)
                quoteAt = find(quote, m_i, m_n);
            const qsizetype backslash = find('\\', m_i, quoteAt);
            const qsizetype stop = backslash < quoteAt ? backslash : quoteAt;
            // A line break ends a string that is not closed: the script
            // would not run, and the literal is not read.
            const qsizetype lineBreak = qMin(find('\n', m_i, stop), find('\r', m_i, stop));
            if (lineBreak < stop) {
                m_i = lineBreak;
                return;
            }
            if (stop >= m_n)
                break;
            if (stop == quoteAt) {
                keep(start, quoteAt, escaped, role);
                m_i = quoteAt + 1;
                return;
            }
            escaped = true;
            m_i = stop + ((stop + 2 < m_n && m_d[stop + 1] == '\r' && m_d[stop + 2] == '\n') ? 3 : 2);
        }
        m_i = m_n;
    }

    // The first `c` in [from, to), or `to`.
    qsizetype find(char c, qsizetype from, qsizetype to) const
    {
        if (from >= to)
            return to;
        const void *hit = std::memchr(m_d + from, c, size_t(to - from));
        return hit ? static_cast<const char *>(hit) - m_d : to;
    }

    void readTemplate()
    {
        const Role role = roleHere();
        ++m_i;
        readTemplateBody(false, role);
    }

    // From inside a template literal to its end or its next "${".
    void readTemplateBody(bool substituted, Role role)
    {
        const qsizetype start = m_i;
        bool escaped = false;
        m_prev = Prev::Literal;
        while (m_i < m_n) {
            const char c = m_d[m_i];
            if (c == '\\') {
                escaped = true;
                m_i += 2;
                continue;
            }
            if (c == '`') {
                if (!substituted)
                    keep(start, m_i, escaped, role);
                ++m_i;
                return;
            }
            if (c == '$' && m_i + 1 < m_n && m_d[m_i + 1] == '{') {
                if (m_templates.size() >= maxTemplateDepth) {
                    m_i = m_n;
                    return;
                }
                m_templates.push_back(m_braces);
                ++m_braces;
                m_i += 2;
                m_prev = Prev::Punct;
                return;
            }
            ++m_i;
        }
        m_i = m_n;
    }

    void keep(qsizetype start, qsizetype end, bool escaped, Role role)
    {
        if (role == Role::Drop)
            return;
        m_pending = Literal{start, end, escaped, role};
        m_hasPending = true;
    }

    bool regexAllowed() const
    {
        switch (m_prev) {
        case Prev::Start:
        case Prev::Punct:
        case Prev::Plus:
            return true;
        case Prev::Word: {
            const QByteArrayView word(m_d + m_wordStart, m_wordEnd - m_wordStart);
            static constexpr const char *keywords[] = {"return", "typeof", "instanceof", "in",    "of",
                                                       "new",    "delete", "void",       "throw", "case",
                                                       "do",     "else",   "yield",      "await"};
            for (const char *k : keywords) {
                if (word == QByteArrayView(k))
                    return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

    // A regular expression literal: quotes in it are no strings. One that
    // does not end on its line was a division after all (false; nothing is
    // skipped).
    bool skipRegex()
    {
        qsizetype i = m_i + 1;
        bool inClass = false;
        while (i < m_n) {
            const char c = m_d[i];
            if (c == '\\') {
                i += 2;
                continue;
            }
            if (c == '\n' || c == '\r')
                break;
            if (inClass) {
                if (c == ']')
                    inClass = false;
            } else if (c == '[') {
                inClass = true;
            } else if (c == '/') {
                ++i;
                while (i < m_n && isWordByte(m_d[i]))
                    ++i;
                m_i = i;
                return true;
            }
            ++i;
        }
        return false;
    }

    void skipComment()
    {
        if (m_d[m_i + 1] == '/') {
            while (m_i < m_n && m_d[m_i] != '\n' && m_d[m_i] != '\r')
                ++m_i;
            return;
        }
        qsizetype i = m_i + 2;
        while (i + 1 < m_n && !(m_d[i] == '*' && m_d[i + 1] == '/'))
            ++i;
        m_i = i + 1 < m_n ? i + 2 : m_n;
    }

    QByteArrayView view(const Literal &l) const { return QByteArrayView(m_d + l.start, l.end - l.start); }

    // The literal's text with its escapes undone, as UTF-8.
    QByteArray decode(const Literal &l) const { return decodeScriptString(view(l)); }

    void offer(const Literal &l)
    {
        // The literal pending when the receiver said stop is not its to see.
        if (m_stopped)
            return;
        // A string that holds escaped quotes is data written into a string
        // (JSON for JSON.parse, a framework's stream): it is read once more,
        // as script. Markup that a script writes is not read, as in the
        // page's own script text.
        const QByteArrayView raw = view(l);
        const Escapes escapes = l.escaped ? escapesIn(raw) : Escapes();
        if (escapes.quote && !m_nested) {
            if (m_left <= 0)
                return;
            const QByteArray text = decode(l);
            if (text.trimmed().startsWith('<'))
                return;
            const QByteArrayView part = QByteArrayView(text).first(qMin(text.size(), m_left));
            m_left -= part.size();
            ScriptReader(part, true, m_left, m_sink, m_stopped).run();
            return;
        }
        const bool keyed = l.role == Role::Keyed;
        if (!mayNamePicture(raw, keyed, escapes.code))
            return;
        const std::optional<QString> reference =
            l.escaped ? pictureReference(decode(l), keyed) : pictureReference(raw, keyed);
        if (reference && !m_sink(*reference, pictureClassOf(*reference)))
            m_stopped = true;
    }

    const char *m_d;
    qsizetype m_n;
    qsizetype m_i = 0;
    bool m_nested;
    qsizetype &m_left;
    const PictureSink &m_sink;
    bool &m_stopped;

    Prev m_prev = Prev::Start;
    qsizetype m_wordStart = 0;
    qsizetype m_wordEnd = 0;
    Literal m_pending;
    bool m_hasPending = false;
    Literal m_key; // the literal a ":" just made a key
    bool m_hasKey = false;
    KeyKind m_valueOf = KeyKind::None;     // this token follows "key:" or "key =" of this kind
    KeyKind m_nextValueOf = KeyKind::None; // the next one will
    int m_depth = 0;                       // of "{" and "["
    int m_pictureDepth = -1;               // inside a picture key's value while m_depth is above it
    int m_braces = 0;                      // "{" and "${" open, for the end of a template's "${"
    QVarLengthArray<int, 8> m_templates;   // m_braces outside each open "${"
};

} // namespace

bool isReadScriptType(QByteArrayView type)
{
    type = type.trimmed();
    if (type.isEmpty())
        return true;
    if (type.size() > 100)
        return false;
    const QByteArray lower = type.toByteArray().toLower();
    return lower.contains("javascript") || lower.contains("ecmascript") || lower.contains("json") ||
           lower == "module";
}

qsizetype readScriptPictures(QByteArrayView script, qsizetype budget, const PictureSink &sink)
{
    if (budget <= 0)
        return 0;
    const QByteArrayView text = script.first(qMin(script.size(), budget));
    qsizetype left = budget - text.size();
    bool stopped = false;
    ScriptReader(text, false, left, sink, stopped).run();
    return budget - left;
}
