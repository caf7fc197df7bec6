#include "html/pagescanner.h"

#include "html/addressrules.h"
#include "html/pagecursor.h"
#include "html/pagedata.h"
#include "html/picturecandidates.h"
#include "html/scriptpictures.h"
#include "html/stylepictures.h"
#include "html/urlinfo.h"
#include "settings/textrules.h"

#include <QSet>
#include <cstring>

using namespace pagecursor;

namespace {

// What goes into the urlinfo text: "|" separates its fields.
QString finishReference(QString text)
{
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0)
        text.truncate(hash);
    if (text.contains(u'|'))
        text.replace(u'|', QStringLiteral("%7C"));
    return text;
}

// A data: address holds its content itself (lazy-loading pages put a blank
// picture in every SRC): there is nothing to fetch, so it counts as none.
bool isDataAddress(QStringView reference)
{
    return reference.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// An attribute value as a reference a browser would fetch: decoded, cleaned;
// empty for a data: address.
QString referenceOf(QByteArrayView value)
{
    bool plain = true;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u < 0x20 || c == '&') {
            plain = false;
            break;
        }
    }
    QString reference = plain && (value.isEmpty() || (value.front() != ' ' && value.back() != ' '))
                            ? finishReference(QString::fromLatin1(value))
                            : finishReference(cleanAddress(decodeReferences(textOfBytes(value))));
    if (isDataAddress(reference))
        return {};
    return reference;
}

// A srcset address that would give no reference to fetch: a data: address, or
// a fragment alone.
bool namesNothing(QStringView url)
{
    while (!url.isEmpty() && url.front().unicode() <= 0x20)
        url = url.sliced(1);
    return url.isEmpty() || url.front() == u'#' || isDataAddress(url);
}

bool isSpace(char c)
{
    return kindOf(c) == BlankByte || c == '\f';
}

bool isBlank(QByteArrayView value)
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

// A SOURCE of a type we take, or of no type. A browser skips the types it
// cannot show; we skip those we would not save, which may be the largest.
bool isTakenPictureType(QByteArrayView type)
{
    const qsizetype semicolon = type.indexOf(';');
    if (semicolon >= 0)
        type = type.first(semicolon);
    type = type.trimmed();
    return type.isEmpty() || nameIs(type, "image/jpeg") || nameIs(type, "image/jpg") ||
           nameIs(type, "image/pjpeg") || nameIs(type, "image/png") || nameIs(type, "image/apng") ||
           nameIs(type, "image/gif") || nameIs(type, "image/webp") || nameIs(type, "image/avif");
}

// WIDTH and HEIGHT: a number, or 0 (absent, empty, "100%", ...).
int declaredSize(QByteArrayView value)
{
    if (value.isEmpty())
        return 0;
    if (value.size() <= 9) {
        int n = 0;
        bool digits = true;
        for (const char c : value) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            n = n * 10 + (c - '0');
        }
        if (digits)
            return n;
    }
    return readInteger(decodeReferences(textOfBytes(value)));
}

