// Feeds arbitrary bytes to the page scanner, the substring search, the srcset
// reader, the readers of styles and script data, and the address rules, and
// checks what must hold for any input: no crash, no sanitizer report, found
// records that read back as written, of a known class, never naming a data:
// address and never more than maxFound; ranges inside the page; srcset
// candidates that are whole addresses with sane sizes; style and script finds
// that are clean web addresses of a picture class, never a style sheet, script
// or font named as no format, read within the script budget and not after the
// reader was told to stop; and the resolution shortcut agreeing with QUrl.
#include "html/addressresolution.h"
#include "html/addressrules.h"
#include "html/pagescanner.h"
#include "html/picturecandidates.h"
#include "html/scriptpictures.h"
#include "html/stylepictures.h"
#include "html/urlinfo.h"
#include "settings/textrules.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

void checkResolution(const QString &base, const QString &reference)
{
    const QString quick = resolveAddress(base, reference);
    const QString general = resolveAddressGeneral(base, reference);
    if (quick != general)
        fail("shortcut and QUrl differ", base + QStringLiteral(" + ") + reference + QStringLiteral(" -> ") +
                                             quick + QStringLiteral(" / ") + general);
    const int addressKind = addressClass(quick);
    if (addressKind < ClassJpeg || addressKind > ClassAvif)
        fail("address class out of range", quick);
}

