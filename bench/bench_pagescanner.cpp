// Scanner throughput on pages like the ones a picture search walks: galleries
// of hundreds of thumbnail links, article pages, inline scripts, comments and
// styles, with relative, absolute and protocol-relative addresses. Gumbo, a
// complete HTML5 parser, reads the same pages and collects the A, IMG and
// FRAME addresses as a yardstick. A second corpus holds galleries of today:
// srcset, picture sources, lazy-loading attributes with noscript twins,
// og:image, background pictures in style attributes and data-bg, and the
// framework data and ld+json that name pictures; there gumbo collects the
// srcset, style and data-bg values and the script texts too.
#include "html/pagescanner.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <QByteArray>
#include <random>
#include <string>
#include <vector>

namespace {

// One generated corpus: the page texts, the address each page is scanned as, and their total size
// in bytes.
struct Corpus
{
    // pages[i] belongs with addresses[i], and scanCorpus walks both lists with one index.
    std::vector<QByteArray> pages;
    std::vector<QString> addresses;
    // The sum of every page's size, so SetBytesProcessed reports the throughput of one whole pass
    // over the corpus.
    qint64 bytes = 0;
};

// Builds pages from one mt19937, drawing every number through between(). The same seed and the
// same order of calls give the same pages, so adding or moving a call in any builder changes every
// later page of the corpus.
class PageWriter
{
public:
    explicit PageWriter(unsigned seed) : m_random(seed) {}

    // A navigation bar of 12 links, then 200 to 600 thumbnails in a table, then 20 paging links, a
    // script and the footer.
    QByteArray gallery(int index)
    {
        QByteArray p;
        head(p, "Summer Gallery " + QByteArray::number(index));
        p += "<body class=\"gallery\">\n<div id=\"nav\">";
        for (int i = 0; i < 12; ++i)
            p += "<a href=\"/section/" + word() + ".html\">" + word() + "</a> | ";
        p += "</div>\n<!-- gallery grid generated " + word() + " -->\n<table class=\"grid\">\n";
        const int thumbs = between(200, 600);
        for (int i = 0; i < thumbs; ++i) {
            // A row opens at i = 0, 5, 10 and so on, and closes after the fourth thumbnail that
            // follows.
            if (i % 5 == 0)
                p += "<tr>\n";
            const QByteArray name = "img_" + QByteArray::number(between(1000, 99999));
            // The link takes one of linkTo's four forms. The img src stays relative to the page,
            // and border=0 is written without quotes.
            p += "  <td><a href=\"" + linkTo(name) + "\"><img src=\"thumbs/" + name + ".jpg\" width=\"" +
                 QByteArray::number(between(80, 160)) + "\" height=\"" +
                 QByteArray::number(between(60, 120)) + "\" alt=\"" + word() + " " + word() +
                 "\" border=0></a><br><span class=\"cap\">" + sentence(4) + "</span></td>\n";
            if (i % 5 == 4)
                p += "</tr>\n";
        }
        p += "</table>\n<p class=\"pages\">";
        // The &amp; stays encoded, so the href holds an entity rather than a bare ampersand.
        for (int i = 1; i <= 20; ++i)
            p += "<a href=\"?page=" + QByteArray::number(i) + "&amp;sort=date\">" + QByteArray::number(i) +
                 "</a> ";
        p += "</p>\n";
        script(p);
        footer(p);
        return p;
    }

    QByteArray article(int index)
    {
        QByteArray p;
        head(p, "Travel notes " + QByteArray::number(index));
        p += "<body>\n<h1>" + sentence(6) + "</h1>\n";
        // Each paragraph has 30 to 80 words. Links, pictures, comments and scripts are spread out
        // by the index: paragraph 0 gets all of them, and paragraph 12 gets only the relative link
        // and the CDN picture, since 12 % 7 is 5.
        const int paragraphs = between(60, 160);
        for (int i = 0; i < paragraphs; ++i) {
            p += "<p>" + sentence(between(30, 80));
            if (i % 3 == 0)
                p += " <a href=\"../" + word() + "/" + word() + ".htm\">" + sentence(3) + "</a>";
            if (i % 4 == 0)
                p += " <img src=\"//cdn.example.net/pics/" + word() + ".png\" width=\"640\" height=\"480\">";
            if (i % 7 == 0)
                p += " <a href=\"http://www.example.org/story/" + word() + "?ref=" + word() + "\">" + word() +
                     "</a>";
            p += "</p>\n";
            if (i % 25 == 0) {
                // A link inside a comment. Gumbo makes a comment node for it, and collect skips
                // that node, so the yardstick never counts it.
                p += "<!-- ad slot <a href=\"ads/" + word() + ".htm\">x</a> -->\n";
                script(p);
            }
        }
        footer(p);
        return p;
    }

