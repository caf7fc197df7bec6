#include "html/headtags.h"

#include "html/pagedata.h"
#include "html/tagattributes.h"

#include <QByteArray>
#include <cstring>

using namespace pagecursor;

namespace {

// Titles longer than this are cut; more bytes than this cannot be needed for it.
constexpr qsizetype maxTitleLength = 200;
constexpr qsizetype maxTitleBytes = 4096;

// The bytes of [start, end) without their blanks, at most maxTitleBytes of
// them and never half a UTF-8 sequence at the cut.
QByteArray titleBytes(const char *data, qsizetype start, qsizetype end)
{
    QByteArray collected;
    bool cut = false;
    for (qsizetype i = start; i < end; ++i) {
        if (kindOf(data[i]) == BlankByte)
            continue;
        if (collected.size() >= maxTitleBytes) {
            cut = true;
            break;
        }
        collected += data[i];
    }
    if (cut) {
        while (!collected.isEmpty() && (static_cast<unsigned char>(collected.back()) & 0xC0) == 0x80)
            collected.chop(1);
        if (!collected.isEmpty() && static_cast<unsigned char>(collected.back()) >= 0xC0)
            collected.chop(1);
    }
    return collected;
}

} // namespace

namespace headtags {

void readTitle(Cursor &c, bool namingPending, std::optional<QString> &searchName)
{
    const Token first = c.next();
    if (!c.is(first, '>')) {
        searchName = QStringLiteral("NoneTitle");
        return;
    }
    // The title's tokens joined without their blanks, up to the next tag,
    // which is left for the caller.
    const qsizetype start = c.pos;
    const void *hit = start < c.size ? std::memchr(c.data + start, '<', size_t(c.size - start)) : nullptr;
    const qsizetype end = hit ? static_cast<const char *>(hit) - c.data : c.size;
    c.pos = end;
    if (!namingPending)
        return;
    QString title = textOfBytes(titleBytes(c.data, start, end));
    if (title.size() > maxTitleLength) {
        qsizetype keep = maxTitleLength;
        if (title[keep - 1].isHighSurrogate())
            --keep;
        title.truncate(keep);
    }
    searchName = title;
}

QByteArrayView readMeta(Cursor &c)
{
    QByteArrayView content;
    bool pagePicture = false;
    QByteArrayView name;
    QByteArrayView value;
    while (c.nextAttribute(name, value, false)) {
        if (nameIs(name, "content"))
            content = value;
        else if ((nameIs(name, "property") || nameIs(name, "name")) && nameIs(value.trimmed(), "og:image"))
            pagePicture = true;
    }
    return pagePicture ? content : QByteArrayView();
}

QByteArrayView readLink(Cursor &c)
{
    QByteArrayView href;
    bool pagePicture = false;
    QByteArrayView name;
    QByteArrayView value;
    while (c.nextAttribute(name, value, false)) {
        if (nameIs(name, "href"))
            href = value;
        else if (nameIs(name, "rel") && listHolds(value, "image_src"))
            pagePicture = true;
    }
    return pagePicture ? href : QByteArrayView();
}

} // namespace headtags