// What a srcset reader gives back: whole addresses (white space ends them,
// commas at their end separate them) and sizes a choice can compare; the
// largest chosen is one of them.
void checkSrcset(QStringView value)
{
    CandidateChoice largest(CandidateChoice::Largest);
    const QList<SrcsetCandidate> candidates = parseSrcset(value);
    for (const SrcsetCandidate &c : candidates) {
        if (c.url.isEmpty() || c.url.front() == u',' || c.url.back() == u',')
            fail("srcset address cut wrongly", c.url.toString());
        for (const QChar ch : c.url) {
            if (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f')
                fail("srcset address holds white space", c.url.toString());
        }
        if (!(c.size >= 0) || (c.kind == SrcsetCandidate::Width && !(c.size > 0)))
            fail("srcset size out of range", c.url.toString());
        largest.offer(c.url.toString(), c.kind, c.size);
    }
    if (candidates.isEmpty() != largest.isEmpty())
        fail("no choice among candidates", value.toString());
}

// What the readers of styles and script data hand over.
bool checkDataPicture(const QString &reference, int addressClass)
{
    if (reference.isEmpty() || reference.front().unicode() <= 0x20 || reference.back().unicode() <= 0x20)
        fail("data picture not clean", reference);
    if (!isWebReference(reference))
        fail("data picture of another scheme", reference);
    if (!isPictureClass(addressClass))
        fail("data picture of no picture class", reference);
    if (addressClass != pictureClassOf(reference))
        fail("data picture of another class than its ending", reference);
    if (addressClass == ClassPicture && namesNonPictureFile(reference))
        fail("non-picture file taken for a picture", reference);
    return true;
}

void checkDataReaders(QByteArrayView bytes, qsizetype budget)
{
    readStylePictures(bytes, checkDataPicture);
    readLazyBackground(bytes.first(qMin<qsizetype>(bytes.size(), 300)), checkDataPicture);
    const qsizetype used = readScriptPictures(bytes, budget, checkDataPicture);
    if (used < 0 || used > budget)
        fail("script budget overrun", QString::number(used) + u'/' + QString::number(budget));
    // A reader told to stop takes nothing more.
    int calls = 0;
    const PictureSink once = [&calls](const QString &, int) { return ++calls < 1; };
    readStylePictures(bytes, once);
    if (calls > 1)
        fail("style reader went on after stop", QString::number(calls));
    calls = 0;
    readScriptPictures(bytes, budget, once);
    if (calls > 1)
        fail("script reader went on after stop", QString::number(calls));
}

// A referrer that itself holds the urlinfo separators cannot read back.
bool isCleanReferrer(const QString &address)
{
    return !address.contains(u'|') && !address.contains(u'*');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    ScanOptions options;
    options.level = in.ConsumeIntegralInRange(1, 4);
    options.maxLevel = in.ConsumeIntegralInRange(1, 4);
    options.minWidth = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 200) : 0;
    options.minHeight = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 200) : 0;
    options.textLimitation = in.ConsumeBool();
    options.namingPending = in.ConsumeBool();
    options.maxFound = in.ConsumeBool() ? in.ConsumeIntegralInRange(1, 20) : 0;
    const qsizetype scriptBudget = in.ConsumeIntegralInRange<qsizetype>(0, 4096);
    const bool plainPage = in.ConsumeBool();
    const std::string pageAddressBytes = in.ConsumeRandomLengthString(200);
    const std::string keywordBytes = in.ConsumeRandomLengthString(100);
    const std::string substringBytes = in.ConsumeRandomLengthString(100);
    const std::string referenceBytes = in.ConsumeRandomLengthString(300);
    const std::string page = in.ConsumeRemainingBytesAsString();

    const QString pageAddress =
        plainPage ? QStringLiteral("http://h.example/a/b/page.htm")
                  : QString::fromUtf8(pageAddressBytes.data(), qsizetype(pageAddressBytes.size()));
    const QString keywords = QString::fromUtf8(keywordBytes.data(), qsizetype(keywordBytes.size()));
    for (const QString &w : keywordWords(keywords))
        options.includeList << w.toUpper();
    if (!options.includeList.isEmpty())
        options.excludeList << options.includeList.takeLast();

    PageScanner scanner;
    const QByteArrayView pageBytes(page.data(), qsizetype(page.size()));
    for (const bool thumbnails : {false, true}) {
        options.thumbnailLinks = thumbnails;
        ScanResult result;
        scanner.scanPage(pageBytes, pageAddress, options, result);
        if (options.maxFound > 0 &&
            (result.found.size() > options.maxFound || result.refusedBySize.size() > options.maxFound))
            fail("more found than maxFound", QString::number(result.found.size()));
        for (const QString &text : std::as_const(result.found)) {
            if (text.isEmpty())
                fail("empty record", pageAddress);
            if (!isCleanReferrer(pageAddress))
                continue;
            const urlinfo info = urlinfo::fromText(text);
            if (info.toText() != text)
                fail("record does not read back", text + QStringLiteral(" -> ") + info.toText());
            if (info.hasLinkTarget && !thumbnails)
                fail("link target outside a thumbnail run", text);
            if (info.addressClass < ClassJpeg || info.addressClass > ClassPicture)
                fail("record of an unknown class", text);
            // (A page of a data: address, which no crawl fetches, resolves into
            // one, whether or not its address has a folder.)
            if (info.address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) &&
                !addressFolder(pageAddress).startsWith(QLatin1String("data:"), Qt::CaseInsensitive) &&
                !cleanAddress(pageAddress).startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
                fail("data: address found", text);
        }
        if (result.searchName && result.searchName->size() > 200)
            fail("title too long", *result.searchName);
    }

    const QString substrings = QString::fromUtf8(substringBytes.data(), qsizetype(substringBytes.size()));
    ScanResult titleResult;
    const PageScanner::Range range = scanner.findSubstringRange(pageBytes, substrings, options, titleResult);
    const bool none = range.start == 0 && range.end == 0;
    if (!none && !(range.start >= 1 && range.start < range.end && range.end <= pageBytes.size() + 1))
        fail("range outside the page", QString::number(range.start) + u',' + QString::number(range.end));
    if (!none) {
        ScanResult part;
        scanner.scanPage(pageBytes.sliced(range.start - 1, range.end - range.start), pageAddress, options,
                         part);
    }

    // Resolution, on its own and on what the page holds between quotes and blanks.
    const QString reference = QString::fromUtf8(referenceBytes.data(), qsizetype(referenceBytes.size()));
    checkResolution(pageAddress, reference);
    checkResolution(QStringLiteral("https://www.example.com/x/y/"), reference);
    int pieces = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= pageBytes.size() && pieces < 16; ++i) {
        if (i < pageBytes.size() && pageBytes[i] != '"' && pageBytes[i] != '\'' && pageBytes[i] != ' ' &&
            pageBytes[i] != '\n' && pageBytes[i] != '>')
            continue;
        if (i > start) {
            const QString piece = QString::fromUtf8(pageBytes.sliced(start, i - start));
            checkResolution(pageAddress, piece);
            checkResolution(QStringLiteral("http://h.example/a/b/page.htm?q=1"), piece);
            ++pieces;
        }
        start = i + 1;
    }

    checkDataReaders(pageBytes, scriptBudget);

    checkSrcset(reference);
    checkSrcset(QString::fromLatin1(pageBytes.first(qMin<qsizetype>(pageBytes.size(), 2000))));

    // A urlinfo text reads back the same from its second round on.
    const QString text = QString::fromUtf8(pageBytes.first(qMin<qsizetype>(pageBytes.size(), 400)));
    const QString once = urlinfo::fromText(text).toText();
    const QString twice = urlinfo::fromText(once).toText();
    if (once != twice)
        fail("urlinfo text not stable",
             text + QStringLiteral(" -> ") + once + QStringLiteral(" -> ") + twice);
    return 0;
}
