#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// What a string literal of a page's script says, read from its own text and
// the key it is the value of: the rules of html/scriptpictures.h for which
// literals name pictures. The reader of the script decides where a literal
// stands; these decide what it is.
namespace scriptliterals {

// What a key says of its value: a picture, an address ("url", which is a
// picture's only inside a picture key's value), or something else.
enum class KeyKind { None, Picture, Url, Other };

KeyKind keyKind(QByteArrayView key);

// What the backslashes of a literal escape: a quote (the text is data
// written into a string), a character code (\u, \x: any character may stand
// behind it).
struct Escapes
{
    bool quote = false;
    bool code = false;
};

Escapes escapesIn(QByteArrayView raw);

// Whether a literal as written, escapes not undone, may still name a picture:
// what escapes cannot change is tried before anything is decoded, since most
// strings in data are text, not addresses. `keyed`: it stands where a picture
// key's value does. `codeEscapes`: \u or \x may hide any character in it.
bool mayNamePicture(QByteArrayView raw, bool keyed, bool codeEscapes);

// The reference of the picture a literal's text (escapes undone) names, if it
// names one: a picture file wherever it stands, or, `keyed`, an http(s)
// address or one that begins with "/" that names no style sheet, script, font
// or other file that is never a picture.
std::optional<QString> pictureReference(QByteArrayView bytes, bool keyed);

} // namespace scriptliterals
