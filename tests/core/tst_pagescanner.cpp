/*
 * Drives PageScanner::scanPage and PageScanner::findSubstringRange with small HTML snippets and
 * checks the urlinfo records, search names and ranges they return. The record and thumbnail
 * helpers build each expected record the same way: they fill a urlinfo with pageAddress as
 * referrer and serialise it with toText, so every comparison is on the exact text the scanner puts
 * in ScanResult::found. Most data-driven tests share addScanColumns, scanRow and checkScan, which
 * scan a level-1 page under maxLevel 2, with an optional thumbnails mode and minimum width. The
 * remaining tests set ScanOptions themselves to cover text limitation, titles, the bound on found
 * records, phrase ranges and pages that would take far too long under a quadratic walk.
 */
#include "html/pagescanner.h"
#include "html/urlinfo.h"
#include "settings/settings.h"
#include "settings/textrules.h"

#include <QFile>
#include <QTest>

namespace {

const QString pageAddress = QStringLiteral("http://h/a/page.htm");

// The urlinfo text the scanner gives for a plain record found on pageAddress.
QString record(const QString &address, int addressClass, int width = 0, int height = 0)
{
    // Starts from a default urlinfo and sets only these fields, so the expected text relies on
    // every other field keeping its default, just as a plain record from the scanner does.
    urlinfo info;
    info.referrer = pageAddress;
    info.address = address;
    info.addressClass = addressClass;
    // A width or height of 0 stands for no declared size; the size rows pass the values written in
    // the tag.
    info.width = width;
    info.height = height;
    return info.toText();
}

// The thumbnail picture is always JPEG-classed here, while the link target is kept as written in
// the href after reference decoding rather than resolved against pageAddress; rows such as
// '../show.php?id=7&s=1' show this.
QString thumbnail(const QString &address, int width, int height, const QString &link, int linkClass)
{
    urlinfo info;
    info.referrer = pageAddress;
    info.address = address;
    info.addressClass = ClassJpeg;
    info.width = width;
    info.height = height;
    // hasLinkTarget marks the record as a thumbnail carrying link fields; plain records from
    // record() leave it at its default.
    info.hasLinkTarget = true;
    info.linkAddress = link;
    info.linkClass = linkClass;
    return info.toText();
}

// A fresh PageScanner and ScanResult per call means no state carries from one row to the next;
// only the found list is returned, and any search name is dropped.
QStringList scan(const QByteArray &html, const ScanOptions &options)
{
    PageScanner scanner;
    ScanResult result;
    scanner.scanPage(html, pageAddress, options, result);
    return result.found;
}

// level is the depth of the scanned page and maxLevel the deepest level of the crawl; the rows
// show that page links and frames are dropped when level equals maxLevel, while picture links and
// img tags still count.
ScanOptions at(int level, int maxLevel = 2, bool thumbnails = false)
{
    ScanOptions o;
    o.level = level;
    o.maxLevel = maxLevel;
    o.thumbnailLinks = thumbnails;
    return o;
}

// Tables of pages of today's web: what an any-picture run (or a thumbnails run)
// with a minimum width finds on a level-1 page.
void addScanColumns()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("thumbnails");
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<QStringList>("found");
}

void scanRow(const char *name, const QByteArray &html, const QStringList &found, bool thumbnails = false,
             int minWidth = 0)
{
    // The values must follow the column order of addScanColumns: html, thumbnails, minWidth,
    // found; the defaults give an any-picture run with no minimum width.
    QTest::newRow(name) << html << thumbnails << minWidth << found;
}

void checkScan()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, thumbnails);
    QFETCH(int, minWidth);
    QFETCH(QStringList, found);
    // Always level 1 under maxLevel 2, so page links and frames are still taken; minHeight keeps
    // its default of ScanOptions.
    ScanOptions o = at(1, 2, thumbnails);
    o.minWidth = minWidth;
    QCOMPARE(scan(html, o), found);
}

// The one record an any-picture run makes of a picture at `address` on the page.
QStringList picture(const QString &address, int addressClass = ClassJpeg, int width = 0, int height = 0)
{
    // Wrapped in a one-element list because checkScan compares the whole found list, so the row
    // also asserts that nothing else is found.
    return {record(address, addressClass, width, height)};
}

QString fixture(const char *name)
{
    // SNAPDREDGE_TEST_DATA has to expand to a string literal for QStringLiteral to accept it; the
    // fixture name is appended after a slash.
    return QStringLiteral(SNAPDREDGE_TEST_DATA) + u'/' + QLatin1String(name);
}

} // namespace

