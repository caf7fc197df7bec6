// Pictures that a page names outside its picture tags: in styles (style
// attributes, <style> blocks, lazy backgrounds) and in script data (inline
// scripts, JSON blocks, framework data). Any-picture runs only; what a browser
// would not load, or what is code rather than an address, is not taken.

#include "html/pagescanner.h"
#include "html/scriptpictures.h"
#include "html/stylepictures.h"
#include "html/urlinfo.h"

#include <QFile>
#include <QTest>

namespace {

const QString pageAddress = QStringLiteral("http://h/a/page.htm");

// Builds the exact text expected for one find through urlinfo::toText, so rows compare whole
// records rather than bare addresses; width and height stay 0 unless a row gives them.
QString record(const QString &address, int addressClass, int width = 0, int height = 0)
{
    urlinfo info;
    info.referrer = pageAddress;
    info.address = address;
    info.addressClass = addressClass;
    info.width = width;
    info.height = height;
    return info.toText();
}

// Runs one PageScanner pass and returns its whole result. With the defaults this is an any-picture
// run; maxFound 0 sets no bound, as manyPicturesBounded shows by getting all 100,000 finds, and
// minWidth 0 refuses nothing by size.
ScanResult scan(const QByteArray &html, bool thumbnails = false, int maxFound = 0, int minWidth = 0)
{
    ScanOptions o;
    o.level = 1;
    o.maxLevel = 2;
    o.thumbnailLinks = thumbnails;
    o.maxFound = maxFound;
    o.minWidth = minWidth;
    o.namingPending = true;
    ScanResult result;
    PageScanner().scanPage(html, pageAddress, o, result);
    return result;
}

// Column layout shared by styles_data, scriptData_data and hostilePages_data: a page, and the
// exact list it must yield.
void addColumns()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("found");
}

// The slots compare lists with QCOMPARE, so the expected finds must be in page order and without
// repeats.
void row(const char *name, const QByteArray &html, const QStringList &found)
{
    QTest::newRow(name) << html << found;
}

const QStringList none;

} // namespace

