#include "html/picturecandidates.h"

#include <QVarLengthArray>

namespace {

bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\f' || u == '\r';
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// One or more ASCII digits and nothing else; a sign or blank makes it no number.
bool readWholeNumber(QStringView text, double &value)
{
    if (text.isEmpty())
        return false;
    double n = 0;
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
        n = n * 10 + (c.unicode() - '0');
    }
    value = n;
    return true;
}

// A decimal number in the strict form HTML allows: an optional "-", digits with
// an optional fraction (or a fraction alone), an optional exponent. Forms a
// lenient reader would take ("+1", "1.", "0x10", "inf") are no number here.
bool readDecimal(QStringView text, double &value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && text[i] == u'-')
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        qsizetype fraction = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++fraction;
        }
        if (fraction == 0)
            return false;
        digits += fraction;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++exponent;
        }
        if (exponent == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok; // false beyond the range of a double
}

// The descriptors of one candidate; false when the candidate must be left out.
bool readDescriptors(QStringView url, const QVarLengthArray<QStringView, 4> &descriptors,
                     SrcsetCandidate &candidate)
{
    bool hasWidth = false;
    bool hasDensity = false;
    bool hasHeight = false;
    double width = 0;
    double density = 1;
    for (const QStringView d : descriptors) {
        const QStringView number = d.chopped(1);
        double value = 0;
        switch (d.back().unicode()) {
        case 'w':
            if (hasWidth || hasDensity || !readWholeNumber(number, value) || value == 0)
                return false;
            hasWidth = true;
            width = value;
            break;
        case 'x':
            if (hasWidth || hasDensity || hasHeight || !readDecimal(number, value) || value < 0)
                return false;
            hasDensity = true;
            density = value;
            break;
        case 'h':
            // Reserved by the standard for later; allowed only beside a width.
            if (hasHeight || hasDensity || !readWholeNumber(number, value) || value == 0)
                return false;
            hasHeight = true;
            break;
        default:
            return false;
        }
    }
    if (hasHeight && !hasWidth)
        return false;
    candidate.url = url;
    candidate.kind = hasWidth ? SrcsetCandidate::Width : SrcsetCandidate::Density;
    candidate.size = hasWidth ? width : density;
    return true;
}

} // namespace

QList<SrcsetCandidate> parseSrcset(QStringView value)
{
    QList<SrcsetCandidate> candidates;
    // Most srcsets list a handful of sizes: one allocation for them.
    candidates.reserve(8);
    const qsizetype n = value.size();
    qsizetype pos = 0;
    while (true) {
        while (pos < n && (isSpace(value[pos]) || value[pos] == u','))
            ++pos;
        if (pos >= n)
            return candidates;
        const qsizetype urlStart = pos;
        while (pos < n && !isSpace(value[pos]))
            ++pos;
        qsizetype urlEnd = pos;

        QVarLengthArray<QStringView, 4> descriptors;
        if (value[urlEnd - 1] == u',') {
            // "a.jpg,b.jpg" is one address; commas only at its end separate, and
            // then it has no descriptors.
            while (value[urlEnd - 1] == u',')
                --urlEnd;
        } else {
            while (pos < n && isSpace(value[pos]))
                ++pos;
            enum { InDescriptor, InParentheses, AfterDescriptor } state = InDescriptor;
            qsizetype start = pos; // of the current descriptor
            while (true) {
                if (pos >= n) {
                    if (state != AfterDescriptor && pos > start)
                        descriptors.append(value.sliced(start, pos - start));
                    break;
                }
                const QChar c = value[pos];
                if (state == InDescriptor) {
                    if (isSpace(c)) {
                        if (pos > start)
                            descriptors.append(value.sliced(start, pos - start));
                        state = AfterDescriptor;
                    } else if (c == u',') {
                        if (pos > start)
                            descriptors.append(value.sliced(start, pos - start));
                        ++pos;
                        break;
                    } else if (c == u'(') {
                        state = InParentheses;
                    }
                } else if (state == InParentheses) {
                    if (c == u')')
                        state = InDescriptor;
                } else if (!isSpace(c)) {
                    // The next descriptor begins with this character.
                    state = InDescriptor;
                    start = pos;
                    continue;
                }
                ++pos;
            }
        }

        SrcsetCandidate candidate;
        if (readDescriptors(value.sliced(urlStart, urlEnd - urlStart), descriptors, candidate))
            candidates.append(candidate);
    }
}

bool CandidateChoice::beats(Goal goal, SrcsetCandidate::Kind kind, double size,
                            SrcsetCandidate::Kind thanKind, double thanSize)
{
    if (kind != thanKind)
        return kind == SrcsetCandidate::Width;
    return goal == Largest ? size > thanSize : size < thanSize;
}

void CandidateChoice::offer(const QString &url, SrcsetCandidate::Kind kind, double size)
{
    if (url.isEmpty() || (!m_url.isEmpty() && !beats(m_goal, kind, size, m_kind, m_size)))
        return;
    m_url = url;
    m_kind = kind;
    m_size = size;
}