    // A gallery as page builders make them now: every picture lazy, in several
    // widths and formats, with its noscript twin for browsers without scripts.
    QByteArray modernGallery(int index)
    {
        QByteArray p;
        head(p, "Harbour " + QByteArray::number(index));
        // The og:image meta and the ld+json script come after head() has closed </head> and before
        // <body>. The hero background sits in a style attribute with an encoded &amp;.
        p += "<meta property=\"og:image\" content=\"https://cdn.example.net/share/" + word() +
             "-1200.jpg\">\n<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
             "\"@type\":\"ImageGallery\",\"url\":\"https://www.example.com/harbour/" +
             QByteArray::number(index) +
             "/\",\"image\":{\"@type\":\"ImageObject\",\"url\":"
             "\"https://img.example.net/share/" +
             word() +
             "?w=1200\"}}</script>\n<body class=\"gallery\">\n<section class=\"hero\" "
             "style=\"background-image: url('https://img.example.net/hero/" +
             word() + "?w=2400&amp;fm=webp'); min-height: 60vh\"><h1>" + sentence(3) +
             "</h1></section>\n<main class=\"grid\">\n";
        // The data buffer gathers one JSON object per picture for the framework script that is
        // written after the grid.
        const int pictures = between(60, 160);
        QByteArray data;
        for (int i = 0; i < pictures; ++i) {
            const QByteArray name = word() + "-" + QByteArray::number(between(1000, 99999));
            QByteArray set;
            for (const int width : {320, 640, 1280, 2560}) {
                if (!set.isEmpty())
                    set += ", ";
                set += "https://img.example.net/c_fill,w_" + QByteArray::number(width) + "/" + name +
                       ".jpg " + QByteArray::number(width) + "w";
            }
            p += "<figure><a href=\"/photo/" + name + ".html\">";
            // Every third picture (i = 0, 3, 6…) gets avif and webp sources. Each is made by
            // replace on a copy, because QByteArray::replace works in place and set is still
            // needed unchanged below.
            if (i % 3 == 0) {
                p += "<picture><source type=\"image/avif\" data-srcset=\"" +
                     QByteArray(set).replace(".jpg", ".avif") +
                     "\"><source type=\"image/webp\" data-srcset=\"" +
                     QByteArray(set).replace(".jpg", ".webp") + "\">";
            }
            // The src is an inline data: placeholder; the real addresses are only in data-src and
            // data-srcset.
            p += "<img class=\"lazyload\" src=\"data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///"
                 "yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\" data-src=\"/thumbs/" +
                 name + ".jpg\" data-srcset=\"" + set + "\" data-sizes=\"auto\" width=\"320\" height=\"" +
                 QByteArray::number(between(180, 260)) + "\" alt=\"" + sentence(3) + "\">";
            if (i % 3 == 0)
                p += "</picture>";
            // The noscript copy repeats the thumbnail with a plain src and srcset.
            p += "<noscript><img src=\"/thumbs/" + name + ".jpg\" srcset=\"" + set +
                 "\" width=\"320\"></noscript></a><figcaption>" + sentence(5) + "</figcaption></figure>\n";
            // A data-bg banner follows pictures 0, 10, 20 and so on.
            if (i % 10 == 0)
                p += "<div class=\"banner lazy\" data-bg=\"https://img.example.net/banner/" + name +
                     "?w=1600\"></div>\n";
            // A comma goes before every object but the first, so the array stays valid JSON.
            if (!data.isEmpty())
                data += ',';
            // As frameworks write a photo for their scripts: its text, a
            // blurred stand-in inline, tags and author beside the address.
            data += "{\"id\":" + QByteArray::number(i) + ",\"slug\":\"" + name + "\",\"title\":\"" +
                    sentence(3) + "\",\"description\":\"" + sentence(15) +
                    "\",\"src\":\"https:\\/\\/img.example.net\\/photo\\/" + name +
                    "\",\"width\":2560,\"height\":1707,\"blurDataURL\":\"data:image\\/jpeg;base64," +
                    QByteArray(sentence(24)).replace(' ', '+').toBase64() + "\",\"color\":\"#" +
                    QByteArray::number(between(0x100000, 0xffffff), 16) + "\",\"tags\":[\"" + word() +
                    "\",\"" + word() + "\",\"" + word() + "\"],\"author\":{\"name\":\"" + sentence(2) +
                    "\",\"link\":\"\\/u\\/" + word() + "\"},\"link\":\"/photo/" + name + ".html\"}";
        }
        // Each photo's address uses escaped slashes, so the script text has to be read as JSON
        // text and not as plain addresses.
        p += "</main>\n<script id=\"__NEXT_DATA__\" type=\"application/json\">{\"props\":{\"pageProps\":{"
             "\"photos\":[" +
             data + "]}},\"page\":\"/harbour/[id]\",\"buildId\":\"" + word() + "\"}</script>\n";
        script(p);
        footer(p);
        return p;
    }

private:
    // Both ends are included, so between(0, 3) gives one of four values.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    QByteArray word()
    {
        static const char *const words[] = {"sunset", "beach",  "harbour", "mountain", "forest", "lake",
                                            "city",   "night",  "market",  "garden",   "bridge", "river",
                                            "spring", "winter", "autumn",  "summer",   "island", "valley"};
        // One of the 18 words, each equally likely.
        return words[between(0, int(std::size(words)) - 1)];
    }

