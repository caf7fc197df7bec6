#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>

// What the page scanner and its readers of styles and script data share: how
// the readers hand over what they find, and how bytes, character references
// and escapes become text.

// Receives a picture that a page's styles or script data name: its reference
// as written there (escapes undone, blanks at its ends cut, not resolved, never
// a data: address) and its address class (html/urlinfo.h). It returns false
// when it wants no more, and the reading stops.
using PictureSink = std::function<bool(const QString &reference, int addressClass)>;

// Decodes the character references an attribute value, and so an address, is
// commonly written with (&amp; &lt; &gt; &quot; &apos; &nbsp;, decimal and
// hexadecimal). Anything else that starts with "&" stays as written.
QString decodeReferences(const QString &text);

// Text of page bytes: UTF-8 when they are valid UTF-8, else one character per
// byte, as the scanner reads attribute values.
QString textOfBytes(QByteArrayView bytes);

// An address found in page bytes as text: textOfBytes, then cleanAddress
// (blanks at its ends cut, tabs and line breaks in it dropped).
QString addressText(QByteArrayView bytes);

// The value of a hexadecimal digit, or -1.
int hexDigitValue(char c);

// The text of a JavaScript or JSON string literal (without its quotes) with
// its escapes undone, as UTF-8: \n and its kin, \xHH, \uHHHH (a surrogate pair
// joined), \u{H...}, a line continued; any other escaped character is itself.
// An escape cut short stays as its letter.
QByteArray decodeScriptString(QByteArrayView literal);

// CSS text (a name, a string's or url()'s content) with its escapes undone, as
// UTF-8: up to six hexadecimal digits and one blank after them, a line
// continued in a string; any other escaped character is itself.
QByteArray decodeCssEscapes(QByteArrayView text);

// An escaped character put back as UTF-8; no character (0), a surrogate and
// anything past U+10FFFF become U+FFFD, as browsers decode them.
void appendUtf8(QByteArray &out, char32_t codePoint);

// A reference without a scheme, or of http or https: others (javascript:,
// data:, blob:, mailto:) name nothing a search fetches.
bool isWebReference(QStringView reference);
