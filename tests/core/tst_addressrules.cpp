/*
 * Table-driven Qt tests of the address helpers. They cover the folder and site root of an address,
 * resolving a reference against a base page, and rewriting the leading address of urlinfo text.
 * They also cover classing an address by its ending, spotting non-picture endings, normalising a
 * typed start address, path joins and reading Content-Length. Each _data slot fills rows that its
 * partner fetches and compares. resolve and shortcutAgreesWithQUrl require resolveAddress and
 * resolveAddressGeneral to give identical text.
 */
#include "html/addressresolution.h"
#include "html/addressrules.h"
#include "html/urlinfo.h"

#include <QTest>

class TestAddressRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void folder_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("folder");
        // The folder keeps everything up to and including the last slash before any query, so a
        // slash inside the query does not count.
        QTest::newRow("page") << "http://h/dir/page.htm"
                              << "http://h/dir/";
        QTest::newRow("host only") << "http://h"
                                   << "http://h/";
        QTest::newRow("folder") << "http://h/dir/"
                                << "http://h/dir/";
        QTest::newRow("slash in the query") << "http://h/cgi/show?img=a/b.jpg"
                                            << "http://h/cgi/";
        QTest::newRow("query after the host") << "http://h?x=1"
                                              << "http://";
        // With no slash at all the folder is empty.
        QTest::newRow("no slash") << "page.htm"
                                  << "";
    }
    void folder()
    {
        QFETCH(QString, address);
        QFETCH(QString, folder);
        QCOMPARE(addressFolder(address), folder);
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("resolved");
        const QString page = QStringLiteral("http://h/a/b/page.htm");
        QTest::newRow("file name") << page << "pic.jpg"
                                   << "http://h/a/b/pic.jpg";
        QTest::newRow("root-relative") << page << "/img/pic.jpg"
                                       << "http://h/img/pic.jpg";
        QTest::newRow("one up") << page << "../pic.jpg"
                                << "http://h/a/pic.jpg";
        QTest::newRow("two up") << page << "../../pic.jpg"
                                << "http://h/pic.jpg";
        // Extra ".." steps stop at the root: four steps up from /a/b/ still give /pic.jpg.
        QTest::newRow("never above the root") << page << "../../../../pic.jpg"
                                              << "http://h/pic.jpg";
        QTest::newRow("up from the root") << "http://h/"
                                          << "../x.htm"
                                          << "http://h/x.htm";
        QTest::newRow("dot") << page << "./pic.jpg"
                             << "http://h/a/b/pic.jpg";
        // Dot segments are removed in order, so x/./y/../ becomes x/.
        QTest::newRow("dots inside") << page << "x/./y/../pic.jpg"
                                     << "http://h/a/b/x/pic.jpg";
        // A query-only reference keeps the whole page path and puts its query after it.
        QTest::newRow("query goes to the page") << page << "?page=2"
                                                << "http://h/a/b/page.htm?page=2";
        QTest::newRow("query against a folder") << "http://h/a/b/"
                                                << "?page=2"
                                                << "http://h/a/b/?page=2";
        QTest::newRow("fragment dropped") << page << "pic.htm#top"
                                          << "http://h/a/b/pic.htm";
        // A fragment alone resolves to the base page itself, since fragments are dropped.
        QTest::newRow("fragment only") << page << "#top" << page;
        // A reference starting with // takes the base's scheme and its own host.
        QTest::newRow("protocol-relative") << "http://h/a/"
                                           << "//k/x.jpg"
                                           << "http://k/x.jpg";
        QTest::newRow("protocol-relative keeps https") << "https://h/a/"
                                                       << "//k/x.jpg"
                                                       << "https://k/x.jpg";
        QTest::newRow("absolute") << page << "http://k/x.jpg"
                                  << "http://k/x.jpg";
        QTest::newRow("absolute https") << page << "https://k/x.jpg"
                                        << "https://k/x.jpg";
        // Scheme and host are lowered; paths keep their case.
        QTest::newRow("upper-case scheme") << "http://h/a/"
                                           << "HTTP://k/x.jpg"
                                           << "http://k/x.jpg";
        QTest::newRow("upper-case host") << page << "http://K.Example/x.jpg"
                                         << "http://k.example/x.jpg";
        QTest::newRow("host without path") << page << "http://k"
                                           << "http://k/";
        QTest::newRow("www is relative") << page << "www.k/x.jpg"
                                         << "http://h/a/b/www.k/x.jpg";
        QTest::newRow("blank kept") << page << "my pic.jpg"
                                    << "http://h/a/b/my pic.jpg";
        // Encoded blanks are decoded and plain blanks kept, except a trailing encoded blank, which
        // stays encoded as the last row shows.
        QTest::newRow("encoded blank made readable") << page << "my%20pic.jpg"
                                                     << "http://h/a/b/my pic.jpg";
        QTest::newRow("non-ASCII kept") << page << QString::fromUtf8("caf\xc3\xa9.jpg")
                                        << QString::fromUtf8("http://h/a/b/caf\xc3\xa9.jpg");
        // Blanks at the ends are cut and line breaks inside removed before resolving.
        QTest::newRow("surrounding blanks cut") << page << "  pic.jpg\n"
                                                << "http://h/a/b/pic.jpg";
        QTest::newRow("line break inside dropped") << page << "pi\nc.jpg"
                                                   << "http://h/a/b/pic.jpg";
        QTest::newRow("port kept") << page << "http://k:8080/x.jpg"
                                   << "http://k:8080/x.jpg";
        // A host with an empty label between dots makes the result empty.
        QTest::newRow("bad host") << page << "http://a..b/x.jpg"
                                  << "";
        // "**" would read as the start of a link target in the urlinfo text.
        QTest::newRow("double star encoded") << page << "a**b.jpg"
                                             << "http://h/a/b/a%2A%2Ab.jpg";
        QTest::newRow("trailing encoded blank stays encoded") << page << "pic%20"
                                                              << "http://h/a/b/pic%20";
    }
    void resolve()
    {
        QFETCH(QString, base);
        QFETCH(QString, reference);
        QFETCH(QString, resolved);
        QCOMPARE(resolveAddress(base, reference), resolved);
        // Both resolvers must give the same answer for every row.
        QCOMPARE(resolveAddressGeneral(base, reference), resolved);
    }

    void resolveUrlinfoText_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("resolved");
        // Only the first field, before the first "|", is resolved. The "../big.htm" after "**" and
        // the address after "*#" stay as written.
        QTest::newRow("only the leading address")
            << "http://h/a/b/page.htm"
            << "t/s.jpg|0|80|60|0|**../big.htm|2|0|0|0|*#http://h/a/b/page.htm|"
            << "http://h/a/b/t/s.jpg|0|80|60|0|**../big.htm|2|0|0|0|*#http://h/a/b/page.htm|";
        QTest::newRow("through QUrl") << "http://h/a/b/page.htm"
                                      << "../big.jpg|0|0|0|0|*#http://h/x/|"
                                      << "http://h/a/big.jpg|0|0|0|0|*#http://h/x/|";
        QTest::newRow("placeholder against a page") << "http://h/a/b/page.htm?x=1"
                                                    << "*#bbb.html|"
                                                    << "http://h/a/b/*#bbb.html|";
        QTest::newRow("placeholder against a folder") << "http://h/a/"
                                                      << "*#bbb.html|"
                                                      << "http://h/a/*#bbb.html|";
    }
    void resolveUrlinfoText()
    {
        QFETCH(QString, base);
        QFETCH(QString, text);
        QFETCH(QString, resolved);
        QCOMPARE(resolveAddress(base, text), resolved);
    }

    void placeholderReadsBackAsPictureOfTheFolder()
    {
        // Read back, the placeholder line keeps the joined address, takes the text after "*#" as
        // referrer and has no link target.
        const urlinfo info = urlinfo::fromText(resolveAddress(u"http://h/a/p.htm", u"*#bbb.html|"));
        QCOMPARE(info.address, QStringLiteral("http://h/a/*#bbb.html"));
        QCOMPARE(info.referrer, QStringLiteral("bbb.html"));
        QVERIFY(!info.hasLinkTarget);
    }

    // The shortcut for plain file names and plain absolute addresses must give
    // exactly what QUrl gives; every base is tried with every reference, so the
    // near misses of the shortcut (upper case, dots, colons, ports, IDNA, IPv4,
    // encoded characters) meet both kinds of base.
    void shortcutAgreesWithQUrl()
    {
        // The bases include odd and out-of-range ports, numeric hosts, doubled slashes, a
        // fragment, a query holding dots, text that is no address, and the empty string.
        const QStringList bases = {
            "http://h/a/b/page.htm",
            "http://h/a/b/",
            "https://www.example.com/gallery/index.php?cat=3&p=2",
            "http://h",
            "http://h/",
            "http://H/a/",
            "http://h:8080/a/",
            "http://xn--bcher-kva.de/a/",
            "http://127.1/a/",
            "http://a-b.c9/x y/p.htm",
            "http://h/a/./b/",
            "http://h/a/b/p.htm#frag",
            "http://h//a//",
            "http://h/a//b/c/p.htm",
            "http://127.0.0.1:18082/ch01/p000.html",
            "http://10.0.0.1/a/",
            "http://1.2.3.04/a/",
            "http://1.2.3/a/",
            "http://256.1.1.1/a/",
            "http://1.2.3.4.5/a/",
            "http://h:80/a/",
            "https://h:443/a/",
            "http://h:0/a/",
            "http://h:080/a/",
            "http://h:65536/a/",
            "http://h:/a/",
            "http://h:8a/a/",
            "http://h/a/b/p.htm?x=../../y",
            "not an address",
            "",
        };
        // The references mix dot segments at every depth, colons before and after a slash, encoded
        // characters, absolute addresses with users, ports and numeric hosts, other schemes, and
        // the empty string.
        const QStringList references = {
            "pic.jpg",
            "t/small.jpg",
            "show.php?id=1&x=a/../b",
            "/img/pic.jpg",
            "//k/x.jpg",
            "?page=2",
            "../pic.jpg",
            "./pic.jpg",
            "../../a/pic.jpg",
            "../../../../../pic.jpg",
            ".././../a/b.htm?x=1",
            "../",
            "../..",
            "./",
            "..//x.jpg",
            ".//x.jpg",
            "../a/../b.jpg",
            "../a:b",
            "../?q",
            "../#f",
            "../my pic.jpg",
            "...jpg",
            ".hidden/x",
            "a/..b/c",
            "a/.",
            "a/..",
            "a:b/c",
            "a/b:c",
            "p.php?u=http://k/x",
            "my pic.jpg",
            "a%41b.jpg",
            "a%2fb",
            "x'y(z)!$*+,;=@~.jpg",
            "a**b",
            "http://k/x.jpg",
            "https://k/",
            "http://k",
            "http://K/x",
            "http://k:80/x",
            "http://user@k/x",
            "http://k./x",
            "http://-k/x",
            "http://1.2.3.4/x",
            "http://1.2.3.4:8080/x/../y",
            "http://127.0.0.1:18082/a/b.png",
            "http://01.2.3.4/x",
            "http://k:443/x",
            "https://k:443/x",
            "http://k:99999/x",
            "http://k.0x1/x",
            "http://xn--bcher-kva.de/",
            "http://a.b-c.d/x?y=/../z",
            "http://k/a/../b",
            "http://k/a//b",
            "http://k/x?",
            "http://k/x y",
            "mailto:x@k",
            "HTTP:x",
            "http:x",
            "a?b#c",
            "",
        };
        for (const QString &base : bases) {
            for (const QString &reference : references) {
                // The failure message names the pair, so a mismatch shows which base and reference
                // disagreed.
                const QByteArray what = (base + QStringLiteral(" + ") + reference).toUtf8();
                QVERIFY2(resolveAddress(base, reference) == resolveAddressGeneral(base, reference),
                         what.constData());
            }
        }
    }

    void addressClass_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("expected");
        QTest::newRow("JPG upper case") << "photo.JPG" << int(ClassJpeg);
        QTest::newRow("jpeg") << "photo.jpeg" << int(ClassJpeg);
        // addressClass reads the end of the whole address, so no dot is needed before "jpg".
        QTest::newRow("no dot needed") << "http://h/imagejpg" << int(ClassJpeg);
        QTest::newRow("gif") << "anim.gif" << int(ClassGif);
        QTest::newRow("png") << "logo.png" << int(ClassPng);
        QTest::newRow("html") << "index.html" << int(ClassPage);
        QTest::newRow("folder") << "http://h/dir/" << int(ClassPage);
        // exe, mpeg and mpg class as other, while avi and an address with no known ending count as
        // pages.
        QTest::newRow("exe") << "setup.exe" << int(ClassOther);
        QTest::newRow("mpeg") << "clip.mpeg" << int(ClassOther);
        QTest::newRow("mpg") << "clip.mpg" << int(ClassOther);
        QTest::newRow("avi is a page") << "movie.avi" << int(ClassPage);
        QTest::newRow("no extension") << "http://h/view" << int(ClassPage);
        // Any question mark makes the address a page, whether a picture ending comes before or
        // after it.
        QTest::newRow("question mark decides first") << "show.php?id=1.jpg" << int(ClassPage);
        QTest::newRow("query after a picture") << "image.jpg?w=100" << int(ClassPage);
        QTest::newRow("empty") << "" << int(ClassPage);
    }
    void addressClass()
    {
        QFETCH(QString, address);
        QFETCH(int, expected);
        QCOMPARE(::addressClass(address), expected);
    }

    // Where a page uses an address as a picture, its ending (before any query)
    // names the class, else the answer will.
    void pictureClassOf_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("expected");
        // Unlike addressClass, pictureClassOf cuts the query and fragment before reading the
        // ending, and upper-case endings still match.
        QTest::newRow("jpg") << "http://h/a/x.JPG" << int(ClassJpeg);
        QTest::newRow("query after the ending") << "https://cdn.example/x.jpg?v=3" << int(ClassJpeg);
        QTest::newRow("fragment after the ending") << "x.png#top" << int(ClassPng);
        QTest::newRow("webp with query") << "/p/a.webp?w=800&h=600" << int(ClassWebp);
        QTest::newRow("avif") << "a.avif" << int(ClassAvif);
        // Without a picture ending the answer is ClassPicture, even when the query or a page
        // ending suggests a format.
        QTest::newRow("format only in the query") << "/img/101?w=1600&fm=jpg" << int(ClassPicture);
        QTest::newRow("no ending") << "/full/4" << int(ClassPicture);
        QTest::newRow("a page's ending") << "/photo/abc.html" << int(ClassPicture);
        QTest::newRow("query only") << "?id=7.gif" << int(ClassPicture);
        QTest::newRow("empty") << "" << int(ClassPicture);
    }
    void pictureClassOf()
    {
        QFETCH(QString, address);
        QFETCH(int, expected);
        QCOMPARE(::pictureClassOf(address), expected);
    }

    // What styles and script data may never take for a picture, by the ending
    // of the file name.
    void fileEndings_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("nonPicture");
        // The ending is read from the last path segment only, after the query and fragment are
        // cut, and keeps its case.
        QTest::newRow("font with query") << "/f/a.woff2?v=1"
                                         << "woff2" << true;
        QTest::newRow("style sheet") << "https://h/site.CSS"
                                     << "CSS" << true;
        QTest::newRow("vector drawing") << "icons.svg#star"
                                        << "svg" << true;
        QTest::newRow("script") << "/static/main.js"
                                << "js" << true;
        QTest::newRow("picture") << "/p/1.jpg"
                                 << "jpg" << false;
        QTest::newRow("program that makes pictures") << "/thumb.php?id=3"
                                                     << "php" << false;
        // No ending in the path means not a non-picture file, whatever the query says.
        QTest::newRow("no ending") << "/img/101?fm=css"
                                   << "" << false;
        QTest::newRow("dot in a folder only") << "/v1.2/photo"
                                              << "" << false;
        // A name that is only a dot and an ending, or an ending of digits only, counts as having
        // no ending.
        QTest::newRow("name that is an ending") << "/f/.css"
                                                << "" << false;
        QTest::newRow("digits only") << "/img/photo.1600"
                                     << "" << false;
    }
    void fileEndings()
    {
        QFETCH(QString, address);
        QFETCH(QString, ending);
        QFETCH(bool, nonPicture);
        QCOMPARE(fileEnding(address).toString(), ending);
        QCOMPARE(namesNonPictureFile(address), nonPicture);
    }

    void normaliseStartAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("no scheme") << "www.h"
                                   << "http://www.h/";
        QTest::newRow("folder gets its slash") << "http://h/gallery"
                                               << "http://h/gallery/";
        QTest::newRow("file unchanged") << "http://h/a.htm"
                                        << "http://h/a.htm";
        QTest::newRow("query unchanged") << "http://h/cgi?id=3"
                                         << "http://h/cgi?id=3";
        QTest::newRow("https kept") << "https://h/"
                                    << "https://h/";
        QTest::newRow("https host gets its slash") << "https://h"
                                                   << "https://h/";
        // Only the scheme is lowered; the host keeps its case.
        QTest::newRow("upper-case scheme lowered") << "HTTP://H"
                                                   << "http://H/";
        // Blanks around the typed text are cut first.
        QTest::newRow("blanks around") << "  h/pics  "
                                       << "http://h/pics/";
        QTest::newRow("host and port without scheme") << "localhost:8080/x.htm"
                                                      << "http://localhost:8080/x.htm";
    }
    void normaliseStartAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QCOMPARE(::normaliseStartAddress(typed), normalised);
    }

    void siteRoot_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("root");
        QTest::newRow("page") << "http://h/a/b.htm"
                              << "http://h/";
        QTest::newRow("https") << "https://h/a/"
                               << "https://h/";
        QTest::newRow("host without slash") << "http://h"
                                            << "http://";
        QTest::newRow("no scheme") << "h/a/b"
                                   << "h/";
        QTest::newRow("no slash at all") << "h"
                                         << "h";
        QTest::newRow("empty") << ""
                               << "";
    }
    void siteRoot()
    {
        QFETCH(QString, address);
        QFETCH(QString, root);
        QCOMPARE(::siteRoot(address), root);
    }

    void paths()
    {
        // pathJoin appends the name to a folder ending in a slash. fileNameOfPath gives the text
        // after the last slash, which is empty when the path ends in one.
        QCOMPARE(pathJoin(u"/pics/mypic/", u"a.jpg"), QStringLiteral("/pics/mypic/a.jpg"));
        QCOMPARE(fileNameOfPath(u"/sites/h.sit"), QStringLiteral("h.sit"));
        QCOMPARE(fileNameOfPath(u"h.sit"), QStringLiteral("h.sit"));
        QCOMPARE(fileNameOfPath(u"/sites/"), QString());
    }

    void contentLength_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("length");
        // The field name is matched regardless of case, even with no line break before it, as long
        // as a colon follows after optional blanks.
        QTest::newRow("usual") << "HTTP/1.1 200 OKContent-Length: 5120Content-Type: image/jpeg" << 5120;
        QTest::newRow("no blank after the colon") << "Content-Length:5120" << 5120;
        QTest::newRow("lower case, several blanks") << "content-length:   42\r\n" << 42;
        QTest::newRow("blank before the colon") << "CONTENT-LENGTH : 7" << 7;
        QTest::newRow("missing") << "HTTP/1.1 200 OKContent-Type: text/html" << 0;
        // The first match is followed by "-Hint", not a colon, so the search moves on to the real
        // field and reads 9.
        QTest::newRow("name without colon skipped") << "X-Content-Length-Hint: 1Content-Length: 9" << 9;
        // A value that is not a number, or does not fit in 32 bits, gives 0, the same as a missing
        // field.
        QTest::newRow("not a number") << "Content-Length: none" << 0;
        QTest::newRow("beyond 32 bits") << "Content-Length: 99999999999" << 0;
    }
    void contentLength()
    {
        QFETCH(QString, header);
        QFETCH(int, length);
        QCOMPARE(::contentLength(header), length);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAddressRules)
#include "tst_addressrules.moc"