    // Words are joined by single spaces; sentence(0) gives an empty array.
    QByteArray sentence(int words)
    {
        QByteArray s;
        for (int i = 0; i < words; ++i) {
            if (i)
                s += ' ';
            s += word();
        }
        return s;
    }

    QByteArray linkTo(const QByteArray &name)
    {
        // The four forms are a relative file, a query with an encoded &amp;, an absolute http
        // address, and a parent-folder page.
        switch (between(0, 3)) {
        case 0:
            return "photos/" + name + ".jpg";
        case 1:
            return "view.php?id=" + name + "&amp;size=big";
        case 2:
            return "http://images.example.com/big/" + name + ".jpg";
        default:
            return "../full/" + name + ".html";
        }
    }

    // Every page opens with 40 style rules, each naming a background by url(), then an ld+json
    // block and a script, all before </head>.
    void head(QByteArray &p, const QByteArray &title)
    {
        p += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
             "</title>\n<link rel=\"stylesheet\" href=\"/css/site.css\">\n<style>\n";
        for (int i = 0; i < 40; ++i)
            p += "." + word() + " { margin: 0 auto; color: #333; background: url(/img/" + word() +
                 ".gif); }\n";
        p += "</style>\n<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":"
             "\"WebPage\",\"name\":\"" +
             title + "\",\"primaryImageOfPage\":{\"@type\":\"ImageObject\",\"contentUrl\":\"/media/" +
             word() + "-" + QByteArray::number(between(1, 999)) + "\"},\"thumbnailUrl\":\"/media/" + word() +
             "-small.jpg\"}</script>\n";
        script(p);
        p += "</head>\n";
    }

    void script(QByteArray &p)
    {
        // Thirty document.write lines put anchor markup inside script text. An HTML5 parser keeps
        // that markup as the script's text, not as elements.
        p += "<script type=\"text/javascript\">\nvar items = [];\n";
        for (int i = 0; i < 30; ++i)
            p += "if (i < n && items.length > 0) { document.write('<a href=\"" + word() +
                 ".htm\">' + items[i] + "
                 "'</a>'); }\n";
        p += "</script>\n";
    }

    void footer(QByteArray &p)
    {
        p += "<div id=\"footer\">" + sentence(20) +
             " <a href=\"/about.html\">About</a> <a href=\"/contact.html\">"
             "Contact</a></div>\n</body>\n</html>\n";
    }

