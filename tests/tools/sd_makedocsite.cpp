// Writes a documentation site into a folder, for benchmarks against other
// harvesters: the shape of a program's HTML manual. An index links to
// chapters; each chapter links to its pages; every page carries the same
// four navigation pictures, links to its neighbours, its chapter and the
// index, holds two or three small PNGs of its own (screenshots and icons of
// a few kilobytes), and every twentieth page one large JPEG photograph.
//   index.html (level 1) -> chNN.html (level 2) -> chNN/pNNN.html (level 3)
// Every picture but the navigation ones has a name and content of its own.
#include "support/testimages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// Any failure to open the file, or a short write, ends the whole tool with status 1, so a
// half-written site is never reported as finished.
void write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Zero-pads to at least `width` digits without truncating: number(7, 3) gives "007", number(1234,
// 3) gives "1234".
QByteArray number(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')).toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: sd_makedocsite FOLDER PAGES\n");
        return 2;
    }
    const QString root = args.at(1);
    const int pages = args.at(2).toInt();
    // About 58 pages per chapter, but at least one chapter: 300 pages give 5 chapters, 40 pages
    // give 1, and a PAGES of 0 or a non-number gives one empty chapter.
    const int chapters = qMax(1, pages / 58);
    // mkpath also creates the root itself, which every later write into root and the chapter
    // folders relies on.
    QDir().mkpath(root + QStringLiteral("/images"));

    // The four navigation pictures are written once, with seeds 900 to 903, and every page links
    // to these same files.
    const QList<QByteArray> navigation = {"home", "prev", "next", "up"};
    for (int i = 0; i < navigation.size(); ++i)
        write(root + QStringLiteral("/images/") + QString::fromUtf8(navigation.at(i)) +
                  QStringLiteral(".png"),
              TestImages::png(24, 24, 900 + i));
    // `toRoot` is the prefix from the page's folder to the site root: empty for the index and
    // chapters, "../" for pages inside chNN/. The Up link is always present; Prev and Next are
    // left out when their target is empty.
    const auto navigationBar = [&](const QByteArray &up, const QByteArray &prev, const QByteArray &next,
                                   const QByteArray &toRoot) {
        QByteArray bar = "<div class=\"navheader\"><a href=\"" + toRoot + "index.html\"><img src=\"" +
                         toRoot + "images/home.png\" alt=\"Home\"></a>";
        bar += "<a href=\"" + up + "\"><img src=\"" + toRoot + "images/up.png\" alt=\"Up\"></a>";
        if (!prev.isEmpty())
            bar += "<a href=\"" + prev + "\"><img src=\"" + toRoot + "images/prev.png\" alt=\"Prev\"></a>";
        if (!next.isEmpty())
            bar += "<a href=\"" + next + "\"><img src=\"" + toRoot + "images/next.png\" alt=\"Next\"></a>";
        return bar + "</div>\n";
    };

    // The index's Up link points at itself and it has no Prev.
    QByteArray index = "<html><head><title>Reference manual</title></head><body>\n" +
                       navigationBar("index.html", {}, "ch01.html", {}) + "<h1>Reference manual</h1><ul>\n";
    // Counts every picture file written, starting with the four navigation ones.
    int pictures = navigation.size();
    // Page numbers run on across chapters rather than restarting, so every page name is unique.
    int page = 0;
    for (int c = 1; c <= chapters; ++c) {
        const QByteArray ch = "ch" + number(c, 2);
        QDir(root).mkpath(QString::fromUtf8(ch));
        index += "<li><a href=\"" + ch + ".html\">Chapter " + QByteArray::number(c) + "</a></li>\n";
        QByteArray chapter =
            "<html><head><title>Chapter " + QByteArray::number(c) + "</title></head><body>\n" +
            navigationBar("index.html", c > 1 ? "ch" + number(c - 1, 2) + ".html" : QByteArray(),
                          c < chapters ? "ch" + number(c + 1, 2) + ".html" : QByteArray(), {}) +
            "<h1>Chapter " + QByteArray::number(c) + "</h1><dl>\n";
        const int first = page;
        // Each chapter takes pages/chapters pages and the last one takes the remainder: 125 pages
        // give 2 chapters of 62, so chapter 1 holds pages 0 to 61 and chapter 2 holds pages 62 to
        // 124.
        const int last = c == chapters ? pages : qMin(pages, page + pages / chapters);
        for (; page < last; ++page) {
            const QByteArray name = "p" + number(page, 3) + ".html";
            chapter +=
                "<dt><a href=\"" + ch + "/" + name + "\">Section " + QByteArray::number(page) + "</a></dt>\n";
            // Prev and Next stay within the chapter: the first page has no Prev and the last has
            // no Next. Up leads to ../chNN.html.
            QByteArray html =
                "<html><head><title>Section " + QByteArray::number(page) +
                "</title><link rel=\"stylesheet\" href=\"../style.css\"></head><body>\n" +
                navigationBar("../" + ch + ".html",
                              page > first ? "p" + number(page - 1, 3) + ".html" : QByteArray(),
                              page + 1 < last ? "p" + number(page + 1, 3) + ".html" : QByteArray(), "../") +
                "<h2>Section " + QByteArray::number(page) + "</h2>\n<p>" +
                QByteArray("Text of the section, as a manual has it. ").repeated(12) + "</p>\n";
            // Pages divisible by 4 get two pictures of their own and the rest get three: page 0
            // gets 2 and page 1 gets 3.
            const int own = 2 + (page % 4 != 0 ? 1 : 0);
            for (int i = 0; i < own; ++i) {
                const QByteArray file = "s" + number(page, 3) + "-" + QByteArray::number(i) + ".png";
                // Screenshots of 2 to 20 KB.
                const int w = 60 + (page * 7 + i * 13) % 140;
                // Widths run from 60 to 199 with a 4:3 shape. Page 5, picture 1 gives w = 60 + (35
                // + 13) % 140 = 108, so 108×81. The seed page*4+i differs for every picture,
                // because i stays below 4.
                write(root + u'/' + QString::fromUtf8(ch) + u'/' + QString::fromUtf8(file),
                      TestImages::png(w, w * 3 / 4, page * 4 + i));
                html += "<div class=\"figure\"><img src=\"" + file + "\" alt=\"Figure\"></div>\n";
                ++pictures;
            }
            // Pages 0, 20, 40 and so on get a photograph of 200 KB plus (page % 7) × 30 KB: page 0
            // gets 200 KB and page 20 gets 200 + 6 × 30 = 380 KB.
            if (page % 20 == 0) {
                const QByteArray file = "photo" + number(page, 3) + ".jpg";
                write(root + u'/' + QString::fromUtf8(ch) + u'/' + QString::fromUtf8(file),
                      TestImages::jpegOfSize(200 * 1024 + (page % 7) * 30 * 1024, 5000 + page));
                html += "<p><img src=\"" + file + "\" alt=\"Photograph\"></p>\n";
                ++pictures;
            }
            html += "<p>See also <a href=\"../index.html\">the contents</a>.</p></body></html>\n";
            // The page is written only after all of its pictures.
            write(root + u'/' + QString::fromUtf8(ch) + u'/' + QString::fromUtf8(name), html);
        }
        chapter += "</dl></body></html>\n";
        // The chapter page sits at the root beside its folder, which is why its links are
        // "chNN/pNNN.html".
        write(root + u'/' + QString::fromUtf8(ch) + QStringLiteral(".html"), chapter);
    }
    index += "</ul></body></html>\n";
    write(root + QStringLiteral("/index.html"), index);
    write(root + QStringLiteral("/style.css"), "body { font-family: sans-serif; }\n");
    // Counts the index and chapter pages as well: 300 pages print "306 pages".
    std::printf("%d pages, %d pictures\n", pages + chapters + 1, pictures);
    return 0;
}
