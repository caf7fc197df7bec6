#pragma once

#include "html/addressrules.h"
#include "html/pagedata.h"

#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <optional>

// What a string literal of a page's script says, read from its own text and
// the key it is the value of: the rules of html/scriptpictures.h for which
// literals name pictures. The reader of the script decides where a literal
// stands; these decide what it is. The reader asks them of every key and
// literal of a page's scripts, so they are inline.
namespace scriptliterals {

// Longer strings are data (a picture inside a data: address, a blob of text).
inline constexpr qsizetype maxAddressLength = 4096;

// Keys whose value is a picture, lower case, without "_" and "-".
inline bool isPictureKey(QByteArrayView key)
{
    if (key.size() < 3 || key.size() > 32)
        return false;
    char normal[32];
    qsizetype n = 0;
    for (const char c : key) {
        if (c == '_' || c == '-')
            continue;
        normal[n++] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    const QByteArrayView name(normal, n);
    const auto oneOf = [name](std::initializer_list<QByteArrayView> keys) {
        for (const QByteArrayView k : keys) {
            if (k.front() == name.front() && name == k)
                return true;
        }
        return false;
    };
    switch (n) {
    case 3:
        return oneOf({"src", "img"});
    case 4:
        return oneOf({"full"});
    case 5:
        return oneOf({"image", "photo", "large", "thumb", "hires", "cover"});
    case 6:
        return oneOf({"images", "imgsrc", "imgurl", "photos", "thumbs", "poster"});
    case 7:
        return oneOf({"picture", "fullurl", "highres"});
    case 8:
        return oneOf(
            {"imageurl", "imagesrc", "photourl", "pictures", "fullsize", "original", "largeurl", "thumburl"});
    case 9:
        return oneOf({"thumbnail", "posterurl"});
    case 10:
        return oneOf({"pictureurl", "thumbnails", "contenturl", "coverimage"});
    case 11:
        return oneOf({"originalurl"});
    case 12:
        return oneOf({"thumbnailurl"});
    case 15:
        return oneOf({"backgroundimage"});
    default:
        return false;
    }
}

// Whether the file name of an address (bytes) ends in a picture's ending:
// what fileEnding finds, for jpg, jpeg, gif, png, webp and avif.
inline bool namesPictureFile(QByteArrayView address)
{
    qsizetype end = 0;
    while (end < address.size() && address[end] != '?' && address[end] != '#')
        ++end;
    // The ending runs back from the end of the path to a dot, never past a
    // "/" and never to the name's first character.
    qsizetype dot = end;
    while (dot > 0 && address[dot - 1] != '.' && address[dot - 1] != '/' && end - dot < 4)
        --dot;
    if (dot < 2 || dot == end || address[dot - 1] != '.' || address[dot - 2] == '/')
        return false;
    char lower[4];
    for (qsizetype i = dot; i < end; ++i)
        lower[i - dot] = char(address[i] | 0x20);
    const QByteArrayView ending(lower, end - dot);
    static constexpr QByteArrayView endings[] = {"jpg", "jpeg", "gif", "png", "webp", "avif"};
    for (const QByteArrayView e : endings) {
        if (ending == e)
            return true;
    }
    return false;
}

// A scheme other than the web's before the text's first ":" ("data:",
// "javascript:"); the literal as written, whose scheme no escape hides.
inline bool hasOtherScheme(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))))
            break;
        ++i;
    }
    if (i == 0 || i >= text.size() || text[i] != ':')
        return false;
    const QByteArrayView scheme = text.first(i);
    return scheme.compare("http", Qt::CaseInsensitive) != 0 &&
           scheme.compare("https", Qt::CaseInsensitive) != 0;
}

// What a key says of its value: a picture, an address ("url", which is a
// picture's only inside a picture key's value), or something else.
enum class KeyKind { None, Picture, Url, Other };

inline KeyKind keyKind(QByteArrayView key)
{
    if (isPictureKey(key))
        return KeyKind::Picture;
    const bool url =
        key.size() == 3 && (key[0] | 0x20) == 'u' && (key[1] | 0x20) == 'r' && (key[2] | 0x20) == 'l';
    return url ? KeyKind::Url : KeyKind::Other;
}

// What the backslashes of a literal escape: a quote (the text is data
// written into a string), a character code (\u, \x: any character may stand
// behind it).
struct Escapes
{
    bool quote = false;
    bool code = false;
};

inline Escapes escapesIn(QByteArrayView raw)
{
    Escapes e;
    qsizetype i = 0;
    while (i < raw.size()) {
        const void *hit = std::memchr(raw.data() + i, '\\', size_t(raw.size() - i));
        if (!hit)
            break;
        i = static_cast<const char *>(hit) - raw.data() + 1;
        if (i >= raw.size())
            break;
        const char c = raw[i++];
        e.quote = e.quote || c == '"';
        e.code = e.code || c == 'u' || c == 'x';
    }
    return e;
}

// Whether a literal as written, escapes not undone, may still name a picture:
// what escapes cannot change is tried before anything is decoded, since most
// strings in data are text, not addresses. `keyed`: it stands where a picture
// key's value does. `codeEscapes`: \u or \x may hide any character in it.
inline bool mayNamePicture(QByteArrayView raw, bool keyed, bool codeEscapes)
{
    if (raw.size() < 2 || raw.size() > maxAddressLength || static_cast<unsigned char>(raw.front()) <= 0x20 ||
        hasOtherScheme(raw) || raw.contains(' '))
        return false;
    const bool rooted = raw.startsWith('/') || raw.startsWith("\\/") || raw.startsWith("http://") ||
                        raw.startsWith("https://") || raw.startsWith("http:\\/") ||
                        raw.startsWith("https:\\/");
    return (rooted && keyed) || codeEscapes || namesPictureFile(raw);
}

// The reference of the picture a literal's text (escapes undone) names, if it
// names one: a picture file wherever it stands, or, `keyed`, an http(s)
// address or one that begins with "/" that names no style sheet, script, font
// or other file that is never a picture.
inline std::optional<QString> pictureReference(QByteArrayView bytes, bool keyed)
{
    if (bytes.size() < 2 || bytes.size() > maxAddressLength)
        return std::nullopt;
    const bool named = namesPictureFile(bytes);
    if (!named && !keyed)
        return std::nullopt;
    bool ascii = true;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto u = static_cast<unsigned char>(bytes[i]);
        if (u <= 0x20 || u == 0x7F || u == '"' || u == '\'' || u == '<' || u == '>' || u == '\\' ||
            u == '`' || u == '{' || u == '}' || u == '*')
            return std::nullopt;
        // Not a percent escape: a format ("%s.jpg") or text.
        if (u == '%' &&
            (i + 2 >= bytes.size() || hexDigitValue(bytes[i + 1]) < 0 || hexDigitValue(bytes[i + 2]) < 0))
            return std::nullopt;
        ascii = ascii && u < 0x80;
    }
    if (hasOtherScheme(bytes))
        return std::nullopt;
    if (!named) {
        const auto startsNoCase = [bytes](QByteArrayView prefix) {
            return bytes.size() > prefix.size() &&
                   bytes.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
        };
        const bool rooted =
            (bytes.front() == '/' && bytes.size() > 2) || startsNoCase("http://") || startsNoCase("https://");
        if (!rooted)
            return std::nullopt;
    }
    QString reference = ascii ? QString::fromLatin1(bytes) : addressText(bytes);
    if (!named && namesNonPictureFile(reference))
        return std::nullopt;
    return reference;
}

} // namespace scriptliterals