    std::mt19937 m_random;
};

// Built once, on the first call, by a function-local static. Pages are added until the total
// reaches 12 MiB, so the last page pushes it past the mark. Page i is an article when i % 3 == 2
// (2, 5, 8…) and a gallery otherwise.
const Corpus &corpus()
{
    static const Corpus c = [] {
        Corpus made;
        // A fixed seed, so every run scans the same pages.
        PageWriter writer(20240611);
        for (int i = 0; made.bytes < 12 * 1024 * 1024; ++i) {
            made.pages.push_back(i % 3 == 2 ? writer.article(i) : writer.gallery(i));
            // Page i is scanned as if fetched from an address that holds i; its relative links
            // resolve against that address.
            made.addresses.push_back(QStringLiteral("http://www.example.com/albums/%1/index.html").arg(i));
            made.bytes += made.pages.back().size();
        }
        return made;
    }();
    return c;
}

// The modern corpus: 8 MiB of modern galleries from a second seed of its own.
const Corpus &modernCorpus()
{
    static const Corpus c = [] {
        Corpus made;
        PageWriter writer(20250315);
        for (int i = 0; made.bytes < 8 * 1024 * 1024; ++i) {
            made.pages.push_back(writer.modernGallery(i));
            made.addresses.push_back(QStringLiteral("https://www.example.com/harbour/%1/").arg(i));
            made.bytes += made.pages.back().size();
        }
        return made;
    }();
    return c;
}

// Without a third argument it scans the classic corpus. found adds up over all iterations and is
// divided by their count at the end.
void scanCorpus(benchmark::State &state, bool thumbnails, const Corpus &c = corpus())
{
    PageScanner scanner;
    ScanOptions options;
    options.thumbnailLinks = thumbnails;
    options.namingPending = true;
    qint64 found = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < c.pages.size(); ++i) {
            // A fresh result for each page, so result.found holds only that page's records.
            ScanResult result;
            scanner.scanPage(c.pages[i], c.addresses[i], options, result);
            found += result.found.size();
            // Marks the result as used, so the scan cannot be dropped as dead code.
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["pages"] = double(c.pages.size());
    // The mean number of records per full pass over the corpus.
    state.counters["links/iteration"] = double(found) / double(state.iterations());
}

void BM_ScanPage(benchmark::State &state)
{
    scanCorpus(state, false);
}
BENCHMARK(BM_ScanPage)->Unit(benchmark::kMillisecond);

void BM_ScanPageThumbnails(benchmark::State &state)
{
    scanCorpus(state, true);
}
BENCHMARK(BM_ScanPageThumbnails)->Unit(benchmark::kMillisecond);

void BM_ScanModernPage(benchmark::State &state)
{
    scanCorpus(state, false, modernCorpus());
}
BENCHMARK(BM_ScanModernPage)->Unit(benchmark::kMillisecond);

// `sets`: the srcset values too, for the pages that have them.
void collect(const GumboNode *node, std::vector<std::string> &addresses, bool sets)
{
    // Comments, text and other non-element nodes, and everything under them, are skipped.
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboElement &e = node->v.element;
    // A gives its href, IMG and FRAME give their src, and any other tag gives nothing here.
    const char *attribute = e.tag == GUMBO_TAG_A                                   ? "href"
                            : (e.tag == GUMBO_TAG_IMG || e.tag == GUMBO_TAG_FRAME) ? "src"
                                                                                   : nullptr;
    if (attribute) {
        if (const GumboAttribute *a = gumbo_get_attribute(&e.attributes, attribute))
            addresses.emplace_back(a->value);
    }
    if (sets && (e.tag == GUMBO_TAG_IMG || e.tag == GUMBO_TAG_SOURCE)) {
        for (const char *set : {"srcset", "data-srcset"}) {
            if (const GumboAttribute *a = gumbo_get_attribute(&e.attributes, set))
                addresses.emplace_back(a->value);
        }
    }
    // In sets mode the whole style and data-bg values of any element are counted, not the
    // addresses inside them. A script counts its whole text only when its one child is a text
    // node.
    if (sets) {
        for (const char *background : {"style", "data-bg"}) {
            if (const GumboAttribute *a = gumbo_get_attribute(&e.attributes, background))
                addresses.emplace_back(a->value);
        }
        if (e.tag == GUMBO_TAG_SCRIPT && e.children.length == 1) {
            const auto *text = static_cast<const GumboNode *>(e.children.data[0]);
            if (text->type == GUMBO_NODE_TEXT)
                addresses.emplace_back(text->v.text.text);
        }
    }
    // Depth-first in document order, one level of recursion per level of nesting in the page.
    for (unsigned i = 0; i < e.children.length; ++i)
        collect(static_cast<const GumboNode *>(e.children.data[i]), addresses, sets);
}

void parseCorpus(benchmark::State &state, const Corpus &c, bool sets)
{
    qint64 found = 0;
    for (auto _ : state) {
        for (const QByteArray &page : c.pages) {
            // Each page is parsed on its own. The output is destroyed after the addresses are
            // collected, because the collected strings are std::string copies made before it goes.
            GumboOutput *output =
                gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(), size_t(page.size()));
            std::vector<std::string> addresses;
            collect(output->root, addresses, sets);
            found += qint64(addresses.size());
            benchmark::DoNotOptimize(addresses);
            gumbo_destroy_output(&kGumboDefaultOptions, output);
        }
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    // Unlike scanCorpus, no page count is reported; the link count is the mean per pass over the
    // corpus.
    state.counters["links/iteration"] = double(found) / double(state.iterations());
}

void BM_Gumbo(benchmark::State &state)
{
    parseCorpus(state, corpus(), false);
}
BENCHMARK(BM_Gumbo)->Unit(benchmark::kMillisecond);

void BM_GumboModern(benchmark::State &state)
{
    // In the modern corpus gumbo also collects srcset, style and data-bg values and script texts.
    parseCorpus(state, modernCorpus(), true);
}
BENCHMARK(BM_GumboModern)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
