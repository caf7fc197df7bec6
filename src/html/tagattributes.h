#pragma once

#include "html/pagecursor.h"

#include <QByteArrayView>

// What the scanner makes of the attributes it reads: names compared in any
// case, blank values, REL lists, and the attributes that may name an
// element's background picture. They run for every attribute of every tag,
// so they stay inline.
namespace pagecursor {

inline bool isSpace(char c)
{
    return kindOf(c) == BlankByte || c == '\f';
}

inline bool isBlank(QByteArrayView value)
{
    for (const char c : value) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

// `lower` is a lower-case ASCII name; attribute names compare in any case.
template <qsizetype N> bool nameIs(QByteArrayView name, const char (&lower)[N])
{
    if (name.size() != N - 1)
        return false;
    for (qsizetype i = 0; i < N - 1; ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != lower[i])
            return false;
    }
    return true;
}

// A blank-separated list (REL) that holds `lower` in any case.
template <qsizetype N> bool listHolds(QByteArrayView list, const char (&lower)[N])
{
    qsizetype i = 0;
    while (i < list.size()) {
        while (i < list.size() && isSpace(list[i]))
            ++i;
        const qsizetype start = i;
        while (i < list.size() && !isSpace(list[i]))
            ++i;
        if (i > start && nameIs(list.sliced(start, i - start), lower))
            return true;
    }
    return false;
}

// The first of a tag's stand-in values that is not blank; they are listed in
// the order a lazy-loading script would try them.
template <size_t N> QByteArrayView firstNonBlank(const QByteArrayView (&values)[N])
{
    for (const QByteArrayView v : values) {
        if (!isBlank(v))
            return v;
    }
    return {};
}

// The attributes of an element that may name its background picture: style,
// and the lazy stand-ins whose value a script moves into the style later.
struct ElementStyle
{
    QByteArrayView style;
    QByteArrayView lazy[4]; // data-bg, data-bg-src, data-background, data-background-image

    // Keeps the value when `name` is one of them.
    void offer(QByteArrayView name, QByteArrayView value)
    {
        switch (name.size()) {
        case 5:
            if (nameIs(name, "style"))
                style = value;
            break;
        case 7:
            if (nameIs(name, "data-bg"))
                lazy[0] = value;
            break;
        case 11:
            if (nameIs(name, "data-bg-src"))
                lazy[1] = value;
            break;
        case 15:
            if (nameIs(name, "data-background"))
                lazy[2] = value;
            break;
        case 21:
            if (nameIs(name, "data-background-image"))
                lazy[3] = value;
            break;
        default:
            break;
        }
    }
};

} // namespace pagecursor
