/*
 * Helpers for packed settings records and names: readField walks "|"-separated fields with 1-based
 * positions, byteComplement and its two wrappers turn text to and from the stored complemented
 * form, and the rest clean or split text. The functions share no state and can be called in any
 * order.
 */
#include "settings/textrules.h"

int readInteger(QStringView text)
{
    bool ok = false;
    // Surrounding blanks are ignored; "4x", an empty text or a number beyond the int range all
    // fail to convert and give 0, while " 42 " gives 42.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

substrinfo readField(const QString &text, int pos)
{
    substrinfo result;
    const qsizetype length = text.size();
    if (pos < 1)
        pos = 1;
    if (pos > length) {
        // When a field is the last one, this matches what a missing bar gives, so a caller's loop
        // on next ends the same way.
        result.next = int(length) + 2;
        return result;
    }
    // indexOf is 0-based, hence pos - 1. For "ab|cd": pos 1 finds the bar at 2, giving "ab" and
    // next 4; pos 4 finds none, giving "cd" and next 7.
    const qsizetype bar = text.indexOf(u'|', pos - 1);
    if (bar < 0) {
        result.text = text.mid(pos - 1);
        result.next = int(length) + 2;
    } else {
        result.text = text.mid(pos - 1, bar - (pos - 1));
        result.next = int(bar) + 2;
    }
    return result;
}

QString trimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin).toString();
}

QByteArray byteComplement(QByteArray bytes)
{
    for (char &c : bytes)
        c = char(~static_cast<unsigned char>(c));
    return bytes;
}

QString complementForStorage(const QString &plain)
{
    // Latin-1 keeps every byte 0..255 as one character, so toLatin1 in plainFromStorage recovers
    // the same bytes.
    return QString::fromLatin1(byteComplement(plain.toUtf8()));
}

QString plainFromStorage(const QString &stored)
{
    return QString::fromUtf8(byteComplement(stored.toLatin1()));
}

QString fileNameSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Direction marks and overrides make a name read otherwise than it
        // is ("gpj.exe" shown as "exe.jpg"): they are dropped.
        const bool direction = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                               (c >= 0x2066 && c <= 0x2069);
        if (direction)
            continue;
        const bool bad = c < 32 || c == 127 || (c >= 129 && c <= 144) || (c >= 147 && c <= 159) ||
                         c == u'"' || c == u'*' || c == u'/' || c == u':' || c == u'<' || c == u'>' ||
                         c == u'?' || c == u'\\' || c == u'|';
        out += bad ? QChar(u'-') : ch;
    }
    return out;
}

QStringList keywordWords(QStringView text)
{
    // Letters outside ASCII also separate words: "café-2" gives "caf" and "2".
    const auto isWord = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    };
    QStringList words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isWord(text[i].unicode())) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && isWord(text[i].unicode()))
            ++i;
        words << text.sliced(start, i - start).toString();
    }
    return words;
}
