#include "crawl/picturenames.h"

#include "crawl/crawltexts.h"
#include "html/urlinfo.h"
#include "settings/textrules.h"

#include <algorithm>

namespace {

// Longest file name we write, in bytes (file systems allow 255; "(n)" may follow).
constexpr int FileNameLimit = 200;

// Endings that name a picture format: replaced when the bytes are another one.
constexpr const char16_t *PictureEndings[] = {u"jpg",  u"jpeg", u"jpe",  u"jfif", u"pjpeg", u"gif",
                                              u"png",  u"apng", u"webp", u"avif", u"bmp",   u"tif",
                                              u"tiff", u"heic", u"heif", u"jxl",  u"svg",   u"ico"};
// Endings of the programs and pages that hand pictures out: they say nothing
// of the picture, and would make a name that opens as the wrong thing.
constexpr const char16_t *ServerEndings[] = {u"php", u"asp",  u"aspx",  u"jsp", u"cgi",  u"pl", u"py",
                                             u"htm", u"html", u"shtml", u"do",  u"ashx", u"axd"};

template <size_t N> bool listHolds(const char16_t *const (&list)[N], QStringView ending)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char16_t *e) {
        return ending.compare(QStringView(e), Qt::CaseInsensitive) == 0;
    });
}

bool endingFits(QStringView ending, int type)
{
    if (type == ClassJpeg)
        return ending.compare(u"jpg", Qt::CaseInsensitive) == 0 ||
               ending.compare(u"jpeg", Qt::CaseInsensitive) == 0;
    return ending.compare(QStringView(pictureEnding(type)).sliced(1), Qt::CaseInsensitive) == 0;
}

// The address's last path segment: what follows the last "/" before any
// query or fragment.
QString lastSegment(const QString &address)
{
    qsizetype end = address.size();
    const qsizetype query = address.indexOf(u'?');
    if (query >= 0)
        end = query;
    const qsizetype fragment = address.indexOf(u'#');
    if (fragment >= 0 && fragment < end)
        end = fragment;
    const QStringView path = QStringView(address).left(end);
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

// Cuts a stem so that it and what follows it fit the limit, never inside a character.
QString shortenStem(QString stem, qsizetype followingBytes)
{
    while (!stem.isEmpty() && stem.toUtf8().size() + followingBytes > FileNameLimit) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

} // namespace

QString pictureEnding(int type)
{
    switch (type) {
    case ClassGif:
        return QStringLiteral(".gif");
    case ClassPng:
        return QStringLiteral(".png");
    case ClassWebp:
        return QStringLiteral(".webp");
    case ClassAvif:
        return QStringLiteral(".avif");
    default:
        return QStringLiteral(".jpg");
    }
}

QString pictureFileName(const QString &address, int type, int saveMode, const QDateTime &now)
{
    QString stem = lastSegment(address);
    QString ending = pictureEnding(type);
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot >= 0) {
        const QStringView given = QStringView(stem).sliced(dot + 1);
        if (endingFits(given, type)) {
            // The name's own letter case and spelling (".JPG", ".jpeg") stay.
            ending = stem.mid(dot);
            stem.truncate(dot);
        } else if (listHolds(PictureEndings, given) || listHolds(ServerEndings, given)) {
            stem.truncate(dot);
        }
    }
    if (std::all_of(stem.cbegin(), stem.cend(), [](QChar c) { return c == u'.' || c.isSpace(); }))
        stem = QStringLiteral("picture");
    stem = fileNameSafe(stem);
    // A name starting with a dot would be a hidden file, and would look like
    // the run's own temporaries.
    while (stem.startsWith(u'.'))
        stem.remove(0, 1);
    if (stem.isEmpty())
        stem = QStringLiteral("picture");
    // The stamp goes between the stem and the ending, whatever the ending's
    // length, and a long stem is cut before them, so both stay whole.
    const QString after = fileNameSafe((saveMode == 1 ? timeStamp(now) : QString()) + ending);
    return shortenStem(stem, after.toUtf8().size()) + after;
}