// A link target is stored as written, inside the urlinfo text, so "**" (the
// mark of a link target there) must not appear in it.
QString protectLinkTarget(QString address)
{
    if (address.contains(u'*') && address.contains(u"**"))
        address.replace(u'*', QStringLiteral("%2A"));
    return address;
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

// What an IMG offers. Lazy-loading pages keep the picture in data-* attributes
// (their script moves it into src and srcset later) and leave a placeholder in
// src meanwhile.
struct ImgTag
{
    QByteArrayView src;
    QByteArrayView srcset;
    QByteArrayView width;
    QByteArrayView height;
    QByteArrayView lazySrc[3];    // data-src, data-original, data-lazy-src: first wins
    QByteArrayView lazySrcset[2]; // data-srcset, data-lazy-srcset
    ElementStyle style;           // read in any-picture runs only

    template <size_t N> static QByteArrayView firstOf(const QByteArrayView (&values)[N])
    {
        for (const QByteArrayView v : values) {
            if (!isBlank(v))
                return v;
        }
        return {};
    }
    QByteArrayView lazySource() const { return firstOf(lazySrc); }
    QByteArrayView lazySourceSet() const { return firstOf(lazySrcset); }

    // The src that counts: its stand-in, else src itself unless the picture is
    // loaded lazily (then src is a placeholder, whatever it looks like: a data:
    // address, a 1 x 1 picture, a spinner; we cannot tell them by their names).
    QByteArrayView source() const
    {
        const QByteArrayView lazy = lazySource();
        if (!lazy.isEmpty())
            return lazy;
        return lazySourceSet().isEmpty() ? src : QByteArrayView();
    }
    QByteArrayView sourceSet() const
    {
        const QByteArrayView lazy = lazySourceSet();
        return lazy.isEmpty() ? srcset : lazy;
    }
};

// Titles longer than this are cut; more bytes than this cannot be needed for it.
constexpr qsizetype maxTitleLength = 200;
constexpr qsizetype maxTitleBytes = 4096;

// One scan over one page.
class PageScan
{
public:
    PageScan(QByteArrayView text, const QString &pageAddress, const ScanOptions &options, ScanResult &result)
        : m_c(text), m_pageAddress(pageAddress), m_options(options), m_result(result),
          m_readData(!options.thumbnailLinks)
    {
        if (m_readData)
            m_takeData = [this](const QString &reference, int addressKind) {
                return takeDataPicture(reference, addressKind);
            };
        m_collectLinkText = options.thumbnailLinks && options.textLimitation && options.level == 1;
        if (m_collectLinkText) {
            for (const QString &w : options.includeList)
                m_include << w.toUtf8();
            for (const QString &w : options.excludeList)
                m_exclude << w.toUtf8();
        }
    }

    void run()
    {
        Cursor &c = m_c;
        const bool anyPicture = !m_options.thumbnailLinks;
        while (c.skipPast('<')) {
            const Token name = c.next();
            if (name.kind != Token::Word) {
                if (c.is(name, '/') && (m_inPicture || m_inNoscript))
                    readEndTag();
                continue;
            }
            // Whether the tag's attributes were read (or passed over) by its own rule.
            bool read = true;
            switch (name.length) {
            case 1:
                if (c.isWord(name, "a"))
                    readLink();
                else
                    read = false;
                break;
            case 3:
                if (c.isWord(name, "img"))
                    readPicture();
                else
                    read = false;
                break;
            case 4:
                if (anyPicture && c.isWord(name, "meta"))
                    readMeta();
                else if (anyPicture && c.isWord(name, "link"))
                    readPageLink();
                else
                    read = false;
                break;
            case 5:
                if (c.isWord(name, "frame"))
                    readFrame();
                else if (c.isWord(name, "title"))
                    readTitle(m_c, m_options, m_result);
                else if (anyPicture && c.isWord(name, "style"))
                    readStyleBlock();
                else
                    read = false;
                break;
            case 6:
                if (c.isWord(name, "script"))
                    anyPicture ? readScript() : skipScript();
                else if (anyPicture && m_inPicture && c.isWord(name, "source"))
                    readSource();
                else
                    read = false;
                break;
            case 7:
                if (anyPicture && c.isWord(name, "picture")) {
                    m_inPicture = true;
                    m_sources.clear();
                }
                read = false;
                break;
            case 8:
                if (c.isWord(name, "noscript"))
                    m_inNoscript = true;
                read = false;
                break;
            default:
                read = false;
                break;
            }
            if (!read && m_readData)
                readOtherTag();
        }
    }

    // Shared with the substring search, which reads titles on its way too.
    static void readTitle(Cursor &c, const ScanOptions &options, ScanResult &result)
    {
        const Token first = c.next();
        if (!c.is(first, '>')) {
            result.searchName = QStringLiteral("NoneTitle");
            return;
        }
        // The title's tokens joined without their blanks, up to the next tag,
        // which is left for the caller.
        QByteArray collected;
        const qsizetype start = c.pos;
        const void *hit = start < c.size ? std::memchr(c.data + start, '<', size_t(c.size - start)) : nullptr;
        const qsizetype end = hit ? static_cast<const char *>(hit) - c.data : c.size;
        c.pos = end;
        if (!options.namingPending)
            return;
        bool cut = false;
        for (qsizetype i = start; i < end; ++i) {
            if (kindOf(c.data[i]) == BlankByte)
                continue;
            if (collected.size() >= maxTitleBytes) {
                cut = true;
                break;
            }
            collected += c.data[i];
        }
        if (cut) {
            // Do not leave half a UTF-8 sequence at the cut.
            while (!collected.isEmpty() && (static_cast<unsigned char>(collected.back()) & 0xC0) == 0x80)
                collected.chop(1);
            if (!collected.isEmpty() && static_cast<unsigned char>(collected.back()) >= 0xC0)
                collected.chop(1);
        }
        QString title = textOfBytes(collected);
        if (title.size() > maxTitleLength) {
            qsizetype keep = maxTitleLength;
            if (title[keep - 1].isHighSurrogate())
                --keep;
            title.truncate(keep);
        }
        result.searchName = title;
    }

private:
    void readEndTag()
    {
        const Token name = m_c.next();
        if (m_c.isWord(name, "picture")) {
            m_inPicture = false;
            m_sources.clear();
        } else if (m_c.isWord(name, "noscript")) {
            m_inNoscript = false;
        }
    }

    void readLink()
    {
        Cursor &c = m_c;
        QByteArrayView href;
        QByteArrayView name;
        QByteArrayView value;
        ElementStyle style;
        while (c.nextAttribute(name, value, false)) {
            if (nameIs(name, "href"))
                href = value;
            else if (m_readData)
                style.offer(name, value);
        }
        takeElementStyle(style);

        ImgTag target;
        QString targetSrc;
        bool hasTarget = false;
        QByteArray linkText;
        if (m_options.thumbnailLinks) {
            // The link's content, up to its end tag (or the end of the page).
            while (true) {
                Token t;
                if (m_collectLinkText) {
                    t = c.next();
                } else if (c.skipPast('<')) {
                    t.kind = Token::Other;
                    t.start = c.pos - 1;
                    t.length = 1;
                }
                if (t.isEnd())
                    break;
                if (t.kind == Token::Word) {
                    linkText += ' ';
                    for (const char ch : c.view(t))
                        linkText += (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch;
                    continue;
                }
                if (!c.is(t, '<'))
                    continue;
                const Token tag = c.next();
                if (c.isWord(tag, "img")) {
                    hasTarget = true;
                    // A later picture replaces an earlier one, but an IMG that
                    // offers none (a lone placeholder, no src) does not undo it.
                    const ImgTag img = readImgTag();
                    QString src = thumbnailReference(img);
                    if (!src.isEmpty()) {
                        target = img;
                        targetSrc = std::move(src);
                    }
                } else if (c.is(tag, '/')) {
                    if (c.isWord(c.next(), "a")) {
                        c.next();
                        break;
                    }
                }
            }
        }

        QString address = referenceOf(href);
        if (m_collectLinkText && !linkText.isEmpty()) {
            bool included = false;
            for (const QByteArray &w : m_include) {
                if (linkText.contains(w)) {
                    included = true;
                    break;
                }
            }
            bool excluded = false;
            for (const QByteArray &w : m_exclude) {
                if (linkText.contains(w)) {
                    excluded = true;
                    break;
                }
            }
            if (!included || excluded)
                address.clear();
        }
        if (address.isEmpty())
            return;

        const int level = m_options.level;
        const int addressKind = addressClass(address);
        if (addressKind == ClassPage) {
            if (m_options.thumbnailLinks && hasTarget) {
                if (targetSrc.isEmpty() || level >= m_options.maxLevel || targetSrc.size() <= 6)
                    return;
                addThumbnail(targetSrc, target, address, addressKind);
            } else {
                if (level >= m_options.maxLevel || address.size() <= 5)
                    return;
                add(address, addressKind, 0, 0);
            }
        } else if (isPictureClass(addressKind)) {
            if (m_options.thumbnailLinks) {
                if (!hasTarget)
                    return;
                if (targetSrc.isEmpty() || level > m_options.maxLevel || targetSrc.size() <= 5)
                    return;
                addThumbnail(targetSrc, target, address, addressKind);
            } else {
                add(address, addressKind, 0, 0);
            }
        }
    }

    ImgTag readImgTag()
    {
        ImgTag tag;
        QByteArrayView name;
        QByteArrayView value;
        // A tag without its ">" ends where the next one begins.
        while (m_c.nextAttribute(name, value, true)) {
            switch (name.size()) {
            case 3:
                if (nameIs(name, "src"))
                    tag.src = value;
                break;
            case 5:
                if (nameIs(name, "width"))
                    tag.width = value;
                break;
            case 6:
                if (nameIs(name, "height"))
                    tag.height = value;
                else if (nameIs(name, "srcset"))
                    tag.srcset = value;
                break;
            case 8:
                if (nameIs(name, "data-src"))
                    tag.lazySrc[0] = value;
                break;
            case 11:
                if (nameIs(name, "data-srcset"))
                    tag.lazySrcset[0] = value;
                break;
            case 13:
                if (nameIs(name, "data-original"))
                    tag.lazySrc[1] = value;
                else if (nameIs(name, "data-lazy-src"))
                    tag.lazySrc[2] = value;
                break;
            case 16:
                if (nameIs(name, "data-lazy-srcset"))
                    tag.lazySrcset[1] = value;
                break;
            default:
                break;
            }
            if (m_readData)
                tag.style.offer(name, value);
        }
        return tag;
    }

    // Offers the candidate of a srcset value that the choice would keep. Only
    // that one can win against the others, so only its reference is built.
    static void offerSourceSet(QByteArrayView value, CandidateChoice &choice)
    {
        if (isBlank(value))
            return;
        const QString decoded = decodeReferences(textOfBytes(value));
        const QList<SrcsetCandidate> candidates = parseSrcset(decoded);
        const SrcsetCandidate *best = nullptr;
        for (const SrcsetCandidate &candidate : candidates) {
            if (namesNothing(candidate.url))
                continue;
            if (!best ||
                CandidateChoice::beats(choice.goal(), candidate.kind, candidate.size, best->kind, best->size))
                best = &candidate;
        }
        if (best)
            choice.offer(finishReference(cleanAddress(best->url)), best->kind, best->size);
    }

    // The thumbnail an IMG shows: its src (or the stand-in of a lazy picture);
    // when it has none, the smallest picture of its srcset.
    static QString thumbnailReference(const ImgTag &tag)
    {
        const QByteArrayView source = tag.source();
        if (!isBlank(source)) {
            return referenceOf(source);
        }
        CandidateChoice smallest(CandidateChoice::Smallest);
        offerSourceSet(tag.sourceSet(), smallest);
        return smallest.url();
    }

    // The largest picture an IMG (and the SOURCEs of its PICTURE) offers: the
    // widest w, else the highest x, else src, which counts as 1x.
    QString largestReference(const ImgTag &tag)
    {
        const QByteArrayView source = tag.source();
        const QByteArrayView sourceSet = tag.sourceSet();
        if (isBlank(sourceSet) && m_sources.isEmpty())
            return referenceOf(source);
        CandidateChoice largest = m_sources;
        offerSourceSet(sourceSet, largest);
        if (!isBlank(source))
            largest.offer(referenceOf(source), SrcsetCandidate::Density, 1);
        return largest.url();
    }

    void readPicture()
    {
        const ImgTag tag = readImgTag();
        takeElementStyle(tag.style);
        const QString reference = m_options.thumbnailLinks ? thumbnailReference(tag) : largestReference(tag);
        // The sources belong to this IMG only.
        m_sources.clear();
        if (reference.isEmpty())
            return;
        const int width = declaredSize(tag.width);
        const int height = declaredSize(tag.height);
        if (width < m_options.minWidth || height < m_options.minHeight) {
            refuseBySize(reference);
            return;
        }

        const urlinfo info = recordOf(reference, pictureClassOf(reference), width, height);
        if (info.address.isEmpty())
            return;
        // A lazy picture usually has a twin in <noscript> for browsers without
        // scripts, just before or after it; one of them is enough.
        if (m_inNoscript != m_lastPictureInNoscript && info.address == m_lastPicture)
            return;
        if (append(info)) {
            m_lastPicture = info.address;
            m_lastPictureInNoscript = m_inNoscript;
        }
    }

    // A SOURCE of a PICTURE: its candidates compete with the IMG's.
    void readSource()
    {
        QByteArrayView srcset;
        QByteArrayView lazySrcset[2];
        QByteArrayView type;
        QByteArrayView name;
        QByteArrayView value;
        while (m_c.nextAttribute(name, value, true)) {
            if (nameIs(name, "srcset"))
                srcset = value;
            else if (nameIs(name, "data-srcset"))
                lazySrcset[0] = value;
            else if (nameIs(name, "data-lazy-srcset"))
                lazySrcset[1] = value;
            else if (nameIs(name, "type"))
                type = value;
        }
        if (!isTakenPictureType(type))
            return;
        const QByteArrayView lazy = ImgTag::firstOf(lazySrcset);
        offerSourceSet(lazy.isEmpty() ? srcset : lazy, m_sources);
    }

    // <meta property="og:image" content=...>: the picture that stands for the
    // page where it is shared. Many pages write name= for property=.
    void readMeta()
    {
        QByteArrayView content;
        bool pagePicture = false;
        QByteArrayView name;
        QByteArrayView value;
        while (m_c.nextAttribute(name, value, false)) {
            if (nameIs(name, "content"))
                content = value;
            else if ((nameIs(name, "property") || nameIs(name, "name")) &&
                     nameIs(value.trimmed(), "og:image"))
                pagePicture = true;
        }
        if (pagePicture)
            addPagePicture(content);
    }

    // <link rel="image_src" href=...>: the older way of naming that picture.
    void readPageLink()
    {
        QByteArrayView href;
        bool pagePicture = false;
        QByteArrayView name;
        QByteArrayView value;
        while (m_c.nextAttribute(name, value, false)) {
            if (nameIs(name, "href"))
                href = value;
            else if (nameIs(name, "rel") && listHolds(value, "image_src"))
                pagePicture = true;
        }
        if (pagePicture)
            addPagePicture(href);
    }

    // A page picture declares no size, so, like an IMG without WIDTH and
    // HEIGHT, it passes only when no minimum is set.
    void addPagePicture(QByteArrayView value)
    {
        const QString reference = referenceOf(value);
        if (reference.isEmpty())
            return;
        if (m_options.minWidth > 0 || m_options.minHeight > 0) {
            refuseBySize(reference);
            return;
        }
        add(reference, pictureClassOf(reference), 0, 0);
    }

    void readFrame()
    {
        QByteArrayView src;
        QByteArrayView name;
        QByteArrayView value;
        while (m_c.nextAttribute(name, value, false)) {
            if (nameIs(name, "src"))
                src = value;
        }
        const QString address = referenceOf(src);
        if (address.isEmpty() || m_options.level >= m_options.maxLevel)
            return;
        // A frame holds a page, whatever its address looks like.
        add(address, ClassPage, 0, 0);
    }

    void skipScript() { skipRawText("script"); }

    // Moves past the end tag of a raw text element (SCRIPT, STYLE), whose
    // content is no markup, and returns where that end tag begins (the end of
    // the page when it has none).
    template <qsizetype N> qsizetype skipRawText(const char (&lower)[N])
    {
        Cursor &c = m_c;
        while (c.skipPast('<')) {
            const qsizetype tagStart = c.pos - 1;
            if (!c.is(c.next(), '/'))
                continue;
            if (c.isWord(c.next(), lower))
                return tagStart;
        }
        return c.size;
    }

    // An inline script, or data for one: read for the pictures it names, within
    // the page's budget. A script with src= runs what it fetches, not its
    // text; one without its end tag belongs to a page cut short, and the rest of
    // that page is not read.
    void readScript()
    {
        QByteArrayView type;
        bool external = false;
        QByteArrayView name;
        QByteArrayView value;
        while (m_c.nextAttribute(name, value, false)) {
            if (nameIs(name, "type"))
                type = value;
            else if (nameIs(name, "src") && !isBlank(value))
                external = true;
        }
        const qsizetype start = m_c.pos;
        const qsizetype end = skipRawText("script");
        if (external || end >= m_c.size || start >= end || m_scriptLeft <= 0 || isFull() ||
            !isReadScriptType(type))
            return;
        m_scriptLeft -=
            readScriptPictures(QByteArrayView(m_c.data + start, end - start), m_scriptLeft, m_takeData);
    }

    // A <style> block: its attributes (media, nonce) change nothing we take.
    void readStyleBlock()
    {
        QByteArrayView name;
        QByteArrayView value;
        while (m_c.nextAttribute(name, value, false))
            continue;
        const qsizetype start = m_c.pos;
        const qsizetype end = skipRawText("style");
        if (start < end && !isFull())
            readStylePictures(QByteArrayView(m_c.data + start, end - start), m_takeData);
    }

    // Any other tag, for the background pictures its attributes name. It is
    // read only up to the next "<", where the scan would go on anyway, so a
    // quote left open in it cannot carry the reading further.
    void readOtherTag()
    {
        Cursor &c = m_c;
        const void *hit = c.pos < c.size ? std::memchr(c.data + c.pos, '<', size_t(c.size - c.pos)) : nullptr;
        const qsizetype end = hit ? static_cast<const char *>(hit) - c.data : c.size;
        Cursor tag(QByteArrayView(c.data, end));
        tag.pos = c.pos;
        ElementStyle style;
        QByteArrayView name;
        QByteArrayView value;
        while (tag.nextAttribute(name, value, true))
            style.offer(name, value);
        c.pos = end;
        takeElementStyle(style);
    }

    // An attribute value as CSS or an address: its character references
    // decoded, as UTF-8.
    static QByteArray attributeText(QByteArrayView value)
    {
        if (!value.contains('&'))
            return value.toByteArray();
        return decodeReferences(textOfBytes(value)).toUtf8();
    }

    void takeElementStyle(const ElementStyle &style)
    {
        if (!m_readData)
            return;
        if (!isBlank(style.style) && !isFull())
            readStylePictures(attributeText(style.style), m_takeData);
        for (const QByteArrayView lazy : style.lazy) {
            if (!isBlank(lazy) && !isFull())
                readLazyBackground(attributeText(lazy), m_takeData);
        }
    }

    // A picture a style or script data named. It declares no size, so like an
    // IMG without WIDTH and HEIGHT it passes only when no minimum is set. A
    // picture named again on the page (data repeats itself) is not taken again.
    bool takeDataPicture(const QString &found, int addressKind)
    {
        const QString reference = finishReference(found);
        if (reference.isEmpty() || isFull())
            return !isFull();
        if (m_dataPictures.isEmpty())
            m_dataPictures.reserve(256);
        const qsizetype before = m_dataPictures.size();
        m_dataPictures.insert(reference);
        if (m_dataPictures.size() == before)
            return true;
        if (m_options.minWidth > 0 || m_options.minHeight > 0)
            refuseBySize(reference);
        else
            add(reference, addressKind, 0, 0);
        return !isFull();
    }

    // No more finds can be kept: the list they go to is full.
    bool isFull() const
    {
        if (m_options.maxFound <= 0)
            return false;
        const bool refusing = m_options.minWidth > 0 || m_options.minHeight > 0;
        return (refusing ? m_result.refusedBySize.size() : m_result.found.size()) >= m_options.maxFound;
    }

    // The record of `reference` found on this page; its address is empty when
    // the reference resolves to none.
    urlinfo recordOf(const QString &reference, int addressKind, int width, int height) const
    {
        urlinfo info;
        info.address = resolveAddress(m_pageAddress, reference);
        info.referrer = m_pageAddress;
        info.addressClass = addressKind;
        info.width = width;
        info.height = height;
        return info;
    }

    void add(const QString &address, int addressKind, int width, int height)
    {
        const urlinfo info = recordOf(address, addressKind, width, height);
        if (!info.address.isEmpty())
            append(info);
    }

    // The small picture is the address; the link around it is kept, as written,
    // as the link target that the big-picture pass follows later.
    void addThumbnail(const QString &src, const ImgTag &tag, const QString &linkAddress, int linkKind)
    {
        urlinfo info = recordOf(src, pictureClassOf(src), declaredSize(tag.width), declaredSize(tag.height));
        if (info.address.isEmpty())
            return;
        info.hasLinkTarget = true;
        info.linkAddress = protectLinkTarget(linkAddress);
        info.linkClass = linkKind;
        append(info);
    }

    void refuseBySize(const QString &reference)
    {
        if (m_options.maxFound > 0 && m_result.refusedBySize.size() >= m_options.maxFound)
            return;
        const QString address = resolveAddress(m_pageAddress, reference);
        if (!address.isEmpty())
            m_result.refusedBySize << address;
    }

    bool append(const urlinfo &info)
    {
        if (m_options.maxFound > 0 && m_result.found.size() >= m_options.maxFound)
            return false;
        // An address of nothing but (Unicode) blanks has no text at all.
        QString text = info.toText();
        if (text.isEmpty())
            return false;
        m_result.found << text;
        return true;
    }

    Cursor m_c;
    const QString &m_pageAddress;
    const ScanOptions &m_options;
    ScanResult &m_result;
    bool m_collectLinkText = false;
    QList<QByteArray> m_include;
    QList<QByteArray> m_exclude;
    // Inside <picture>: the best candidate of its SOURCEs so far.
    bool m_inPicture = false;
    CandidateChoice m_sources{CandidateChoice::Largest};
    // The last picture an IMG gave, for its <noscript> twin.
    bool m_inNoscript = false;
    QString m_lastPicture;
    bool m_lastPictureInNoscript = false;
    // Styles and script data, read in any-picture runs.
    bool m_readData = false;
    PictureSink m_takeData;
    qsizetype m_scriptLeft = scriptBudgetPerPage;
    QSet<QString> m_dataPictures; // references they gave, each taken once
};

} // namespace

void PageScanner::scanPage(QByteArrayView text, const QString &pageAddress, const ScanOptions &options,
                           ScanResult &result)
{
    result.found.clear();
    result.refusedBySize.clear();
    PageScan scan(text, pageAddress, options, result);
    scan.run();
}

PageScanner::Range PageScanner::findSubstringRange(QByteArrayView page, const QString &substringsText,
                                                   const ScanOptions &options, ScanResult &titleResult)
{
    m_phraseWords.clear();
    for (const QString &w : keywordWords(substringsText))
        m_phraseWords << w.toLatin1();
    if (m_phraseWords.isEmpty())
        return {};

    Cursor c(page);
    qsizetype matched = 0;
    qsizetype start = 0;
    while (true) {
        const Token t = c.next();
        if (t.isEnd())
            return {};
        if (c.is(t, '<')) {
            const Token tag = c.next();
            if (c.isWord(tag, "title"))
                PageScan::readTitle(c, options, titleResult);
            else if (!tag.isEnd() && !c.is(tag, '>'))
                c.skipPast('>');
            continue;
        }
        if (t.kind != Token::Word)
            continue;
        if (c.view(t) != m_phraseWords[matched]) {
            // The word that broke a match is not tried as a first word again.
            matched = 0;
            continue;
        }
        if (matched == 0)
            start = t.start;
        if (++matched == m_phraseWords.size())
            break;
    }

    Range range;
    range.start = start + 1;
    range.end = c.pos + 1;
    // The range begins with the link the phrase belongs to.
    for (qsizetype i = start - 1; i >= 0; --i) {
        if (c.data[i] == '<' && i + 1 < c.size && (c.data[i + 1] | 0x20) == 'a') {
            range.start = i + 1;
            break;
        }
    }
    return range;
}
