#include "html/pagescanner.h"

#include "html/addressrules.h"
#include "html/attributevalues.h"
#include "html/headtags.h"
#include "html/pagecursor.h"
#include "html/pagedata.h"
#include "html/picturecandidates.h"
#include "html/picturetags.h"
#include "html/scanfinds.h"
#include "html/scriptpictures.h"
#include "html/stylepictures.h"
#include "html/tagattributes.h"
#include "html/urlinfo.h"
#include "settings/textrules.h"

#include <cstring>

using namespace pagecursor;
using namespace attributevalues;
using picturetags::ImgTag;

namespace {

// One scan over one page.
class PageScan
{
public:
    PageScan(QByteArrayView text, const QString &pageAddress, const ScanOptions &options, ScanResult &result)
        : m_c(text), m_options(options), m_result(result), m_finds(pageAddress, options, result),
          m_readData(!options.thumbnailLinks)
    {
        if (m_readData)
            m_takeData = [this](const QString &reference, int addressKind) {
                return m_finds.takeDataPicture(reference, addressKind);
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
                    addPagePicture(headtags::readMeta(c));
                else if (anyPicture && c.isWord(name, "link"))
                    addPagePicture(headtags::readLink(c));
                else
                    read = false;
                break;
            case 5:
                if (c.isWord(name, "frame"))
                    readFrame();
                else if (c.isWord(name, "title"))
                    headtags::readTitle(c, m_options.namingPending, m_result.searchName);
                else if (anyPicture && c.isWord(name, "style"))
                    readStyleBlock();
                else
                    read = false;
                break;
            case 6:
                if (c.isWord(name, "script"))
                    anyPicture ? readScript() : skipScript();
                else if (anyPicture && m_inPicture && c.isWord(name, "source"))
                    picturetags::readSource(c, m_sources);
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

private:
    // What a link holds in a thumbnails run: the picture it shows and, when
    // the link-text rule applies, the words of its text.
    struct LinkContent
    {
        ImgTag target;
        QString targetSrc;      // the thumbnail of `target`
        bool hasTarget = false; // an IMG was inside, whether it offered a picture or not
        QByteArray text;        // each word upper-cased after a blank
    };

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
        QByteArrayView href;
        QByteArrayView name;
        QByteArrayView value;
        ElementStyle style;
        while (m_c.nextAttribute(name, value, false)) {
            if (nameIs(name, "href"))
                href = value;
            else if (m_readData)
                style.offer(name, value);
        }
        takeElementStyle(style);

        LinkContent content;
        if (m_options.thumbnailLinks)
            readLinkContent(content);
        QString address = referenceOf(href);
        if (m_collectLinkText && !content.text.isEmpty() && !admitsLinkText(content.text))
            address.clear();
        if (!address.isEmpty())
            addLink(address, content);
    }

    // The link's content, up to its end tag (or the end of the page).
    void readLinkContent(LinkContent &content)
    {
        Cursor &c = m_c;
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
                content.text += ' ';
                for (const char ch : c.view(t))
                    content.text += (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch;
                continue;
            }
            if (!c.is(t, '<'))
                continue;
            const Token tag = c.next();
            if (c.isWord(tag, "img")) {
                content.hasTarget = true;
                // A later picture replaces an earlier one, but an IMG that
                // offers none (a lone placeholder, no src) does not undo it.
                const ImgTag img = picturetags::readImg(c, m_readData);
                QString src = picturetags::thumbnailReference(img);
                if (!src.isEmpty()) {
                    content.target = img;
                    content.targetSrc = std::move(src);
                }
            } else if (c.is(tag, '/')) {
                if (c.isWord(c.next(), "a")) {
                    c.next();
                    break;
                }
            }
        }
    }

    // The link-text rule: the text holds an include word and no exclude word.
    bool admitsLinkText(const QByteArray &text) const
    {
        bool included = false;
        for (const QByteArray &w : m_include) {
            if (text.contains(w)) {
                included = true;
                break;
            }
        }
        bool excluded = false;
        for (const QByteArray &w : m_exclude) {
            if (text.contains(w)) {
                excluded = true;
                break;
            }
        }
        return included && !excluded;
    }

