#include "html/stylepictures.h"

#include "html/addressrules.h"
#include "html/csstokenizer.h"
#include "html/urlinfo.h"

namespace {

// What an image-set() offers; the one of the highest resolution wins, the
// first of equals.
struct SetCandidate
{
    QByteArray address;
    bool hasAddress = false;
    bool takenType = true;
    double resolution = 1; // dppx; a candidate without one is 1x
};

// Types a type() may name for a candidate we would save.
bool isTakenType(QByteArrayView type)
{
    type = type.trimmed();
    static constexpr const char *taken[] = {"image/jpeg", "image/jpg", "image/pjpeg", "image/png",
                                            "image/apng", "image/gif", "image/webp",  "image/avif"};
    for (const char *name : taken) {
        if (type.compare(QByteArrayView(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Reads the pictures of backgrounds from the tokens of a style: only where a
// background's picture stands.
class CssReader
{
public:
    CssReader(QByteArrayView css, const PictureSink &sink) : m_tokens(css), m_sink(sink) {}

    // Rules or declarations: a declaration begins after "{", ";" or "}" (or at
    // the start) with a name and ":"; only background and background-image
    // are read.
    void readDeclarations()
    {
        bool atStart = true;
        bool inBackground = false;
        while (!m_stopped) {
            const CssToken t = m_tokens.next();
            switch (t.kind) {
            case CssToken::End:
                return;
            case CssToken::Semicolon:
            case CssToken::OpenBrace:
            case CssToken::CloseBrace:
                atStart = true;
                inBackground = false;
                break;
            case CssToken::Ident:
                if (atStart) {
                    atStart = false;
                    if (m_tokens.peek().kind == CssToken::Colon) {
                        m_tokens.next();
                        inBackground =
                            m_tokens.nameIs(t, "background") || m_tokens.nameIs(t, "background-image");
                    }
                }
                break;
            default:
                atStart = false;
                if (inBackground)
                    readBackgroundToken(t);
                break;
            }
        }
    }

    // A value that stands where a background's picture does.
    void readValue()
    {
        while (!m_stopped) {
            const CssToken t = m_tokens.next();
            if (t.kind == CssToken::End)
                return;
            readBackgroundToken(t);
        }
    }

    // A plain address in a background's place.
    void offer(QByteArrayView bytes)
    {
        if (m_stopped)
            return;
        const QString reference = addressText(bytes);
        if (reference.isEmpty() || reference.front() == u'#' || !isWebReference(reference))
            return;
        const int kind = pictureClassOf(reference);
        if (kind == ClassPicture && namesNonPictureFile(reference))
            return;
        if (!m_sink(reference, kind))
            m_stopped = true;
    }

private:
    void offerToken(const CssToken &t)
    {
        if (t.escaped)
            offer(m_tokens.text(t));
        else
            offer(m_tokens.raw(t));
    }

    void readBackgroundToken(const CssToken &t)
    {
        if (t.kind == CssToken::Url) {
            offerToken(t);
        } else if (t.kind == CssToken::Function) {
            if (m_tokens.nameIs(t, "url")) {
                if (m_tokens.peek().kind == CssToken::String)
                    offerToken(m_tokens.next());
            } else if (m_tokens.nameIs(t, "image-set") || m_tokens.nameIs(t, "-webkit-image-set")) {
                readImageSet();
            }
        }
    }

    // The candidates of an image-set(), up to its ")"; the winner is offered.
    // Nested functions are counted, not followed: no recursion.
    void readImageSet()
    {
        SetCandidate best;
        SetCandidate current;
        const auto finish = [&]() {
            if (current.hasAddress && current.takenType &&
                (!best.hasAddress || current.resolution > best.resolution))
                best = current;
            current = SetCandidate();
        };
        int depth = 0;
        while (true) {
            const CssToken t = m_tokens.next();
            if (t.kind == CssToken::End)
                break;
            if (depth > 0) {
                if (t.kind == CssToken::Function || t.kind == CssToken::OpenParen)
                    ++depth;
                else if (t.kind == CssToken::CloseParen)
                    --depth;
                continue;
            }
            if (t.kind == CssToken::CloseParen)
                break;
            if (t.kind == CssToken::Semicolon || t.kind == CssToken::OpenBrace ||
                t.kind == CssToken::CloseBrace) {
                // An image-set left open ends with its declaration.
                m_tokens.pushBack(t);
                break;
            }
            switch (t.kind) {
            case CssToken::Comma:
                finish();
                break;
            case CssToken::String:
            case CssToken::Url:
                if (!current.hasAddress) {
                    current.address = m_tokens.text(t);
                    current.hasAddress = true;
                }
                break;
            case CssToken::Function:
                if (m_tokens.nameIs(t, "url") && m_tokens.peek().kind == CssToken::String) {
                    const CssToken address = m_tokens.next();
                    if (!current.hasAddress) {
                        current.address = m_tokens.text(address);
                        current.hasAddress = true;
                    }
                } else if (m_tokens.nameIs(t, "type") && m_tokens.peek().kind == CssToken::String) {
                    current.takenType = isTakenType(m_tokens.text(m_tokens.next()));
                }
                ++depth;
                break;
            case CssToken::OpenParen:
                ++depth;
                break;
            case CssToken::Dimension:
                current.resolution = resolutionOf(t);
                break;
            default:
                break;
            }
        }
        finish();
        if (best.hasAddress)
            offer(best.address);
    }

    // x and dppx as they are, dpi and dpcm converted; an unknown unit is 0,
    // so it never wins.
    double resolutionOf(const CssToken &t) const
    {
        bool ok = false;
        const double value = m_tokens.number(t).toDouble(&ok);
        if (!ok || !(value >= 0))
            return 0;
        const QByteArrayView unit = m_tokens.unit(t);
        if (unit.compare("x", Qt::CaseInsensitive) == 0 || unit.compare("dppx", Qt::CaseInsensitive) == 0)
            return value;
        if (unit.compare("dpi", Qt::CaseInsensitive) == 0)
            return value / 96;
        if (unit.compare("dpcm", Qt::CaseInsensitive) == 0)
            return value * 2.54 / 96;
        return 0;
    }

    CssTokenizer m_tokens;
    const PictureSink &m_sink;
    bool m_stopped = false;
};

} // namespace

void readStylePictures(QByteArrayView css, const PictureSink &sink)
{
    CssReader(css, sink).readDeclarations();
}

void readLazyBackground(QByteArrayView value, const PictureSink &sink)
{
    CssReader reader(value, sink);
    // A value that holds url( or image-set( is CSS; anything else is the
    // address, which may hold "(" itself.
    const QByteArray lower = value.toByteArray().toLower();
    if (lower.contains("url(") || lower.contains("image-set("))
        reader.readValue();
    else
        reader.offer(value);
}