// Each private slot is a QtTest test function, and a slot named X_data supplies the rows that
// QFETCH reads in X.
class TestPageScanner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows cover which a, frame, iframe and area tags give records, and at which level; level is a
    // column here while maxLevel stays 2.
    void linksAndFrames_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("found");
        const QStringList none;
        // At level 2 of maxLevel 2 a picture link is still recorded, unlike the page link in the
        // next row.
        QTest::newRow("picture link at the last level")
            << QByteArray("<a href=photos/a.jpg>x</a>") << 2
            << QStringList{record("http://h/a/photos/a.jpg", ClassJpeg)};
        QTest::newRow("page link at the last level") << QByteArray("<a href=next.htm>x</a>") << 2 << none;
        // A page link whose href as written has five characters ('x.htm') is dropped, while six
        // ('xx.htm') is kept, so the boundary lies between five and six.
        QTest::newRow("page link of five characters") << QByteArray("<a href=x.htm>x</a>") << 1 << none;
        QTest::newRow("page link of six characters")
            << QByteArray("<a href=xx.htm>x</a>") << 1 << QStringList{record("http://h/a/xx.htm", ClassPage)};
        // An .exe address is neither a page nor a picture, so it gives no record at any level.
        QTest::newRow("other class never") << QByteArray("<a href=setup.exe>x</a>") << 1 << none;
        QTest::newRow("link without href") << QByteArray("<a name=top>x</a>") << 1 << none;
        // An href of only a fragment gives nothing, while a fragment after an address is cut off
        // before the address is recorded, as the next row shows.
        QTest::newRow("fragment only") << QByteArray("<a href=\"#top-of-page\">x</a>") << 1 << none;
        QTest::newRow("fragment dropped") << QByteArray("<a href=\"more.htm#top\">x</a>") << 1
                                          << QStringList{record("http://h/a/more.htm", ClassPage)};
        // Tag and attribute names match in any case, but the address keeps its own case, and
        // 'big.JPG' is still ClassJpeg.
        QTest::newRow("names in any case")
            << QByteArray("<A HREF=\"big.JPG\">x</A><ImG sRc=\"b.gif\">") << 1
            << QStringList{record("http://h/a/big.JPG", ClassJpeg), record("http://h/a/b.gif", ClassGif)};
        QTest::newRow("blanks around the equals sign") << QByteArray("<a href = \"ab.jpg\" >") << 1
                                                       << QStringList{record("http://h/a/ab.jpg", ClassJpeg)};
        // A frame src is read quoted as well as unquoted, and other attributes before it are
        // skipped.
        QTest::newRow("quoted frame is a page") << QByteArray("<frame name=x src=\"left.htm\">") << 1
                                                << QStringList{record("http://h/a/left.htm", ClassPage)};
        // A frame is always ClassPage, even when its address ends in .jpg, which an a tag would
        // class as a picture.
        QTest::newRow("frame of any address is a page")
            << QByteArray("<frame src=\"a.jpg\">") << 1 << QStringList{record("http://h/a/a.jpg", ClassPage)};
        // Frames follow the same level rule as page links: nothing at the last level.
        QTest::newRow("frame at the last level") << QByteArray("<frame src=\"left.htm\">") << 2 << none;
        // Neither iframe nor area is read, so their addresses never appear.
        QTest::newRow("iframe and area give nothing")
            << QByteArray("<iframe src=\"in.htm\"></iframe><area href=\"map.htm\">") << 1 << none;
        // An img is taken at any level, here 7, well past maxLevel 2.
        QTest::newRow("picture at any depth")
            << QByteArray("<img src=deep.png>") << 7 << QStringList{record("http://h/a/deep.png", ClassPng)};
        // '?page=2' keeps the page path and replaces only the query, '../up.htm' climbs out of
        // /a/, and '//k/x.jpg' keeps the page's http scheme with host k.
        QTest::newRow("resolved against the page")
            << QByteArray("<a href=\"?page=2\">2</a><a href=\"../up.htm\">u</a><a href=\"//k/x.jpg\">k</a>")
            << 1
            << QStringList{record("http://h/a/page.htm?page=2", ClassPage),
                           record("http://h/up.htm", ClassPage), record("http://k/x.jpg", ClassJpeg)};
        // An opening quote with no closing one makes the rest of the input the value.
        QTest::newRow("unclosed quote runs to the end")
            << QByteArray("<a href=\"next.htm") << 1 << QStringList{record("http://h/a/next.htm", ClassPage)};
        // A tag cut off before any value gives no record and must not read past the end.
        QTest::newRow("tag without end at the end of the page") << QByteArray("<img src=") << 1 << none;
    }
    // maxLevel stays 2 from at(), so the level-2 rows test the last level.
    void linksAndFrames()
    {
        QFETCH(QByteArray, html);
        QFETCH(int, level);
        QFETCH(QStringList, found);
        QCOMPARE(scan(html, at(level)), found);
    }

    // Quoting and character references, as a browser reads attribute values.
    void attributeValues_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("single-quoted img")
            << QByteArray("<img src='a.jpg'>") << QStringList{record("http://h/a/a.jpg", ClassJpeg)};
        QTest::newRow("single-quoted frame")
            << QByteArray("<frame src='left.htm'>") << QStringList{record("http://h/a/left.htm", ClassPage)};
        QTest::newRow("single-quoted link")
            << QByteArray("<a href='big.jpg'>x</a>") << QStringList{record("http://h/a/big.jpg", ClassJpeg)};
        // A double quote inside a single-quoted value is part of the address and comes out
        // percent-encoded as %22.
        QTest::newRow("double quote inside single quotes")
            << QByteArray("<img src='say\"hi.jpg'>")
            << QStringList{record("http://h/a/say%22hi.jpg", ClassJpeg)};
        // A blank inside a quoted value stays a literal blank in the record text, not %20.
        QTest::newRow("blank kept in a quoted value")
            << QByteArray("<img src=\"my pic.jpg\">")
            << QStringList{record("http://h/a/my pic.jpg", ClassJpeg)};
        // Leading and trailing whitespace in a quoted value, the newline included, is trimmed.
        QTest::newRow("blanks around a quoted value cut")
            << QByteArray("<img src=\" a.jpg\n\">") << QStringList{record("http://h/a/a.jpg", ClassJpeg)};
        // An unquoted value ends at '>', so back-to-back tags each give their own record.
        QTest::newRow("two unquoted frames in a row")
            << QByteArray("<frame src=left.htm><frame src=main.htm>")
            << QStringList{record("http://h/a/left.htm", ClassPage),
                           record("http://h/a/main.htm", ClassPage)};
        QTest::newRow("two unquoted images in a row")
            << QByteArray("<img src=a.jpg><img src=b.jpg>")
            << QStringList{record("http://h/a/a.jpg", ClassJpeg), record("http://h/a/b.jpg", ClassJpeg)};
        // A new '<' ends an img tag whose '>' is missing, so the second img is still read.
        QTest::newRow("img ends at the next tag")
            << QByteArray("<img src=\"a.jpg\" <img src=\"b.jpg\">")
            << QStringList{record("http://h/a/a.jpg", ClassJpeg), record("http://h/a/b.jpg", ClassJpeg)};
        // &amp; is decoded to '&' before the address is resolved, giving a=1&b=2.
        QTest::newRow("ampersand by name") << QByteArray("<a href=\"show.php?a=1&amp;b=2\">x</a>")
                                           << QStringList{record("http://h/a/show.php?a=1&b=2", ClassPage)};
        // Decimal &#38; and hex &#x26; both decode to '&'.
        QTest::newRow("ampersand by number") << QByteArray("<img src=\"a&#38;b&#x26;c.jpg\">")
                                             << QStringList{record("http://h/a/a&b&c.jpg", ClassJpeg)};
        // &quot; &apos; &lt; &gt; &nbsp; all decode; the quote and the angle brackets are then
        // percent-encoded, while the apostrophe and the no-break space stay literal.
        QTest::newRow("other named references")
            << QByteArray("<img src=\"&quot;&apos;&lt;&gt;&nbsp;.jpg\">")
            << QStringList{record(QString::fromUtf8("http://h/a/%22'%3C%3E\xc2\xa0.jpg"), ClassJpeg)};
        // '&copy' followed by '=' and a lone '&' at the end are left exactly as written.
        QTest::newRow("unknown reference kept")
            << QByteArray("<a href=\"p.php?x=1&copy=2&y\">x</a>")
            << QStringList{record("http://h/a/p.php?x=1&copy=2&y", ClassPage)};
        // Bytes that form valid UTF-8 are read as UTF-8; the next row shows a byte that is not
        // valid UTF-8 read as Latin-1, so both give the same é.
        QTest::newRow("UTF-8 address")
            << QByteArray("<img src=\"caf\xc3\xa9.jpg\">")
            << QStringList{record(QString::fromUtf8("http://h/a/caf\xc3\xa9.jpg"), ClassJpeg)};
        QTest::newRow("Latin-1 address")
            << QByteArray("<img src=\"caf\xe9.jpg\">")
            << QStringList{record(QString::fromUtf8("http://h/a/caf\xc3\xa9.jpg"), ClassJpeg)};
        // '|' is percent-encoded as %7C in the recorded address.
        QTest::newRow("bar encoded") << QByteArray("<img src=\"a|b.jpg\">")
                                     << QStringList{record("http://h/a/a%7Cb.jpg", ClassJpeg)};
    }
    void attributeValues()
    {
        QFETCH(QByteArray, html);
        QFETCH(QStringList, found);
        QCOMPARE(scan(html, at(1)), found);
    }

    void pictureSizes_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<int>("minHeight");
        QTest::addColumn<QStringList>("found");
        // width is unquoted and height quoted; they are read as 50 and 40 and reused by the first
        // three rows.
        const QByteArray sized("<img src=a.jpg width=50 height=\"40\">");
        // A declared width under minWidth drops the picture: 50 < 60.
        QTest::newRow("below the minimum width") << sized << 60 << 0 << QStringList();
        // The same holds for height: 40 < 41.
        QTest::newRow("below the minimum height") << sized << 0 << 41 << QStringList();
        // The minima are inclusive: 50 ≥ 50 and 40 ≥ 40 pass, and the declared sizes are carried
        // into the record.
        QTest::newRow("exactly the minimum")
            << sized << 50 << 40 << QStringList{record("http://h/a/a.jpg", ClassJpeg, 50, 40)};
        QTest::newRow("no sizes, no minimum")
            << QByteArray("<img src=a.jpg>") << 0 << 0 << QStringList{record("http://h/a/a.jpg", ClassJpeg)};
        // A picture with no declared size is dropped as soon as any minimum is set, here minWidth
        // 1.
        QTest::newRow("no sizes, any minimum") << QByteArray("<img src=a.jpg>") << 1 << 0 << QStringList();
        // '100%' is not a size, so the width counts as undeclared and minWidth 1 drops the
        // picture, whatever its height.
        QTest::newRow("percent is no size")
            << QByteArray("<img src=a.jpg width=\"100%\" height=90>") << 1 << 0 << QStringList();
        // &#49; decodes to '1', making the width 120, and the blanks around ' 90 ' are trimmed;
        // 120 ≥ 100 and 90 ≥ 90 both pass.
        QTest::newRow("size by character reference")
            << QByteArray("<img src=a.jpg width=\"&#49;20\" height=\" 90 \">") << 100 << 90
            << QStringList{record("http://h/a/a.jpg", ClassJpeg, 120, 90)};
    }
    // Unlike checkScan, this sets minHeight too, so both minima are tested.
    void pictureSizes()
    {
        QFETCH(QByteArray, html);
        QFETCH(int, minWidth);
        QFETCH(int, minHeight);
        QFETCH(QStringList, found);
        ScanOptions o = at(1);
        o.minWidth = minWidth;
        o.minHeight = minHeight;
        QCOMPARE(scan(html, o), found);
    }

    void thumbnailLinks_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("found");
        // An img inside an a tag gives one record: the img is the address with its declared width
        // (80, no height so 0), and the href is the link target, classed from its own ending.
        QTest::newRow("picture behind a thumbnail")
            << QByteArray("<a href=big1.jpg><img src=\"t/small1.jpg\" width=80></a>") << 1
            << QStringList{thumbnail("http://h/a/t/small1.jpg", 80, 0, "big1.jpg", ClassJpeg)};
        // Tags between the a and the img do not break the pairing, and &amp; in the href is
        // decoded in the stored link target.
        QTest::newRow("page behind a thumbnail")
            << QByteArray("<a href=\"../show.php?id=7&amp;s=1\"><b><img src=t/s7.jpg height=60></b></a>") << 1
            << QStringList{thumbnail("http://h/a/t/s7.jpg", 0, 60, "../show.php?id=7&s=1", ClassPage)};
        // At the last level a thumbnail that links to a page gives nothing, neither a thumbnail
        // record nor a plain one.
        QTest::newRow("page behind a thumbnail at the last level")
            << QByteArray("<a href=show.htm><img src=t/s7.jpg></a>") << 2 << QStringList();
        // A thumbnail that links to a picture is kept at level 2 of maxLevel 2 but not at level 3,
        // beyond it (next row).
        QTest::newRow("picture behind a thumbnail at the last level")
            << QByteArray("<a href=b.jpg><img src=t/s7.jpg></a>") << 2
            << QStringList{thumbnail("http://h/a/t/s7.jpg", 0, 0, "b.jpg", ClassJpeg)};
        QTest::newRow("picture behind a thumbnail beyond the last level")
            << QByteArray("<a href=b.jpg><img src=t/s7.jpg></a>") << 3 << QStringList();
        // With ab.jpg as the thumbnail, a link to a page gives no record while a link to a picture
        // does (next row).
        QTest::newRow("six-character thumbnail of a page")
            << QByteArray("<a href=show.htm><img src=ab.jpg></a>") << 1 << QStringList();
        QTest::newRow("six-character thumbnail of a picture")
            << QByteArray("<a href=b.jpg><img src=ab.jpg></a>") << 1
            << QStringList{thumbnail("http://h/a/ab.jpg", 0, 0, "b.jpg", ClassJpeg)};
        // In a thumbnails run a picture link with no img inside gives nothing, while a page link
        // with no img still gives a plain page record (next row).
        QTest::newRow("picture link without thumbnail")
            << QByteArray("<a href=b.jpg>big</a>") << 1 << QStringList();
        QTest::newRow("page link without thumbnail") << QByteArray("<a href=next.htm>next</a>") << 1
                                                     << QStringList{record("http://h/a/next.htm", ClassPage)};
        // When one link holds several img tags, only the last one makes the record.
        QTest::newRow("later picture in a link wins")
            << QByteArray("<a href=b.jpg><img src=t/one.jpg><img src=t/two.jpg></a>") << 1
            << QStringList{thumbnail("http://h/a/t/two.jpg", 0, 0, "b.jpg", ClassJpeg)};
        // A link left open takes the rest of the page: the second a and the stray </b> do not end
        // it, the last img wins, and the first href b.jpg stays the target.
        QTest::newRow("unclosed link takes the rest of the page")
            << QByteArray("<a href=b.jpg><img src=t/one.jpg><a href=c.jpg>x</b><img src=t/two.jpg>") << 1
            << QStringList{thumbnail("http://h/a/t/two.jpg", 0, 0, "b.jpg", ClassJpeg)};
        // After the link closes, an img outside it is still recorded as a plain picture.
        QTest::newRow("plain pictures still taken")
            << QByteArray("<a href=b.jpg><img src=t/one.jpg></a><img src=logo.gif>") << 1
            << QStringList{thumbnail("http://h/a/t/one.jpg", 0, 0, "b.jpg", ClassJpeg),
                           record("http://h/a/logo.gif", ClassGif)};
        // Asterisks in the href are percent-encoded as %2A in the stored link target.
        QTest::newRow("link target cannot fake a link mark")
            << QByteArray("<a href=\"x**y.jpg\"><img src=t/one.jpg></a>") << 1
            << QStringList{thumbnail("http://h/a/t/one.jpg", 0, 0, "x%2A%2Ay.jpg", ClassJpeg)};
    }
    void thumbnailLinks()
    {
        QFETCH(QByteArray, html);
        QFETCH(int, level);
        QFETCH(QStringList, found);
        // maxLevel is fixed at 2 and thumbnails on, so the level column alone moves the row to or
        // past the last level.
        const QStringList result = scan(html, at(level, 2, true));
        QCOMPARE(result, found);
        // What the crawl reads back is what was found.
        for (const QString &text : result)
            QCOMPARE(urlinfo::fromText(text).toText(), text);
    }

    // Each row runs the same three thumbnail links with text limitation on, varying the include
    // and exclude words and the level.
    void textLimitation_data()
    {
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("kept"); // link targets of the records found
        // 'sun' is found inside 'Sunset' whatever the case, so beach.jpg is kept; the link with no
        // text, image.jpg, is kept in every level-1 row.
        QTest::newRow("include word") << "sun"
                                      << "" << 1 << QStringList{"beach.jpg", "image.jpg"};
        // An exclude word drops a link even when an include word matches it; 'beach' sits inside
        // an i tag and is still read as link text.
        QTest::newRow("exclude word") << "sun"
                                      << "beach" << 1 << QStringList{"image.jpg"};
        // With no include words, every link that has text is dropped and only the textless
        // image.jpg remains.
        QTest::newRow("no include words") << ""
                                          << "" << 1 << QStringList{"image.jpg"};
        // At level 2 the limitation does not apply, and all three links are kept in page order.
        QTest::newRow("only on the first page")
            << ""
            << "" << 2 << QStringList{"beach.jpg", "mount.jpg", "image.jpg"};
    }
    void textLimitation()
    {
        QFETCH(QString, include);
        QFETCH(QString, exclude);
        QFETCH(int, level);
        QFETCH(QStringList, kept);
        // One link has the text 'Sunset' and 'beach' split by an i tag, one has 'Mountains', and
        // one has no text besides its img.
        const QByteArray html = "<a href=beach.jpg><img src=t/beach.jpg>Sunset <i>beach</i></a>"
                                "<a href=mount.jpg><img src=t/mount.jpg>Mountains</a>"
                                "<a href=image.jpg><img src=t/image.jpg></a>";
        Settings settings;
        settings.includestext = include;
        settings.notincludestext = exclude;
        // Builds the upper-cased word lists from the two texts; these lists, not the raw texts,
        // are what the options take on the next lines.
        settings.rebuildKeywordLists();
        // maxLevel 3 keeps level 2 below the last level, so the level-2 row is decided only by
        // whether the limitation applies.
        ScanOptions o = at(level, 3, true);
        o.textLimitation = true;
        o.includeList = settings.includelist;
        o.excludeList = settings.excludelist;
        QStringList targets;
        // Only link targets are compared, so this checks which links survive, not their other
        // thumbnail fields.
        for (const QString &text : scan(html, o))
            targets << urlinfo::fromText(text).linkAddress;
        QCOMPARE(targets, kept);
    }

    void scriptsAndComments()
    {
        // Script content is skipped up to a closing script tag, even when it holds tags or a '<'
        // comparison; the end tag may be in any case and have blanks ('</ Script >'). An HTML
        // comment is not skipped, so its link is found, and a script left open hides the rest of
        // the page.
        const QByteArray html =
            "<script>document.write('<a href=\"inscript.htm\">x</a><img src=\"in.jpg\">');"
            "if (a < b) c = '</b>';</script>"
            "<!-- <a href=\"comment.htm\">old</a> -->"
            "<img src=after.jpg>"
            "<SCRIPT>x = '<img src=\"never.jpg\">'</ Script >"
            "<img src=last.gif>"
            "<script>unclosed; <img src=\"gone.jpg\">";
        QCOMPARE(scan(html, at(1)), (QStringList{record("http://h/a/comment.htm", ClassPage),
                                                 record("http://h/a/after.jpg", ClassJpeg),
                                                 record("http://h/a/last.gif", ClassGif)}));
    }

    void title_data()
    {
        QTest::addColumn<QByteArray>("html");
        // pending sets ScanOptions::namingPending; named says whether searchName should have a
        // value at all.
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("name");
        // Whitespace is removed, not collapsed, so 'My Photos' names the search 'MyPhotos'.
        QTest::newRow("words joined") << QByteArray("<title>My Photos</title>") << true << true << "MyPhotos";
        // Digits and punctuation stay, while newlines and blanks go.
        QTest::newRow("punctuation kept")
            << QByteArray("<TITLE>\n Sea - 2024 (1)\n</TITLE>") << true << true << "Sea-2024(1)";
        // Without namingPending a plain title gives no name.
        QTest::newRow("not pending") << QByteArray("<title>My Photos</title>") << false << false << "";
        // A title tag with an attribute gives the fixed name 'NoneTitle', and does so even when
        // naming is not pending (next row).
        QTest::newRow("attribute") << QByteArray("<title lang=en>My Photos</title>") << true << true
                                   << "NoneTitle";
        QTest::newRow("attribute, not pending")
            << QByteArray("<title id=t>x</title>") << false << true << "NoneTitle";
        // An empty title still sets a name, the empty string, unlike a page with no title tag
        // (next row).
        QTest::newRow("empty") << QByteArray("<title></title>") << true << true << "";
        QTest::newRow("none") << QByteArray("<p>no title</p>") << true << false << "";
        // UTF-8 and Latin-1 titles give the same name, as attribute values do.
        QTest::newRow("UTF-8") << QByteArray("<title>Caf\xc3\xa9 Noir</title>") << true << true
                               << QString::fromUtf8("Caf\xc3\xa9Noir");
        QTest::newRow("Latin-1") << QByteArray("<title>Caf\xe9 Noir</title>") << true << true
                                 << QString::fromUtf8("Caf\xc3\xa9Noir");
        // Names are cut to 200 characters: 250 x's give 200.
        QTest::newRow("cut to 200") << "<title>" + QByteArray(250, 'x') + "</title>" << true << true
                                    << QString(200, u'x');
        // A title with no end tag runs to the end of the input.
        QTest::newRow("unterminated") << QByteArray("<title>Open end") << true << true << "Openend";
        // Each title replaces the name taken from the one before, so the later one wins.
        QTest::newRow("later title wins")
            << QByteArray("<title>One</title><title>Two</title>") << true << true << "Two";
    }
    // Default ScanOptions apart from namingPending, so only the title handling is exercised.
    void title()
    {
        QFETCH(QByteArray, html);
        QFETCH(bool, pending);
        QFETCH(bool, named);
        QFETCH(QString, name);
        PageScanner scanner;
        ScanOptions o;
        o.namingPending = pending;
        ScanResult result;
        scanner.scanPage(html, pageAddress, o, result);
        QCOMPARE(result.searchName.has_value(), named);
        if (named)
            QCOMPARE(*result.searchName, name);
    }

    // A page may hold a million picture tags: what one page gives is bounded,
    // and a title after them still names the search.
    void foundAddressesAreBounded()
    {
        QByteArray html;
        // 300 img tags, p0.jpg to p299.jpg, come before the title.
        for (int i = 0; i < 300; ++i)
            html += "<img src=\"p" + QByteArray::number(i) + ".jpg\">";
        html += "<title>Late</title>";
        ScanOptions o;
        o.maxFound = 100;
        o.namingPending = true;
        ScanResult result;
        PageScanner().scanPage(html, QStringLiteral("http://h/a/page.htm"), o, result);
        // maxFound 100 keeps the first hundred in page order, so the last is p99.jpg, and the
        // title after them is still read.
        QCOMPARE(result.found.size(), 100);
        QCOMPARE(result.found.last(), record("http://h/a/p99.jpg", ClassJpeg));
        QCOMPARE(result.searchName.value_or(QString()), QStringLiteral("Late"));
    }

    // The title has no end tag, yet the a tag after its text ends it and is still found as a page
    // link.
    void linkRightAfterTitleFound()
    {
        // A broken title must not hide the tag that ends it.
        QCOMPARE(scan("<title>Gallery<a href=\"page2.htm\">2</a>", at(1)),
                 QStringList{record("http://h/a/page2.htm", ClassPage)});
    }

    void substringRange_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("substrings");
        QTest::addColumn<QByteArray>("from"); // the range starts at this text, or nothing found
        QTest::addColumn<QByteArray>("upTo"); // and ends just after this text
        // Ranges are one-based: start is the index of 'from' plus one and end is the last index of
        // 'upTo' plus its length plus one, so (0, 0) means no match.
        const QByteArray page = "<p>Gallery</p><A HREF=\"p2.htm\">Next Page</A> more";
        // Blanks around the phrase are ignored, and a match starts the range at the a tag before
        // the words, not at the first word.
        QTest::newRow("phrase of a link")
            << page << " Next Page " << QByteArray("<A HREF") << QByteArray("Page");
        // Punctuation between page words is skipped like blanks, so 'Next, page!' matches 'Next
        // page' word by word.
        QTest::newRow("punctuation between words") << QByteArray("<a href=x>Next, page!</a>") << "Next page"
                                                   << QByteArray("<a href") << QByteArray("page");
        // After 'Next' matches and the second 'Next' fails against 'Page', matching starts over
        // with the following word, so 'Next Page' is never found.
        QTest::newRow("a broken match starts over with the next word")
            << QByteArray("<a href=x>Next Next Page</a>") << "Next Page" << QByteArray() << QByteArray();
        // Matching is case-sensitive, so 'next page' finds nothing.
        QTest::newRow("case matters") << page << "next page" << QByteArray() << QByteArray();
        // Words inside a tag, here a title attribute, are not page words.
        QTest::newRow("words inside tags do not count")
            << QByteArray("<a title=\"Next Page\" href=x>Other</a>") << "Next Page" << QByteArray()
            << QByteArray();
        // A phrase of only separators has no words and gives no range.
        QTest::newRow("no words") << page << " , " << QByteArray() << QByteArray();
        // With no tag before the phrase, the range starts at its first word.
        QTest::newRow("no link before")
            << QByteArray("Next Page") << "Next Page" << QByteArray("Next") << QByteArray("Page");
        // A last word at the very end of the input still matches; ';' separates 'a' and 'b'.
        QTest::newRow("last word at the very end")
            << QByteArray("<a href=x>a;b") << "a b" << QByteArray("<a") << QByteArray("b");
    }
    void substringRange()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, substrings);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, upTo);
        PageScanner scanner;
        ScanResult titleResult;
        const PageScanner::Range range =
            scanner.findSubstringRange(page, substrings, ScanOptions(), titleResult);
        // An empty 'from' column means no match is expected, signalled by a (0, 0) range.
        if (from.isEmpty()) {
            QCOMPARE(range.start, 0);
            QCOMPARE(range.end, 0);
            return;
        }
        QCOMPARE(range.start, page.indexOf(from) + 1);
        QCOMPARE(range.end, page.lastIndexOf(upTo) + upTo.size() + 1);
    }

    void substringSearchReadsTheTitle()
    {
        PageScanner scanner;
        ScanOptions o;
        o.namingPending = true;
        ScanResult titleResult;
        const QByteArray page = "<title>Big Cats</title><a href=lions.htm>Lions</a>";
        // Along with the range, findSubstringRange reads the title into the ScanResult it is given
        // when naming is pending.
        const PageScanner::Range range = scanner.findSubstringRange(page, "Lions", o, titleResult);
        QCOMPARE(range.start, page.indexOf("<a") + 1);
        QCOMPARE(titleResult.searchName, std::optional<QString>(QStringLiteral("BigCats")));

        // The crawl scans the range into the same result: the title stays.
        scanner.scanPage(QByteArrayView(page).sliced(range.start - 1, range.end - range.start), pageAddress,
                         o, titleResult);
        // The slice turns the one-based start back into a zero-based offset; the range runs from
        // the a tag through 'Lions', so the link is found without its </a>.
        QCOMPARE(titleResult.found, QStringList{record("http://h/a/lions.htm", ClassPage)});
        QCOMPARE(titleResult.searchName, std::optional<QString>(QStringLiteral("BigCats")));
    }

    void keywordWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("keywords"); // as Settings keeps them
        // Words are split at anything other than ASCII letters and digits: comma and blank here,
        // and a hyphen or an accented letter below.
        QTest::newRow("comma") << "flower, garden" << QStringList{"flower", "garden"}
                               << QStringList{"FLOWER", "GARDEN"};
        QTest::newRow("no blank") << "sun,beach" << QStringList{"sun", "beach"}
                                  << QStringList{"SUN", "BEACH"};
        QTest::newRow("hyphen splits") << "e-mail" << QStringList{"e", "mail"} << QStringList{"E", "MAIL"};
        // Å is not a word character, so 'Ålesund' loses its first letter and gives 'lesund'.
        QTest::newRow("accented letter splits")
            << QString::fromUtf8("\xc3\x85lesund fjord") << QStringList{"lesund", "fjord"}
            << QStringList{"LESUND", "FJORD"};
        // Digits belong to words, and the last word is kept whole with no separator after it.
        QTest::newRow("last word kept whole")
            << "red green2" << QStringList{"red", "green2"} << QStringList{"RED", "GREEN2"};
        // Separators alone give no words, and empty keyword lists.
        QTest::newRow("nothing") << " ,; " << QStringList() << QStringList();
    }
    // Both include and exclude lists come from the same split, upper-cased by Settings.
    void keywordWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QStringList, keywords);
        QCOMPARE(::keywordWords(text), words);
        Settings settings;
        settings.includestext = text;
        settings.notincludestext = text;
        settings.rebuildKeywordLists();
        QCOMPARE(settings.includelist, keywords);
        QCOMPARE(settings.excludelist, keywords);
    }

    // Which candidate of a srcset an any-picture run takes: the widest w, else
    // the highest x, else src (as 1x). Candidates are read as browsers read them.
    void srcsetChoice_data()
    {
        addScanColumns();
        const QStringList none;
        // 1200w beats 800w and 400w whatever their order.
        scanRow("widest w", "<img src=s.jpg srcset=\"a.jpg 400w, b.jpg 1200w, c.jpg 800w\">",
                picture("http://h/a/b.jpg"));
        // a.jpg with no descriptor counts as 1x, and 2x is the highest against 1.5x.
        scanRow("highest x", "<img src=s.jpg srcset=\"a.jpg, b.jpg 2x, c.jpg 1.5x\">",
                picture("http://h/a/b.jpg"));
        // Any w candidate outranks every x candidate, so 100w beats 3x.
        scanRow("w outranks x", "<img srcset=\"a.jpg 3x, b.jpg 100w\">", picture("http://h/a/b.jpg"));
        // A srcset of only blanks has no candidates, so src is taken.
        scanRow("no srcset, src", "<img src=s.jpg srcset=\"  \">", picture("http://h/a/s.jpg"));
        // src counts as 1x, which beats 0.5x.
        scanRow("src counts as 1x", "<img srcset=\"a.jpg 0.5x\" src=s.jpg>", picture("http://h/a/s.jpg"));
        // On a 1x tie the srcset candidate beats src, even though src is written after it.
        scanRow("own 1x before src", "<img srcset=\"a.jpg 1x\" src=s.jpg>", picture("http://h/a/a.jpg"));
        scanRow("no descriptor is 1x", "<img src=s.jpg srcset=\"a.jpg\">", picture("http://h/a/a.jpg"));
        // Of equal widths, the first is kept.
        scanRow("first of equals", "<img srcset=\"a.jpg 800w, b.jpg 800w\">", picture("http://h/a/a.jpg"));
        // A comma inside an address is kept, while the comma straight after a descriptor ends the
        // candidate, so both candidates are read whole.
        scanRow("commas inside addresses",
                "<img srcset=\"https://c.example/w_400,h_300/a.jpg 400w,https://c.example/w_800,h_600/a.jpg "
                "800w\">",
                picture("https://c.example/w_800,h_600/a.jpg"));
        // A comma with no blank in the middle of an address is part of it, so this srcset is the
        // single address 'a.jpg,b.jpg' at 2x.
        scanRow("comma without blank is part of the address", "<img src=s.jpg srcset=\"a.jpg,b.jpg 2x\">",
                picture("http://h/a/a.jpg,b.jpg"));
        // Commas at the end of an address are cut and end the candidate, so big.jpg is 1x and
        // beats 0.5x.
        scanRow("commas at the end of an address separate", "<img srcset=\"big.jpg,,, small.jpg 0.5x\">",
                picture("http://h/a/big.jpg"));
        // Tabs and newlines separate like blanks, and a trailing comma with nothing after it adds
        // no candidate.
        scanRow("blanks and line breaks", "<img srcset=\"\n  a.jpg 400w,\n\tb.jpg\t800w ,\n\">",
                picture("http://h/a/b.jpg"));
        // '&amp;amp;' decodes only once, to '&amp;', which stays in the address; with no picture
        // ending, the candidate is ClassPicture.
        scanRow("references decoded once",
                "<img srcset=\"a.php?w=400&amp;h=3 400w, b.php?w=800&amp;amp;h=6 800w\">",
                picture("http://h/a/b.php?w=800&amp;h=6", ClassPicture));
        // A data: candidate is skipped even with the largest width; the comma inside it is part of
        // its address, so it makes no candidate of its own.
        scanRow("data: candidate skipped",
                "<img srcset=\"data:image/gif;base64,R0lGOD,lhAQ 9000w, a.jpg 400w\">",
                picture("http://h/a/a.jpg"));
        // A .webp candidate keeps ClassWebp.
        scanRow("WebP", "<img src=s.jpg srcset=\"a.webp 2x\">", picture("http://h/a/a.webp", ClassWebp));
        // A malformed candidate is left out; the others still count.
        scanRow("w and x together", "<img srcset=\"big.jpg 2x 900w, ok.jpg 300w\">",
                picture("http://h/a/ok.jpg"));
        // Each malformed candidate drops out on its own: 0w, a signed +900w, 900.5w, 900W, px,
        // -3x, '3.x' and two densities all leave the well-formed candidate to be chosen.
        scanRow("zero width", "<img srcset=\"big.jpg 0w, ok.jpg 300w\">", picture("http://h/a/ok.jpg"));
        scanRow("signed width", "<img srcset=\"big.jpg +900w, ok.jpg 300w\">", picture("http://h/a/ok.jpg"));
        scanRow("fractional width", "<img srcset=\"big.jpg 900.5w, ok.jpg 300w\">",
                picture("http://h/a/ok.jpg"));
        scanRow("upper-case unit", "<img srcset=\"big.jpg 900W, ok.jpg 300w\">",
                picture("http://h/a/ok.jpg"));
        scanRow("unknown unit", "<img srcset=\"big.jpg 900px, ok.jpg 300w\">", picture("http://h/a/ok.jpg"));
        scanRow("negative density", "<img srcset=\"big.jpg -3x, ok.jpg 0.5x\">",
                picture("http://h/a/ok.jpg"));
        scanRow("density without digits after the point", "<img srcset=\"big.jpg 3.x, ok.jpg 2x\">",
                picture("http://h/a/ok.jpg"));
        // An exponent is allowed in a density, so 1e1x is 10x and beats 2x.
        scanRow("density with exponent", "<img srcset=\"big.jpg 1e1x, ok.jpg 2x\">",
                picture("http://h/a/big.jpg"));
        scanRow("two densities", "<img srcset=\"big.jpg 3x 4x, ok.jpg 2x\">", picture("http://h/a/ok.jpg"));
        // An h descriptor beside a w is accepted and the 900w candidate wins, while h alone is
        // malformed (next row).
        scanRow("height beside width", "<img srcset=\"big.jpg 900w 600h, ok.jpg 300w\">",
                picture("http://h/a/big.jpg"));
        scanRow("height alone", "<img srcset=\"big.jpg 600h, ok.jpg 2x\">", picture("http://h/a/ok.jpg"));
        // A parenthesised group in the descriptors makes the candidate malformed, and the comma
        // inside the parentheses does not split it.
        scanRow("parentheses keep their commas", "<img srcset=\"big.jpg (a, b) 900w, ok.jpg 300w\">",
                picture("http://h/a/ok.jpg"));
        // With every candidate malformed, src is the fallback; without src, nothing is found (next
        // row).
        scanRow("all malformed, src", "<img srcset=\"a.jpg 1q, b.jpg 2x 2x\" src=s.jpg>",
                picture("http://h/a/s.jpg"));
        scanRow("all malformed, no src", "<img srcset=\"a.jpg 1q\">", none);
        // Declared sizes belong to the IMG, whichever candidate it gives.
        scanRow("declared width below the minimum", "<img srcset=\"a.jpg 2000w\" width=50>", none, false, 60);
        // Declared width 80 passes minWidth 60, and 80 by 60 goes into the record even though the
        // chosen candidate says 2000w; in the row before, width 50 drops it.
        scanRow("declared width kept", "<img srcset=\"a.jpg 2000w\" width=80 height=60>",
                picture("http://h/a/a.jpg", ClassJpeg, 80, 60), false, 60);
        // A thumbnails run wants the small picture: src, or the smallest candidate.
        scanRow("thumbnail keeps src",
                "<a href=big.jpg><img src=t/s.jpg srcset=\"t/s.jpg 1x, big2x.jpg 2x\" width=80></a>",
                {thumbnail("http://h/a/t/s.jpg", 80, 0, "big.jpg", ClassJpeg)}, true);
        // With no src, a thumbnails run takes the smallest w candidate, 200w rather than 800w.
        scanRow("thumbnail without src", "<a href=big.jpg><img srcset=\"t/m.jpg 800w, t/s.jpg 200w\"></a>",
                {thumbnail("http://h/a/t/s.jpg", 0, 0, "big.jpg", ClassJpeg)}, true);
    }
    void srcsetChoice() { checkScan(); }

    void pictureSources_data()
    {
        addScanColumns();
        // The largest candidate across every source and the IMG wins; the media condition is not
        // evaluated.
        scanRow("largest of sources and IMG",
                "<picture><source media=\"(min-width: 900px)\" srcset=\"l.jpg 1600w\">"
                "<source srcset=\"m.jpg 800w\"><img src=s.jpg srcset=\"s2.jpg 400w\"></picture>",
                picture("http://h/a/l.jpg"));
        // 3x from the IMG's own srcset beats 2x from a source.
        scanRow("IMG larger than its sources",
                "<picture><source srcset=\"m.jpg 2x\"><img src=s.jpg srcset=\"b.jpg 3x\"></picture>",
                picture("http://h/a/b.jpg"));
        // Of equal widths the earlier source wins; type is matched in any case, and an .avif
        // address keeps ClassAvif.
        scanRow("first type of equal width",
                "<picture><source type=\"image/avif\" srcset=\"a.avif 1200w\"><source type=\"IMAGE/WEBP\" "
                "srcset=\"a.webp 1200w\"><img src=a.jpg></picture>",
                picture("http://h/a/a.avif", ClassAvif));
        // A source whose type is not a format the scanner saves, here image/jxl, is skipped, while
        // 'image/webp; q=1' is still read as WebP.
        scanRow("types we do not save skipped",
                "<picture><source type=\"image/jxl\" srcset=\"a.jxl 4000w\"><source type=\"image/webp; q=1\" "
                "srcset=\"a.webp 2000w\"><img src=a.jpg></picture>",
                picture("http://h/a/a.webp", ClassWebp));
        // data-srcset and data-lazy-srcset on sources are read and the data: srcset is skipped, so
        // 1200w beats 900w.
        scanRow("lazy source",
                "<picture><source srcset=\"data:image/gif;base64,R0lG\" data-srcset=\"big.webp 1200w\">"
                "<source data-lazy-srcset=\"mid.jpg 900w\"><img data-src=s.jpg></picture>",
                picture("http://h/a/big.webp", ClassWebp));
        // Sources compete only within their own picture: a.jpg at 2000w beats b.jpg inside it, and
        // after </picture> c.jpg stands alone.
        scanRow("sources belong to their picture",
                "<picture><source srcset=\"a.jpg 2000w\"><img src=b.jpg></picture><img src=c.jpg>",
                QStringList{record("http://h/a/a.jpg", ClassJpeg), record("http://h/a/c.jpg", ClassJpeg)});
        // A picture with no IMG gives nothing from its sources.
        scanRow("picture without IMG gives nothing",
                "<picture><source srcset=\"a.jpg 2x\"></picture><img src=c.jpg>",
                picture("http://h/a/c.jpg"));
        // A source inside video is not a picture source, and neither its srcset nor its src is
        // taken.
        scanRow("source outside a picture",
                "<video><source srcset=\"x.jpg 9000w\" src=v.mp4></video><img src=c.jpg>",
                picture("http://h/a/c.jpg"));
        // The IMG's declared width rules the whole picture: 50 < 60 drops it despite a 2000w
        // source, with </picture> missing.
        scanRow("declared size of the IMG",
                "<picture><source srcset=\"a.jpg 2000w\"><img src=b.jpg width=50>", QStringList(), false, 60);
        // A thumbnails run takes the IMG's own src and ignores the picture's sources.
        scanRow("thumbnail ignores sources",
                "<a href=big.jpg><picture><source srcset=\"l.jpg 1600w\"><img src=t/s.jpg></picture></a>",
                {thumbnail("http://h/a/t/s.jpg", 0, 0, "big.jpg", ClassJpeg)}, true);
    }
    void pictureSources() { checkScan(); }

    void lazyLoading_data()
    {
        addScanColumns();
        // A data: URL reused by several rows, which check that it is never recorded.
        const QByteArray gif = "data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=";
        // data-src is taken over a data: src.
        scanRow("data-src", "<img src=\"" + gif + "\" data-src=\"a.jpg\">", picture("http://h/a/a.jpg"));
        // data-original is taken over an ordinary src, and its position in the tag does not
        // matter.
        scanRow("data-original", "<img data-original=a.jpg src=/img/blank.gif>", picture("http://h/a/a.jpg"));
        scanRow("data-lazy-src", "<img src=spinner.gif data-lazy-src=a.jpg>", picture("http://h/a/a.jpg"));
        // data-src is taken before data-original and data-lazy-src, whatever order they are
        // written in.
        scanRow("data-src first, wherever written",
                "<img data-lazy-src=c.jpg data-original=b.jpg data-src=a.jpg>", picture("http://h/a/a.jpg"));
        // A data-src of only blanks is ignored, so src is used.
        scanRow("blank stand-in does not count", "<img src=a.jpg data-src=\" \">",
                picture("http://h/a/a.jpg"));
        // data-srcset is taken over both srcset and src, and 800w wins within it.
        scanRow("data-srcset",
                "<img src=/img/1x1.gif data-srcset=\"a-400.jpg 400w, a-800.jpg 800w\" srcset=\"" + gif +
                    " 1x\">",
                picture("http://h/a/a-800.jpg"));
        scanRow("data-lazy-srcset", "<img src=" + gif + " data-lazy-srcset=\"a.jpg 1x, a2.jpg 2x\">",
                picture("http://h/a/a2.jpg"));
        // When data-src and data-srcset are both present, the data-srcset candidate wins.
        scanRow("stand-ins together", "<img src=p.gif data-src=a.jpg data-srcset=\"a-1600.jpg 1600w\">",
                picture("http://h/a/a-1600.jpg"));
        // Unlike an all-malformed srcset, an all-malformed data-srcset does not fall back to src,
        // so nothing is found.
        scanRow("placeholder src is no fallback", "<img src=/img/1x1.gif data-srcset=\"a.jpg 1q\">",
                QStringList());
        // A data: src is never recorded, even with a declared width, leading blanks or an
        // upper-case 'DATA:'.
        scanRow("data: src never", "<img src=\"" + gif + "\" width=300><img src=' DATA:image/png,x'>",
                QStringList());
        // A data: address is dropped from links and frames as well.
        scanRow("data: link or frame is none",
                "<a href=\"data:text/html,hi\">x</a><frame src='Data:text/html,x'>", QStringList());
        // A thumbnail whose link points to data: gives no record.
        scanRow("thumbnail link to data: is none", "<a href=\"data:text/html,hi\"><img src=t/abc.jpg></a>",
                QStringList(), true);
        // The img's declared size still applies when its address comes from data-src: 50 < 60.
        scanRow("declared size as today", "<img src=p.gif data-src=a.jpg width=50 height=50>", QStringList(),
                false, 60);
        // In a thumbnail link, data-src gives the thumbnail address over a data: src.
        scanRow("thumbnail of a lazy picture",
                "<a href=big.jpg><img src=\"" + gif + "\" data-src=t/a.jpg></a>",
                {thumbnail("http://h/a/t/a.jpg", 0, 0, "big.jpg", ClassJpeg)}, true);
        // From a data-srcset, a thumbnails run takes the smallest candidate, 200w.
        scanRow(
            "thumbnail from data-srcset",
            "<a href=big.jpg><img src=/img/1x1.gif data-srcset=\"t/a-800.jpg 800w, t/a-200.jpg 200w\"></a>",
            {thumbnail("http://h/a/t/a-200.jpg", 0, 0, "big.jpg", ClassJpeg)}, true);
        // A second img with a data: src in the same link does not replace the first as the
        // thumbnail, although a later img otherwise wins.
        scanRow("placeholder does not replace a thumbnail",
                "<a href=big.jpg><img src=t/a.jpg><img src=\"" + gif + "\" class=overlay></a>",
                {thumbnail("http://h/a/t/a.jpg", 0, 0, "big.jpg", ClassJpeg)}, true);
        // Outside any link, a thumbnails run still records a plain img, here taken from data-src
        // with an absolute path.
        scanRow("plain IMG of a thumbnails run", "<img src=/img/1x1.gif data-src=\"/img/logo.png\">",
                picture("http://h/img/logo.png", ClassPng), true);
    }
    void lazyLoading() { checkScan(); }

    // What a browser without scripts shows counts; an IMG and its noscript twin
    // give one record.
    void noscript_data()
    {
        addScanColumns();
        // An img with a data: src and a.jpg in data-src, paired with noscript imgs in the rows
        // below.
        const QByteArray lazy = "<img src=\"data:image/gif;base64,R0lGOD\" data-src=\"a.jpg\">";
        // The img and its noscript twin give one record, whether the twin comes after or before it
        // (next row).
        scanRow("twin after", lazy + "<noscript><img src=\"a.jpg\"></noscript>", picture("http://h/a/a.jpg"));
        scanRow("twin before", "<noscript><img src=a.jpg></noscript>" + lazy, picture("http://h/a/a.jpg"));
        // Twins are also matched by the picture chosen from their srcsets, b.jpg at 800w.
        scanRow(
            "twin by srcset",
            "<img data-srcset=\"a.jpg 400w, b.jpg 800w\"><noscript><img src=a.jpg srcset=\"a.jpg 400w, b.jpg "
            "800w\"></noscript>",
            picture("http://h/a/b.jpg"));
        // A noscript img with no twin is recorded as usual, and noscript tags match in any case
        // (next row).
        scanRow("noscript alone", "<noscript><img src=a.jpg></noscript>", picture("http://h/a/a.jpg"));
        scanRow("noscript in any case", "<NoScript><img src=a.jpg></NOSCRIPT>", picture("http://h/a/a.jpg"));
        // Different addresses are not twins, so both are kept.
        scanRow("different pictures", lazy + "<noscript><img src=b.jpg></noscript>",
                QStringList{record("http://h/a/a.jpg", ClassJpeg), record("http://h/a/b.jpg", ClassJpeg)});
        // Identical img tags outside noscript both count.
        scanRow("not twins outside noscript", "<img src=a.jpg><img src=a.jpg>",
                QStringList{record("http://h/a/a.jpg", ClassJpeg), record("http://h/a/a.jpg", ClassJpeg)});
        // A noscript img pairs with one other img only, so with the same picture on both sides two
        // records remain.
        scanRow("twins of twins", lazy + "<noscript><img src=a.jpg></noscript>" + lazy,
                QStringList{record("http://h/a/a.jpg", ClassJpeg), record("http://h/a/a.jpg", ClassJpeg)});
        // The twin's declared width 300 passes minWidth 100 and goes into the record.
        scanRow("twin with the declared size", lazy + "<noscript><img src=a.jpg width=300></noscript>",
                picture("http://h/a/a.jpg", ClassJpeg, 300), false, 100);
        // Twins inside a thumbnail link give one thumbnail record, with the noscript img's width
        // 80.
        scanRow("twin in a thumbnail link",
                "<a href=big.jpg>" + QByteArray(lazy).replace("a.jpg", "t/a.jpg") +
                    "<noscript><img src=t/a.jpg width=80></noscript></a>",
                {thumbnail("http://h/a/t/a.jpg", 80, 0, "big.jpg", ClassJpeg)}, true);
    }
    void noscript() { checkScan(); }

    // The page's own picture, as it names it for sharing: any-picture runs only.
    void pagePictures_data()
    {
        addScanColumns();
        const QStringList none;
        // An absolute og:image address, reused by the thumbnails and minimum-width rows.
        const QByteArray og = "<meta property=\"og:image\" content=\"https://cdn.example/og.jpg\">";
        scanRow("og:image", og, picture("https://cdn.example/og.jpg"));
        // Attribute order and case do not matter, and the absolute path resolves to /s/ on the
        // page's host.
        scanRow("content first, any case", "<META CONTENT='/s/og.webp' Property='OG:Image' />",
                picture("http://h/s/og.webp", ClassWebp));
        // name is accepted in place of property.
        scanRow("name for property", "<meta name=og:image content=og.png>",
                picture("http://h/a/og.png", ClassPng));
        // Only og:image itself counts; og:image:width, description and og:title are ignored even
        // when their content ends like a picture.
        scanRow("other properties",
                "<meta property=\"og:image:width\" content=\"1200.jpg\"><meta name=description "
                "content=\"a.jpg\"><meta property=og:title content=x.jpg>",
                none);
        // A link with rel image_src gives its href as a picture.
        scanRow("image_src", "<link rel=\"image_src\" href=\"card.jpg\">", picture("http://h/a/card.jpg"));
        // image_src is found as one word of a rel list, in any case.
        scanRow("image_src in a list", "<link href=card.png rel=\"preload IMAGE_SRC\">",
                picture("http://h/a/card.png", ClassPng));
        // Other rel values, such as stylesheet and icon, give nothing.
        scanRow("other links", "<link rel=stylesheet href=site.css><link rel=icon href=favicon.png>", none);
        // Thumbnails runs ignore both og:image and image_src.
        scanRow("not in a thumbnails run", og + "<link rel=image_src href=card.jpg>", none, true);
        // These carry no declared size, so any minimum width drops them.
        scanRow("no declared size", og, none, false, 1);
        // A data: og:image is dropped like any data: address.
        scanRow("data: address", "<meta property=og:image content=\"data:image/png;base64,iVBO\">", none);
    }
    void pagePictures() { checkScan(); }

    // Where the page uses an address as a picture, an address that names no
    // format is still a picture (its answer tells which); one with a picture
    // ending keeps that class, whatever query follows. A link stays a page.
    void picturePositions_data()
    {
        addScanColumns();
        // With no picture ending, an img src is ClassPicture, and &amp; is decoded first.
        scanRow("IMG, format in the query", "<img src=\"/img/101?w=1600&amp;fm=jpg\">",
                picture("http://h/img/101?w=1600&fm=jpg", ClassPicture));
        scanRow("IMG without ending", "<img src=/full/4>", picture("http://h/full/4", ClassPicture));
        // A query after .jpg keeps ClassJpeg for an img, and a query after .webp keeps ClassWebp.
        scanRow("IMG, query after the ending", "<img src=\"https://cdn.example/x.jpg?v=3\">",
                picture("https://cdn.example/x.jpg?v=3", ClassJpeg));
        scanRow("IMG, WebP with query", "<img src=\"x.webp?w=2\">",
                picture("http://h/a/x.webp?w=2", ClassWebp));
        // Each lazy attribute, srcset, picture source, og:image and image_src gives ClassPicture
        // when the chosen address names no format.
        scanRow("data-src", "<img src=p.gif data-src=/photo/abc>",
                picture("http://h/photo/abc", ClassPicture));
        scanRow("data-original", "<img data-original=\"/photo/o?s=l\">",
                picture("http://h/photo/o?s=l", ClassPicture));
        scanRow("data-lazy-src", "<img data-lazy-src=/photo/l>", picture("http://h/photo/l", ClassPicture));
        scanRow("srcset", "<img src=s.jpg srcset=\"/img/7?w=400 400w, /img/7?w=1600 1600w\">",
                picture("http://h/img/7?w=1600", ClassPicture));
        scanRow("data-srcset", "<img data-srcset=\"/i/8 1x, /i/8?dpr=2 2x\">",
                picture("http://h/i/8?dpr=2", ClassPicture));
        // A .png ending before the query keeps ClassPng.
        scanRow("data-lazy-srcset", "<img data-lazy-srcset=\"/i/9.png?w=9 900w\">",
                picture("http://h/i/9.png?w=9", ClassPng));
        scanRow("picture source",
                "<picture><source type=image/avif srcset=\"/img/8?fm=avif 1600w\"><img src=/img/8></picture>",
                picture("http://h/img/8?fm=avif", ClassPicture));
        scanRow("og:image", "<meta property=og:image content=\"https://cdn.example/og?id=5\">",
                picture("https://cdn.example/og?id=5", ClassPicture));
        scanRow("image_src", "<link rel=image_src href=/card/9>", picture("http://h/card/9", ClassPicture));
        // An a tag is ClassPage both without an ending and with a query after .jpg, where an img
        // with the same address would be ClassJpeg.
        scanRow(
            "link without ending stays a page", "<a href=/photo/abc>x</a><a href=\"x.jpg?v=3\">y</a>",
            QStringList{record("http://h/photo/abc", ClassPage), record("http://h/a/x.jpg?v=3", ClassPage)});
        // A frame stays ClassPage even for an address that names no format.
        scanRow("frame stays a page", "<frame src=/full/4>", picture("http://h/full/4", ClassPage));

        // A thumbnails run: the thumbnail's class changes, the link's does not.
        urlinfo shown;
        // The thumbnail address is resolved against the page, while the link target is kept as
        // written ('/show/12').
        shown.referrer = pageAddress;
        shown.address = QStringLiteral("http://h/thumb/12");
        shown.addressClass = ClassPicture;
        shown.hasLinkTarget = true;
        shown.linkAddress = QStringLiteral("/show/12");
        shown.linkClass = ClassPage;
        // A thumbnail without an ending becomes ClassPicture, and its link stays ClassPage.
        scanRow("thumbnail without ending", "<a href=/show/12><img src=/thumb/12></a>", {shown.toText()},
                true);
        // shown is reused, so linkClass keeps ClassPage from the row above, which is the class a
        // link with a query after .jpg gets.
        shown.address = QStringLiteral("http://h/t/12.jpg?v=1");
        shown.addressClass = ClassJpeg;
        shown.linkAddress = QStringLiteral("b.jpg?v=1");
        scanRow("thumbnail and link with queries", "<a href=\"b.jpg?v=1\"><img src=\"/t/12.jpg?v=1\"></a>",
                {shown.toText()}, true);
    }
    void picturePositions() { checkScan(); }

    // Attributes are read whole: a name that ends like another is not that one,
    // and a value hides what it holds.
    void attributeNames_data()
    {
        addScanColumns();
        // data-width and data-height are not width and height: 100 by 80 comes through and passes
        // minWidth 60.
        scanRow("data-width is no width", "<img src=a.jpg width=100 data-width=5 data-height=1 height=80>",
                picture("http://h/a/a.jpg", ClassJpeg, 100, 80), false, 60);
        // 'src=b.jpg' and 'width=1' inside quoted values are not attributes.
        scanRow("words in a value are no names", "<img alt=\"see src=b.jpg\" src=a.jpg title='width=1'>",
                picture("http://h/a/a.jpg"));
        // A '<' or '>' inside a quoted value does not end the tag (next row too).
        scanRow("< in a value", "<img alt=\"a<b\" src=a.jpg>", picture("http://h/a/a.jpg"));
        scanRow("> in a value", "<a onclick=\"if (a>b) go()\" href=next.htm>x</a>",
                picture("http://h/a/next.htm", ClassPage));
        // A slash separates attributes like a blank, so src and width 90 are both read.
        scanRow("slash between attributes", "<img/src=\"a.jpg\"/width=\"90\"/>",
                picture("http://h/a/a.jpg", ClassJpeg, 90), false, 60);
        // data-href is not href, so y.jpg is the link.
        scanRow("data-href is no href", "<a data-href=x.jpg href=y.jpg>y</a>", picture("http://h/a/y.jpg"));
    }
    void attributeNames() { checkScan(); }

    // A whole gallery of today: every picture once, in its largest size; the
    // thumbnails run finds the thumbnails and their links instead.
    void modernGallery_data()
    {
        QTest::addColumn<bool>("thumbnails");
        QTest::addColumn<QStringList>("found");
        // The any-picture run must give exactly these twelve records in this order, page links
        // included, with sizes only where the fixture's tags declare them.
        QTest::newRow("any picture")
            << false
            << QStringList{record("https://cdn.example.net/share/harbour-1200.jpg", ClassJpeg),
                           record("http://h/share/harbour-card.png", ClassPng),
                           record("http://h/img/logo.png", ClassPng, 120, 40),
                           record("http://h/a/photos/pier.html", ClassPage),
                           record("http://h/a/full/pier-2560.jpg", ClassJpeg, 320, 213),
                           record("http://h/a/full/boats-2400.webp", ClassWebp),
                           record("http://h/a/full/boats-2400.avif", ClassAvif, 320, 240),
                           record("http://h/a/photos/lighthouse.html", ClassPage),
                           record("http://h/a/full/lighthouse-960.jpg", ClassJpeg, 320, 200),
                           record("http://h/a/photos/nets.html", ClassPage),
                           record("https://img.example.net/c_fill,w_1600/nets.jpg", ClassJpeg, 320, 200),
                           record("http://h/img/badge.png", ClassPng, 88, 31)};
        // The thumbnails run gives six records: the two plain pictures with declared sizes and
        // four thumbnail records, and none of the share pictures, which any-picture runs alone
        // take.
        QTest::newRow("thumbnails")
            << true
            << QStringList{
                   record("http://h/img/logo.png", ClassPng, 120, 40),
                   thumbnail("http://h/a/thumbs/pier-320.jpg", 320, 213, "photos/pier.html", ClassPage),
                   thumbnail("http://h/a/thumbs/boats-320.jpg", 320, 240, "full/boats-2400.webp", ClassWebp),
                   thumbnail("http://h/a/thumbs/lighthouse-320.jpg", 320, 200, "photos/lighthouse.html",
                             ClassPage),
                   thumbnail("http://h/a/thumbs/nets-320.jpg", 320, 200, "photos/nets.html", ClassPage),
                   record("http://h/img/badge.png", ClassPng, 88, 31)};
    }
    void modernGallery()
    {
        QFETCH(bool, thumbnails);
        QFETCH(QStringList, found);
        // The fixture is read from the test-data directory; the test fails at once if it cannot be
        // opened.
        QFile file(fixture("scan_modern.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Level 1 under maxLevel 2, so the links to photo pages are still kept.
        const QStringList result = scan(file.readAll(), at(1, 2, thumbnails));
        QCOMPARE(result, found);
        // Every record has to survive fromText and toText unchanged.
        for (const QString &text : result)
            QCOMPARE(urlinfo::fromText(text).toText(), text);
    }

    // Pages built to make a careless scanner quadratic: each is a few megabytes,
    // so anything worse than linear would take minutes rather than milliseconds.
    void hostilePagesStayLinear_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("thumbnails");
        QTest::addColumn<QString>("substrings");
        // Each row repeats one pattern many times; thumbnails turns link handling on, and a
        // non-empty substrings column sends the page through findSubstringRange instead of
        // scanPage.
        QTest::newRow("unclosed links") << QByteArray("<a href=x.jpg>word ").repeated(200000) << true << "";
        QTest::newRow("unclosed links with images")
            << QByteArray("<a href=b.jpg><img src=t/s.jpg ").repeated(150000) << true << "";
        // Four million '<' bytes, each of which could start a tag.
        QTest::newRow("opening brackets") << QByteArray(4000000, '<') << false << "";
        QTest::newRow("unclosed quotes") << QByteArray("<img src=\"").repeated(400000) << false << "";
        QTest::newRow("unclosed script")
            << "<script>" + QByteArray("</ scrip <").repeated(400000) << false << "";
        QTest::newRow("unclosed title") << "<title>" + QByteArray("x ").repeated(2000000) << false << "";
        // Four a's and then a b, repeated, against a five-a phrase: each run of words almost
        // matches and then breaks.
        QTest::newRow("near-miss phrase")
            << QByteArray("a a a a b ").repeated(400000) << false << "a a a a a";
        // The only match is at the very end, after four million bytes with no tag.
        QTest::newRow("phrase far from any link")
            << QByteArray("x ").repeated(2000000) + "end" << false << "end";
        // A single srcset address of four million bytes, never closed.
        QTest::newRow("one endless srcset address")
            << "<img srcset=\"" + QByteArray("a,").repeated(2000000) << false << "";
        // A parenthesis opened and never closed, followed by a million descriptors.
        QTest::newRow("endless srcset descriptors")
            << "<img srcset=\"a.jpg (" + QByteArray("1x, ").repeated(1000000) << false << "";
        // A picture never closed, holding 200000 sources.
        QTest::newRow("unclosed picture of sources")
            << "<picture>" + QByteArray("<source srcset=\"a.jpg 1x, b.jpg 2x\">").repeated(200000) << false
            << "";
        // 200000 img tags, each with its noscript twin.
        QTest::newRow("noscript twins")
            << QByteArray("<img data-src=a.jpg><noscript><img src=a.jpg></noscript>").repeated(200000)
            << false << "";
    }
    void hostilePagesStayLinear()
    {
        QFETCH(QByteArray, html);
        QFETCH(bool, thumbnails);
        QFETCH(QString, substrings);
        PageScanner scanner;
        ScanOptions o = at(1, 2, thumbnails);
        // Text limitation, an include word and naming are all switched on, so their code also runs
        // over every page.
        o.textLimitation = true;
        o.includeList = QStringList{"WORD"};
        o.namingPending = true;
        ScanResult result;
        // The scan must end: a quadratic walk over these pages would not
        // within the test's time-out. How fast it is, bench_pagescanner measures.
        if (substrings.isEmpty())
            scanner.scanPage(html, pageAddress, o, result);
        else
            scanner.findSubstringRange(html, substrings, o, result);
        // Only the 200-character cut is checked; the unclosed-title row has two million x's left
        // once its blanks are removed.
        if (result.searchName)
            QVERIFY(result.searchName->size() <= 200);
    }
};

// Runs the test class under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPageScanner)
#include "tst_pagescanner.moc"