    // A link to a page is followed below the depth limit; a link to a picture
    // is taken. In a thumbnails run it is the picture inside the link that is
    // taken, with the link as its target.
    void addLink(const QString &address, const LinkContent &content)
    {
        const int level = m_options.level;
        const int addressKind = addressClass(address);
        const QString &targetSrc = content.targetSrc;
        if (addressKind == ClassPage) {
            if (m_options.thumbnailLinks && content.hasTarget) {
                if (targetSrc.isEmpty() || level >= m_options.maxLevel || targetSrc.size() <= 6)
                    return;
                addThumbnail(content, address, addressKind);
            } else {
                if (level >= m_options.maxLevel || address.size() <= 5)
                    return;
                m_finds.add(address, addressKind, 0, 0);
            }
        } else if (isPictureClass(addressKind)) {
            if (m_options.thumbnailLinks) {
                if (!content.hasTarget)
                    return;
                if (targetSrc.isEmpty() || level > m_options.maxLevel || targetSrc.size() <= 5)
                    return;
                addThumbnail(content, address, addressKind);
            } else {
                m_finds.add(address, addressKind, 0, 0);
            }
        }
    }

    void addThumbnail(const LinkContent &content, const QString &linkAddress, int linkKind)
    {
        m_finds.addThumbnail(content.targetSrc, declaredSize(content.target.width),
                             declaredSize(content.target.height), linkAddress, linkKind);
    }

    void readPicture()
    {
        const ImgTag tag = picturetags::readImg(m_c, m_readData);
        takeElementStyle(tag.style);
        const QString reference = m_options.thumbnailLinks ? picturetags::thumbnailReference(tag)
                                                           : picturetags::largestReference(tag, m_sources);
        // The sources belong to this IMG only.
        m_sources.clear();
        if (reference.isEmpty())
            return;
        const int width = declaredSize(tag.width);
        const int height = declaredSize(tag.height);
        if (width < m_options.minWidth || height < m_options.minHeight) {
            m_finds.refuseBySize(reference);
            return;
        }

        const urlinfo info = m_finds.recordOf(reference, pictureClassOf(reference), width, height);
        if (info.address.isEmpty())
            return;
        // A lazy picture usually has a twin in <noscript> for browsers without
        // scripts, just before or after it; one of them is enough.
        if (m_inNoscript != m_lastPictureInNoscript && info.address == m_lastPicture)
            return;
        if (m_finds.append(info)) {
            m_lastPicture = info.address;
            m_lastPictureInNoscript = m_inNoscript;
        }
    }

    // The picture a META or LINK names for the whole page. It declares no
    // size, so, like an IMG without WIDTH and HEIGHT, it passes only when no
    // minimum is set.
    void addPagePicture(QByteArrayView value)
    {
        const QString reference = referenceOf(value);
        if (reference.isEmpty())
            return;
        if (m_finds.refusesUnsized()) {
            m_finds.refuseBySize(reference);
            return;
        }
        m_finds.add(reference, pictureClassOf(reference), 0, 0);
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
        m_finds.add(address, ClassPage, 0, 0);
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
        if (external || end >= m_c.size || start >= end || m_scriptLeft <= 0 || m_finds.isFull() ||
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
        if (start < end && !m_finds.isFull())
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
        if (!isBlank(style.style) && !m_finds.isFull())
            readStylePictures(attributeText(style.style), m_takeData);
        for (const QByteArrayView lazy : style.lazy) {
            if (!isBlank(lazy) && !m_finds.isFull())
                readLazyBackground(attributeText(lazy), m_takeData);
        }
    }

    Cursor m_c;
    const ScanOptions &m_options;
    ScanResult &m_result;
    ScanFinds m_finds;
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
                headtags::readTitle(c, options.namingPending, titleResult.searchName);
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
