#pragma once

#include <QByteArrayView>
#include <cstring>

// The page scanner's reading of a page: tokens that are views into the page,
// never copies, and attributes read whole.
namespace pagecursor {

// Byte classes of the tokenizer: words are ASCII letters and digits only, so
// every byte from 128 up is a one-byte token of its own, whatever the charset.
enum ByteKind : unsigned char { OtherByte = 0, WordByte = 1, BlankByte = 2 };

struct ByteKinds
{
    unsigned char kind[256] = {};
    constexpr ByteKinds()
    {
        for (int c = 0; c < 256; ++c) {
            const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            const bool blank = c == 9 || c == 10 || c == 13 || c == 32;
            kind[c] = word ? WordByte : blank ? BlankByte : OtherByte;
        }
    }
};
inline constexpr ByteKinds byteKinds;

inline unsigned char kindOf(char c)
{
    return byteKinds.kind[static_cast<unsigned char>(c)];
}

struct Token
{
    enum Kind { End, Word, Other };
    Kind kind = End;
    qsizetype start = 0;
    qsizetype length = 0;

    bool isEnd() const { return kind == End; }
};

// A read position in the page. Tokens are views into the page, never copies.
struct Cursor
{
    const char *data = nullptr;
    qsizetype size = 0;
    qsizetype pos = 0;

    explicit Cursor(QByteArrayView text) : data(text.data()), size(text.size()) {}

    Token next()
    {
        while (pos < size && kindOf(data[pos]) == BlankByte)
            ++pos;
        Token t;
        if (pos >= size)
            return t;
        t.start = pos;
        if (kindOf(data[pos]) == WordByte) {
            ++pos;
            while (pos < size && kindOf(data[pos]) == WordByte)
                ++pos;
            t.kind = Token::Word;
        } else {
            ++pos;
            t.kind = Token::Other;
        }
        t.length = pos - t.start;
        return t;
    }

    bool is(const Token &t, char c) const { return t.kind == Token::Other && data[t.start] == c; }

    // `lower` is a lower-case ASCII name; words hold only letters and digits,
    // so setting bit 5 folds the case of letters and leaves digits alone.
    template <qsizetype N> bool isWord(const Token &t, const char (&lower)[N]) const
    {
        if (t.kind != Token::Word || t.length != N - 1)
            return false;
        for (qsizetype i = 0; i < N - 1; ++i) {
            if ((data[t.start + i] | 0x20) != lower[i])
                return false;
        }
        return true;
    }

    QByteArrayView view(const Token &t) const { return QByteArrayView(data + t.start, t.length); }

    // Moves to just after the next `c`, or to the end.
    bool skipPast(char c)
    {
        const void *hit = pos < size ? std::memchr(data + pos, c, size_t(size - pos)) : nullptr;
        if (!hit) {
            pos = size;
            return false;
        }
        pos = static_cast<const char *>(hit) - data + 1;
        return true;
    }

    // The next attribute of the tag being read, its name and value as written
    // (the value empty when it has none). Names are read whole, and every value
    // is taken as a value, so "data-src" is no "src" and a ">" or "<" inside a
    // quoted value ends nothing. False at the end of the tag: its ">" (consumed),
    // the end of the page, or with `stopAtTag` a "<", left for the next tag.
    bool nextAttribute(QByteArrayView &name, QByteArrayView &value, bool stopAtTag)
    {
        while (pos < size && (kindOf(data[pos]) == BlankByte || data[pos] == '/'))
            ++pos;
        if (pos >= size)
            return false;
        if (data[pos] == '>') {
            ++pos;
            return false;
        }
        if (data[pos] == '<' && stopAtTag)
            return false;
        const qsizetype start = pos++;
        while (pos < size && !endsName(data[pos]))
            ++pos;
        name = QByteArrayView(data + start, pos - start);
        qsizetype after = pos;
        while (after < size && kindOf(data[after]) == BlankByte)
            ++after;
        if (after < size && data[after] == '=') {
            pos = after + 1;
            value = this->value();
        } else {
            value = {};
        }
        return true;
    }

    static bool endsName(char c)
    {
        return kindOf(c) == BlankByte || c == '=' || c == '>' || c == '/' || c == '<';
    }

    // An attribute value: quoted by " or ' (up to the same quote, or the end of
    // the page), or unquoted up to a blank or ">" (which stays to end the tag).
    QByteArrayView value()
    {
        while (pos < size && kindOf(data[pos]) == BlankByte)
            ++pos;
        if (pos >= size)
            return {};
        const char quote = data[pos];
        if (quote == '"' || quote == '\'') {
            const qsizetype start = pos + 1;
            const void *hit = start < size ? std::memchr(data + start, quote, size_t(size - start)) : nullptr;
            const qsizetype end = hit ? static_cast<const char *>(hit) - data : size;
            pos = hit ? end + 1 : size;
            return QByteArrayView(data + start, end - start);
        }
        const qsizetype start = pos;
        while (pos < size && data[pos] != '>' && kindOf(data[pos]) != BlankByte)
            ++pos;
        return QByteArrayView(data + start, pos - start);
    }
};

} // namespace pagecursor