class TestStyleScript : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void styles_data()
    {
        addColumns();
        // A root-relative address keeps only the host of pageAddress, and the .jpg ending gives
        // ClassJpeg.
        row("style attribute", "<div style=\"background-image: url(/bg/hero.jpg)\"></div>",
            {record("http://h/bg/hero.jpg", ClassJpeg)});
        // Colour, keywords and position/size in the shorthand are passed over; only the quoted
        // url() is taken, resolved under /a/.
        row("shorthand, quoted",
            "<section style='background: #000 url(\"bg/a.png\") no-repeat center / cover'>",
            {record("http://h/a/bg/a.png", ClassPng)});
        // The &quot; references are decoded before the style is read, so they act as quotes around
        // the address rather than being part of it.
        row("references in the attribute", "<div style=\"background-image:url(&quot;/bg/c.webp&quot;)\">",
            {record("http://h/bg/c.webp", ClassWebp)});
        // With no picture ending in the path the find is ClassPicture; jpg in the query does not
        // make it a JPEG, and &amp; becomes a plain &.
        row("no ending", "<div style=\"background-image:url(/img/101?w=1600&amp;fm=jpg)\">",
            {record("http://h/img/101?w=1600&fm=jpg", ClassPicture)});
        // A program ending such as .php inside a background still counts as a picture, not as
        // ClassPage.
        row("program ending", "<div style=\"background:url(/thumb.php?id=3)\">",
            {record("http://h/thumb.php?id=3", ClassPicture)});
        // The property and url( match in any case, while the address keeps its own case and .JPG
        // still gives ClassJpeg.
        row("any case", "<DIV STYLE=\"BACKGROUND-IMAGE:URL(/s/up.JPG)\">",
            {record("http://h/s/up.JPG", ClassJpeg)});
        // Each url() layer is taken in order; the gradient layer names no address.
        row("several layers",
            "<div style=\"background: linear-gradient(red, blue), url(/s/1.jpg), url('/s/2.gif')\">",
            QStringList{record("http://h/s/1.jpg", ClassJpeg), record("http://h/s/2.gif", ClassGif)});
        // Rules nested in @media or behind :hover are read like top-level ones, in block order.
        row("style block",
            "<style>.hero{background-image:url(/s/hero.jpg)}\n@media (min-width:800px){.card:hover"
            "{color:red;background:url('/s/card.avif') center}}</style>",
            QStringList{record("http://h/s/hero.jpg", ClassJpeg), record("http://h/s/card.avif", ClassAvif)});
        // A CSS hexadecimal escape ends at the one space after its digits, and that space is
        // dropped, so the address has a single character where the escape stood.
        row("hexadecimal escape", "<style>.a{background:url(/s/caf\\e9 .jpg)}</style>",
            {record(QString::fromUtf8("http://h/s/caf\xc3\xa9.jpg"), ClassJpeg)});
        // A backslash keeps ) from ending an unquoted url() and ' from ending a single-quoted one;
        // the backslash itself is not kept.
        row("escaped parenthesis and quote",
            "<style>.a{background:url(/s/a\\).jpg)} .b{background:url('/s/b\\'s.png')}</style>",
            QStringList{record("http://h/s/a).jpg", ClassJpeg), record("http://h/s/b's.png", ClassPng)});
        // Comments are skipped both as whole rules and inside a declaration, so neither old.jpg
        // nor no.jpg is found.
        row("comments",
            "<style>/* .old{background:url(/s/old.jpg)} */ .new{background:/* url(/s/no.jpg) */"
            "url(/s/new.jpg)}</style>",
            {record("http://h/s/new.jpg", ClassJpeg)});
        // Only the highest-resolution candidate is taken wherever it stands: here 3x, listed
        // second. Bare strings and url() both count as candidates.
        row("image-set, highest x",
            "<div style=\"background-image: image-set('/s/a-1x.jpg' 1x, url(/s/a-3x.jpg) 3x, '/s/a-2x.jpg' "
            "2x)\">",
            {record("http://h/s/a-3x.jpg", ClassJpeg)});
        // dpi and x share one scale; with CSS's 96dpi to 1x, 192dpi is 2x and beats the 1x
        // candidate.
        row("-webkit-image-set, dpi",
            "<style>.b{background:-webkit-image-set(url(/s/b.jpg) 1x, url(/s/b-hd.jpg) 192dpi)}</style>",
            {record("http://h/s/b-hd.jpg", ClassJpeg)});
        // A candidate with no resolution counts as 1x, so it beats 0.5x.
        row("image-set, bare candidate is 1x",
            "<div style='background-image:image-set(\"/s/c.png\", \"/s/c-half.png\" 0.5x)'>",
            {record("http://h/s/c.png", ClassPng)});
        // A candidate whose type() names a kind not saved is dropped before choosing, so the 2x
        // webp wins over the 4x image/jxl.
        row("image-set, types we do not save",
            "<div style='background-image:image-set(url(/s/d.jxl) type(\"image/jxl\") 4x, "
            "url(/s/d.webp) type(\"image/webp\") 2x)'>",
            {record("http://h/s/d.webp", ClassWebp)});
        // Four lazy-background attributes are read. The value may be a bare address or a url(),
        // quoted or not, and /bg/l2 with no ending is ClassPicture.
        row("lazy backgrounds",
            "<div data-bg=\"/bg/l1.jpg\"></div><div data-background=\"url(/bg/l2)\"></div>"
            "<section data-background-image=\"url('/bg/l3.png')\"></section><div data-bg-src=/bg/l4.webp>",
            QStringList{record("http://h/bg/l1.jpg", ClassJpeg), record("http://h/bg/l2", ClassPicture),
                        record("http://h/bg/l3.png", ClassPng), record("http://h/bg/l4.webp", ClassWebp)});
        // A tag's style and data-bg pictures come before its own href or src: a-bg, next.htm,
        // i-bg, i.jpg.
        row("style of a link and of an IMG, before their own",
            "<a href=next.htm style=\"background-image:url(/s/a-bg.jpg)\">x</a><img src=i.jpg "
            "data-bg=/s/i-bg.jpg>",
            QStringList{record("http://h/s/a-bg.jpg", ClassJpeg), record("http://h/a/next.htm", ClassPage),
                        record("http://h/s/i-bg.jpg", ClassJpeg), record("http://h/a/i.jpg", ClassJpeg)});
        // The same address from a style and from data-bg is listed once, at its first place.
        row("named twice, taken once",
            "<div style=\"background:url(/s/same.jpg)\"></div><div data-bg=/s/same.jpg>",
            {record("http://h/s/same.jpg", ClassJpeg)});
        // Imported style sheets, font sources, and SVG, font or style-sheet endings are refused,
        // even in a background or data-bg.
        row("style sheets, fonts, SVG never",
            "<style>@import url(/css/more.css); @font-face{src:url(/f/a.woff2) format(\"woff2\")}"
            ".x{background:url(/s/icons.svg)} .y{background-image:url(/f/b.woff)} "
            ".z{background:url(/css/x.css)}"
            "</style><div data-bg=/f/c.ttf>",
            none);
        // Only background properties are read; list-style-image, custom properties, content and
        // border-image give nothing.
        row("other properties not read",
            "<style>li{list-style-image:url(/s/bullet.png)} .q{--hero:url(/s/var.jpg);content:url(/s/c.jpg)}"
            "</style><div style=\"color:red; border-image:url(/s/border.png) 30\">",
            none);
        // data: addresses are refused in styles and in data-bg, in any case of the scheme.
        row("data: addresses never",
            "<div style=\"background:url(data:image/png;base64,iVBO)\"></div>"
            "<div data-bg=\"data:image/gif;base64,R0l\"></div><div "
            "data-bg=\"url('DATA:image/gif,x')\"></div>",
            none);
        // The title's quote never closes; the next < ends the tag, so the link and the later div
        // are still read.
        row("a quote left open in a tag ends at the next tag",
            "<div title=\"open <a href=next.htm>x</a><div style=\"background:url(/s/z.jpg)\">",
            QStringList{record("http://h/a/next.htm", ClassPage), record("http://h/s/z.jpg", ClassJpeg)});
        // A style block's inside is not markup: the link in its comment is not found, and after
        // </style> out.htm is.
        row("markup in a style block is none",
            "<style>/* <a href=\"in.htm\">x</a> */</style><a href=out.htm>y</a>",
            {record("http://h/a/out.htm", ClassPage)});
    }
    void styles()
    {
        QFETCH(QByteArray, html);
        QFETCH(QStringList, found);
        QCOMPARE(scan(html).found, found);
    }

    void scriptData_data()
    {
        addColumns();
        // Escaped slashes are unescaped, and the photo key makes the value a picture though it has
        // no ending; the https address stays absolute.
        row("escaped slashes, picture key",
            "<script>var data = {\"photo\": \"https:\\/\\/cdn.example\\/p\\/1\"};</script>",
            {record("https://cdn.example/p/1", ClassPicture)});
        row("unicode escapes",
            "<script type=\"application/json\">{\"full\":\"\\u002Fimg\\u002F7?w=2000\"}</script>",
            {record("http://h/img/7?w=2000", ClassPicture)});
        // A string with a picture ending is taken anywhere in a script, under no key, in either
        // quote and with a query after the ending.
        row("picture ending, anywhere",
            "<script>gallery.load([\"/g/1.jpg\", '/g/2.webp?v=1', \"pics/3.png\"]);</script>",
            QStringList{record("http://h/g/1.jpg", ClassJpeg), record("http://h/g/2.webp?v=1", ClassWebp),
                        record("http://h/a/pics/3.png", ClassPng)});
        // Thumbnail_URL matches because case, _ and - are ignored when keys are compared.
        row("key in any case, _ and - ignored",
            "<script>window.__DATA__ = {\"items\":[{\"Thumbnail_URL\":\"/t/9\",\"title\":\"x\"}]};</script>",
            {record("http://h/t/9", ClassPicture)});
        // Only the url inside the image object is taken; the article's and author's url values are
        // not, so url alone is no picture key.
        row("ld+json",
            "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"Article\","
            "\"url\":\"https://h/article/1\",\"image\":{\"@type\":\"ImageObject\",\"url\":\"https://h/media/"
            "55\"},"
            "\"author\":{\"url\":\"https://h/people/x\"}}</script>",
            {record("https://h/media/55", ClassPicture)});
        // Each string of an array under a picture key is taken; next is no picture key, so /page/2
        // is not.
        row("array under a picture key",
            "<script "
            "type=application/json>{\"images\":[\"/i/1\",\"https://c.example/i/2\"],\"next\":\"/page/2\"}"
            "</script>",
            QStringList{record("http://h/i/1", ClassPicture), record("https://c.example/i/2", ClassPicture)});
        // The src inside photos is taken whole with its %2F still encoded; /_next/image has no
        // ending, hence ClassPicture.
        row("__NEXT_DATA__",
            "<script id=\"__NEXT_DATA__\" "
            "type=\"application/json\">{\"props\":{\"pageProps\":{\"photos\":[{\"src\":"
            "\"/_next/image?url=%2Fp%2F1.jpg&w=3840\",\"width\":3840}]}}}</script>",
            {record("http://h/_next/image?url=%2Fp%2F1.jpg&w=3840", ClassPicture)});
        // The pushed string holds escaped script data that is unescaped and read again, so its src
        // gives /photos/42 while alt gives nothing.
        row("__next_f strings",
            "<script>self.__next_f.push([1,\"3:[\\\"$\\\",\\\"img\\\",null,{\\\"src\\\":\\\"/photos/42\\\","
            "\\\"alt\\\":\\\"Dock\\\"}]\\n\"])</script>",
            {record("http://h/photos/42", ClassPicture)});
        // A string assigned to .src is taken; one in an == comparison is not.
        row("assignment", "<script>img.src = \"/a/5\"; if (x.src == \"/a/6\") {}</script>",
            {record("http://h/a/5", ClassPicture)});
        // A string joined to anything with + or += is refused, on either side of the operator.
        row("concatenation never",
            "<script>var a = \"/img/\" + id + \".jpg\"; var b = base + \"/x/2.jpg\"; var c = \"/y/3.jpg\" + "
            "q;"
            "u += \"/z/4.jpg\";</script>",
            none);
        // Line and block comments are skipped, even when they hold a picture ending or a picture
        // key.
        row("comments never", "<script>// \"/c/1.jpg\"\n/* {\"image\": \"/c/2\"} */ var z = 1;</script>",
            none);
        // A template literal with a ${} part is refused; one without is taken like a string.
        row("template literals", "<script>el.src = `/t/${id}.jpg`; var t = `/t/plain.jpg`;</script>",
            {record("http://h/t/plain.jpg", ClassJpeg)});
        // The quote in the regular expression must not open a string: if it did, the next quote
        // would close it and /r/1.jpg would be read as code.
        row("a regular expression's quote", "<script>var r = /\"/g; var p = \"/r/1.jpg\";</script>",
            {record("http://h/r/1.jpg", ClassJpeg)});
        // .js and .css addresses are refused even under image, and /about under url is not taken.
        row("scripts and style sheets never",
            "<script>loader({src: \"/static/main.js\", image: \"/static/site.css\", url: "
            "\"/about\"})</script>",
            none);
        // A script's src is never taken, even with .jpg, and the body of a script that has a src
        // is not read, so /in/1.jpg is missing.
        row("a script's own address never",
            "<script src=\"/js/app.js\"></script><script src=\"/img/photo.jpg\">var x = "
            "\"/in/1.jpg\";</script>",
            none);
        // A text/template script is not read at all, not even the IMG markup inside it.
        row("templates not read", "<script type=\"text/template\"><img src=\"/tpl/1.jpg\"></script>", none);
        // Object keys are never taken as addresses, even with a picture ending or under image; the
        // url value beside them is.
        row("keys are not values",
            "<script>var m = {\"/k/1.jpg\": 1, image: {\"/k/2\": 1, url: \"/k/3\"}};</script>",
            {record("http://h/k/3", ClassPicture)});
        // A MIME type, a bare ending, a %s pattern, a string with a space, javascript: and data:
        // values, and the .jpegxl ending all fail as picture addresses.
        row("not addresses",
            "<script>var a = \"image/jpeg\", b = \".jpg\", c = \"%s.jpg\", d = \"a b.jpg\";"
            "var e = {image: \"javascript:go()\", photo: \"data:image/png,x\"}, f = "
            "\"/x/photo.jpegxl\";</script>",
            none);
        // Within a picture key's object only src is taken; link, html and the nested profile are
        // not.
        row("other keys inside a picture's value",
            "<script type=application/json>{\"photos\":[{\"src\":\"/p/1\",\"link\":\"/photo/1\","
            "\"html\":\"https://h/photos/1\",\"user\":{\"profile\":\"/u/ann\"}}]}</script>",
            {record("http://h/p/1", ClassPicture)});
        // The text before the first colon counts as a scheme however long, so this string is no
        // relative address and is refused.
        row("a long scheme is a scheme", "<script>var s = \"background-image:url(/x/a)b.jpg\";</script>",
            none);
    }
    void scriptData()
    {
        QFETCH(QByteArray, html);
        QFETCH(QStringList, found);
        QCOMPARE(scan(html).found, found);
    }

    // A thumbnails run takes thumbnails and their links, as before: styles
    // and scripts are not read.
    void thumbnailsRunReadsNoData()
    {
        const QByteArray html =
            "<style>.a{background:url(/s/a.jpg)}</style><div style=\"background:url(/s/b.jpg)\" "
            "data-bg=/s/c.jpg></div><script>var d = {image: \"/s/d.jpg\"};</script>"
            "<script type=application/json>{\"photo\": \"/s/e\"}</script>";
        // With thumbnails set, the style block, style attribute, data-bg, script and JSON pictures
        // are all left out.
        QCOMPARE(scan(html, true).found, none);
    }

    // A whole page of today's site: every picture its styles and data name,
    // in page order, and none of what is code, comment, font or style sheet.
    void wholePage_data()
    {
        QTest::addColumn<bool>("thumbnails");
        QTest::addColumn<QStringList>("found");
        // The file's pictures in page order, among them a page link and a logo with its declared
        // 120 by 40.
        QTest::newRow("any picture")
            << false
            << QStringList{record("http://h/img/hero.jpg", ClassJpeg),
                           record("http://h/img/badge@2x.png", ClassPng),
                           record("https://img.example.net/share/quayside?w=1200", ClassPicture),
                           record("https://img.example.net/hero/quay?w=2400&fm=webp", ClassPicture),
                           record("http://h/img/tiles/crane.webp", ClassWebp),
                           record("http://h/media/7f3a", ClassPicture),
                           record("http://h/thumbs/nets.jpg", ClassJpeg),
                           record("http://h/photo/nets.html", ClassPage),
                           record("http://h/img/logo.png", ClassPng, 120, 40),
                           record("https://img.example.net/photo/ropes", ClassPicture),
                           record("http://h/photo/gulls.avif?v=2", ClassAvif),
                           record("http://h/media/cover-9", ClassPicture)};
        // A thumbnails run keeps only the page link and the sized logo from the same file.
        QTest::newRow("thumbnails") << true
                                    << QStringList{record("http://h/photo/nets.html", ClassPage),
                                                   record("http://h/img/logo.png", ClassPng, 120, 40)};
    }
    void wholePage()
    {
        QFETCH(bool, thumbnails);
        QFETCH(QStringList, found);
        // The page is read from the test data directory given by a build-time macro; a failed open
        // stops the row.
        QFile file(QStringLiteral(SNAPDREDGE_TEST_DATA "/scan_data.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList result = scan(file.readAll(), thumbnails).found;
        QCOMPARE(result, found);
        // Each found text must survive fromText then toText unchanged, so every record the scan
        // writes can be read back.
        for (const QString &text : result)
            QCOMPARE(urlinfo::fromText(text).toText(), text);
    }

    // A reader that its receiver told to stop hands over nothing more, even
    // what it had begun to read.
    void readersStop_data()
    {
        // script picks the script reader over the style reader; each text holds two pictures,
        // reached in each row by a different path.
        QTest::addColumn<bool>("script");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("adjacent literals") << true << QByteArray("\"/a.jpg\" \"/b.jpg\"");
        QTest::newRow("literals read again")
            << true << QByteArray("self.__next_f.push([1,\"[\\\"/a.jpg\\\" \\\"/b.jpg\\\"]\"])");
        QTest::newRow("layers") << false << QByteArray("background: url(/a.jpg), url(/b.jpg)");
        QTest::newRow("rules") << false
                               << QByteArray(".a{background:url(/a.jpg)} .b{background:url(/b.jpg)}");
    }
    void readersStop()
    {
        QFETCH(bool, script);
        QFETCH(QByteArray, text);
        int calls = 0;
        // The sink counts its calls and returns false from the first one, telling the reader to
        // stop.
        const PictureSink stop = [&calls](const QString &, int) {
            ++calls;
            return false;
        };
        if (script)
            readScriptPictures(text, scriptBudgetPerPage, stop);
        else
            readStylePictures(text, stop);
        // Exactly one call: the second picture never reaches the sink, even one the reader had
        // begun.
        QCOMPARE(calls, 1);
    }

    // A page that sets a minimum size declares none for these: they are left
    // out as an IMG without WIDTH and HEIGHT is.
    void declaredSizeRefuses()
    {
        // minWidth 10, with no size declared by the style or by the script.
        const ScanResult result = scan("<div style=\"background:url(/s/a.jpg)\"></div>"
                                       "<script>var p = {image: \"/s/b\"};</script>",
                                       false, 0, 10);
        QCOMPARE(result.found, none);
        // Both are listed as bare addresses in refusedBySize, in page order, rather than as
        // records.
        QCOMPARE(result.refusedBySize, (QStringList{"http://h/s/a.jpg", "http://h/s/b"}));
    }

    // Pages built to break a reader: each completes, takes what a browser
    // would, and nothing from the broken part.
    void hostilePages_data()
    {
        addColumns();
        // The attribute's closing quote ends the unclosed url(, and the address is still taken.
        row("url( left open in an attribute", "<div style=\"background:url(/s/open.jpg\">",
            {record("http://h/s/open.jpg", ClassJpeg)});
        // The block and its string both run to the end of the page; the address is still taken,
        // after the IMG before it.
        row("style block left open", "<img src=a.jpg><style>.a{background:url(\"/s/open.png",
            QStringList{record("http://h/a/a.jpg", ClassJpeg), record("http://h/s/open.png", ClassPng)});
        // The unclosed comment ends at </style>, so b.jpg is skipped but the IMG after the block
        // is read.
        row("CSS comment left open",
            "<style>.a{background:url(/s/a.jpg)} /* .b{background:url(/s/b.jpg)}</style><img src=after.jpg>",
            QStringList{record("http://h/s/a.jpg", ClassJpeg), record("http://h/a/after.jpg", ClassJpeg)});
        // The space makes the first unquoted url() invalid; that declaration is dropped up to the
        // semicolon and the next one's c.jpg is taken.
        row("bad url", "<div style=\"background:url(/s/a b.jpg) ; background-image:url(/s/c.jpg)\">",
            {record("http://h/s/c.jpg", ClassJpeg)});
        // The missing ) of image-set does not stop 2x being chosen, and the .b rule after it is
        // read.
        row("image-set left open",
            "<style>.a{background:image-set(url(/s/1.jpg) 1x, url(/s/2.jpg) 2x}"
            ".b{background:url(/s/3.jpg)}</style>",
            QStringList{record("http://h/s/2.jpg", ClassJpeg), record("http://h/s/3.jpg", ClassJpeg)});
        // A newline ends the first string unclosed, so it is refused and reading resumes with the
        // next line.
        row("string broken by a line", "<script>var p = \"/u/1.jpg\nvar q = \"/u/2.jpg\";</script>",
            {record("http://h/u/2.jpg", ClassJpeg)});
        // The unclosed comment ends at </script>: 3.jpg before it is found, 4.jpg within it is
        // not, and the IMG after is read.
        row("script comment left open",
            "<script>var a = \"/u/3.jpg\"; /* \"/u/4.jpg\"</script><img src=after.jpg>",
            QStringList{record("http://h/u/3.jpg", ClassJpeg), record("http://h/a/after.jpg", ClassJpeg)});
        // Nested template parts left open still yield the string inside them, and </script> ends
        // the script.
        row("template left open", "<script>var a = `${`${\"/u/5.jpg\"</script><img src=after.jpg>",
            QStringList{record("http://h/u/5.jpg", ClassJpeg), record("http://h/a/after.jpg", ClassJpeg)});
        // A script with no </script> yields nothing, while the IMG before it is kept.
        row("script left open", "<img src=before.jpg><script>var a = \"/u/6.jpg\";",
            {record("http://h/a/before.jpg", ClassJpeg)});
        // 10,000 arrays, then 10,000 objects, around a picture: the scan completes and finds
        // /deep/1 by its key and /deep/2.jpg by its ending.
        row("JSON nested 10,000 deep",
            "<script type=\"application/json\">" + QByteArray(10000, '[') + "{\"image\":\"/deep/1\"}" +
                QByteArray(10000, ']') + QByteArray("{\"a\":").repeated(10000) + "\"/deep/2.jpg\"" +
                QByteArray(10000, '}') + "</script>",
            QStringList{record("http://h/deep/1", ClassPicture), record("http://h/deep/2.jpg", ClassJpeg)});
        // 10,000 braces never closed still let image give /deep/3, and the IMG after the script is
        // read.
        row("nesting left open",
            "<script>" + QByteArray(10000, '{') + "image: \"/deep/3\"</script><img src=z.jpg>",
            QStringList{record("http://h/deep/3", ClassPicture), record("http://h/a/z.jpg", ClassJpeg)});
        // 5,000 nested template openings yield nothing, and the page goes on to the IMG.
        row("templates nested deep",
            "<script>" + QByteArray("`${").repeated(5000) + "</script><img src=z.jpg>",
            {record("http://h/a/z.jpg", ClassJpeg)});
        // The lone surrogate escape under image gives nothing, the braced escape in b becomes one
        // character, and c's string, ended by a backslash before </script>, is refused.
        row("broken escapes",
            "<script>var a = {image: \"\\uD83D\", b: \"/e/\\u{1F600}.jpg\", c: \"/e/2.jpg\\</script><img "
            "src=z.jpg>",
            QStringList{record(QString::fromUtf8("http://h/e/\xf0\x9f\x98\x80.jpg"), ClassJpeg),
                        record("http://h/a/z.jpg", ClassJpeg)});
    }
    void hostilePages()
    {
        QFETCH(QByteArray, html);
        QFETCH(QStringList, found);
        QCOMPARE(scan(html).found, found);
    }

    // A script of 16 MiB: what lies within the page's script budget is
    // found, what lies beyond it is not, and the page goes on after it.
    void hugeScript()
    {
        QByteArray script = "var a = \"/big/first.jpg\";\n";
        const QByteArray filler = "var x = [1, 2, 3, \"text\", {k: 'v'}];  // filler\n";
        auto fillTo = [&](qsizetype size) {
            while (script.size() < size)
                script += filler;
        };
        // Filler lines bring the script to at least 1 MiB (1 << 20 = 1,048,576 bytes) before the
        // next marker, and likewise to 8 and 16 MiB.
        fillTo(1 << 20);
        script += "var b = {photo: \"/big/at-1-mib\"};\n";
        fillTo(8 << 20);
        script += "var c = \"/big/at-8-mib.jpg\";\n";
        fillTo(16 << 20);
        script += "var d = \"/big/last.jpg\";\n";
        const ScanResult result =
            scan("<script>" + script + "</script><img src=after.jpg><title>Still read</title>");
        // The 1 MiB picture is found but the 8 MiB one is not, so the page's script budget ends
        // between them.
        QCOMPARE(result.found, (QStringList{record("http://h/big/first.jpg", ClassJpeg),
                                            record("http://h/big/at-1-mib", ClassPicture),
                                            record("http://h/a/after.jpg", ClassJpeg)}));
        // The title after the script is still read; the expected Stillread has the title's space
        // removed.
        QCOMPARE(result.searchName.value_or(QString()), QStringLiteral("Stillread"));
    }

    // The budget is the page's, not each script's: many scripts share it.
    void budgetSharedByScripts()
    {
        // Each block is a little over 1 MiB, less than the 1 MiB mark hugeScript finds; eight of
        // them pass the 8 MiB mark it does not reach.
        const QByteArray block = "<script>var x = \"" + QByteArray(1 << 20, 'x') + "\";</script>";
        const QByteArray html =
            block.repeated(8) + "<script>var p = \"/late/1.jpg\";</script><img src=after.jpg>";
        // /late/1.jpg is refused only because the scripts share one budget; the IMG outside them
        // is still found.
        QCOMPARE(scan(html).found, QStringList{record("http://h/a/after.jpg", ClassJpeg)});
    }

    // 100,000 pictures in one page's data: maxFound bounds them like IMGs,
    // and a title after them still names the search.
    void manyPicturesBounded()
    {
        QByteArray data = "<script type=\"application/json\">{\"images\":[";
        // A comma goes before every element but the first: "/p/0","/p/1",...
        for (int i = 0; i < 100000; ++i)
            data += (i ? ",\"/p/" : "\"/p/") + QByteArray::number(i) + "\"";
        data += "]}</script><title>Late</title>";
        // maxFound 100 keeps the first 100 in order, ending at /p/99, and the title after them
        // still names the search.
        const ScanResult result = scan(data, false, 100);
        QCOMPARE(result.found.size(), 100);
        QCOMPARE(result.found.last(), record("http://h/p/99", ClassPicture));
        QCOMPARE(result.searchName.value_or(QString()), QStringLiteral("Late"));
        // Without maxFound all 100,000 are listed.
        QCOMPARE(scan(data).found.size(), 100000);
    }
};

QTEST_GUILESS_MAIN(TestStyleScript)
#include "tst_stylescript.moc"
