/*
 * Turns a search's record into its line-per-field text and back, and copies the record's
 * search-related fields to and from the settings. toText writes the fields in a fixed order.
 * fromText reads them in the same order through a LineReader that returns empty lines once the
 * text has ended, so an older, shorter record reads zeros and empty strings for its trailing
 * fields. takeSettings and giveSettings copy the shared SearchSettings part whole, then the fields
 * Settings keeps under other names.
 */
#include "store/searchinformation.h"

#include "settings/settings.h"
#include "settings/textrules.h"

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Reads line after line; past the end every line is empty.
class LineReader
{
public:
    explicit LineReader(const QString &text) : m_text(text) {}
    // Returns the text up to the next line feed and steps past it; a last line without a line feed
    // comes back whole. For "a\nb\n" it gives "a", "b", then an empty line with pastEnd set.
    QString next()
    {
        if (m_pos >= m_text.size()) {
            m_pastEnd = true;
            return {};
        }
        qsizetype lf = m_text.indexOf(u'\n', m_pos);
        if (lf < 0)
            lf = m_text.size();
        QString line = m_text.mid(m_pos, lf - m_pos);
        m_pos = lf + 1;
        return line;
    }

    // A line was asked for after the text had ended.
    bool pastEnd() const { return m_pastEnd; }

private:
    // A reference: the reader must not outlive the string it reads, which fromText's `text` does.
    const QString &m_text;
    bool m_pastEnd = false;
    qsizetype m_pos = 0;
};

} // namespace

QString SearchInformation::toText() const
{
    QStringList lines;
    // The count tells fromText how many of the following lines are substrings.
    lines << startAddress << subdirectory << QString::number(substrings.size());
    lines += substrings;
    // The "-" marks the two lines the older layout lacks; fromText takes a line without it as the
    // next field instead.
    lines << u'-' + urlIncludeText << QString::number(wholePageScan) << QString::number(pagesPending)
          << QString::number(picturesPending) << QString::number(picturesSaved)
          << QString::number(picturesFailed) << QString::number(elapsedSeconds) << QString::number(searchMode)
          << flag(thumbnailLink) << name << rootDirectory << flag(save_mode == 1)
          << u'-' + QString::number(extendedlevel) << QString::number(max_level) << QString::number(size)
          << QString::number(width) << QString::number(height) << QString::number(url_number)
          << QString::number(timeout) << flag(gif) << flag(jpg);
    const QChar bar = u'|';
    const QString connection = packedLoginProxy() + flag(urllink) + bar + flag(selecttext) + bar;
    lines << complementForStorage(connection) << includestext << notincludestext;
    lines << QString::number(size1) << QString::number(thread_num) << agent;
    lines << cookieFile << flag(replacing);
    lines << QString::number(renderpages);
    // The final line feed ends the last field too, as it ends every other one.
    return lines.join(u'\n') + u'\n';
}

SearchInformation SearchInformation::fromText(const QString &text, int currentExtendedLevel)
{
    SearchInformation info;
    LineReader in(text);
    info.startAddress = in.next();
    info.subdirectory = in.next();
    const int count = readInteger(in.next());
    for (int i = 0; i < count; ++i)
        info.substrings << in.next();
    QString line = in.next();
    // Without the "-" line this is the older layout, and the line already read is wholePageScan.
    if (line.startsWith(u'-')) {
        info.urlIncludeText = line.mid(1);
        line = in.next();
    }
    info.wholePageScan = readInteger(line);
    info.pagesPending = readInteger(in.next());
    info.picturesPending = readInteger(in.next());
    info.picturesSaved = readInteger(in.next());
    info.picturesFailed = readInteger(in.next());
    info.elapsedSeconds = readInteger(in.next());
    info.searchMode = readInteger(in.next());
    // Any value but "0" reads as on, including an empty line past the end, whereas gif and jpg are
    // on only for "1".
    info.thumbnailLink = in.next() != u"0";
    info.name = in.next().trimmed();
    info.rootDirectory = in.next();
    info.save_mode = in.next() == u"0" ? 0 : 1;
    line = in.next();
    info.extendedlevel = currentExtendedLevel;
    if (line.startsWith(u'-')) {
        info.extendedlevel = readInteger(QStringView(line).mid(1));
        line = in.next();
    }
    info.max_level = readInteger(line);
    info.size = readInteger(in.next());
    info.width = readInteger(in.next());
    info.height = readInteger(in.next());
    info.url_number = readInteger(in.next());
    info.timeout = readInteger(in.next());
    info.gif = in.next() == u"1";
    info.jpg = in.next() == u"1";
    const QString connection = plainFromStorage(in.next());
    // Checked right after the connection line: pastEnd is set only when a line was asked for after
    // the end, so a record that stops before this line is marked unreadable, while the later lines
    // may be missing.
    info.readable = !text.isEmpty() && !in.pastEnd();
    substrinfo f = readField(connection, info.unpackLoginProxy(connection));
    info.urllink = f.text != u"0";
    f = readField(connection, f.next);
    info.selecttext = f.text != u"0";
    info.includestext = in.next();
    info.notincludestext = in.next();
    info.size1 = readInteger(in.next());
    info.thread_num = readInteger(in.next());
    info.agent = in.next();
    info.cookieFile = in.next();
    info.replacing = in.next() == u"1";
    // A search older than the line ran without rendering, and continues so.
    const int render = readInteger(in.next());
    // A missing line reads 0, and any value outside RenderOff to RenderAlways falls back to
    // RenderOff.
    info.renderpages = render >= RenderOff && render <= RenderAlways ? render : RenderOff;
    return info;
}

void SearchInformation::takeSettings(const Settings &s)
{
    // Assigning through the base copies only the shared fields, leaving this record's other fields
    // as they were.
    static_cast<SearchSettings &>(*this) = s;
    substrings = s.substrListbox;
    urlIncludeText = s.urlIncludeText;
    rootDirectory = s.picturesRoot;
    cookieFile = s.cookiefile;
}

void SearchInformation::giveSettings(Settings &s) const
{
    // The current values are kept so that the checks below can restore them where the record holds
    // nothing usable, e.g. a thread_num of 0.
    const SearchSettings before = s;
    static_cast<SearchSettings &>(s) = *this;
    // Records older than these three lines leave the current values.
    if (size1 <= 0)
        s.size1 = before.size1;
    if (thread_num < 2 || thread_num > 8)
        s.thread_num = before.thread_num;
    if (agent.isEmpty())
        s.agent = before.agent;
    s.setSubstrings(substrings);
    s.urlIncludeText = urlIncludeText;
    // A search started without a cookies file leaves the current one alone.
    if (!cookieFile.isEmpty())
        s.cookiefile = cookieFile;
}
