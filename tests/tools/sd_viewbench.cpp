// Opening a big search in the desktop program: a search of COUNT pictures of
// 1 to 5 megapixels, PAGE pictures a page. Prints the time to the first
// screen of thumbnails, the time until the page is listed, the longest time
// the GUI thread stayed away from its event loop, and the same for paging on;
// then the same again in a second main window, which finds the shared
// thumbnails the first one wrote (the cache is emptied at every start).
// Usage: sd_viewbench FOLDER [COUNT] [PAGE]   (XDG homes are made in FOLDER)
#include "app/mainwindow.h"
#include "store/currentsearch.h"
#include "store/historyfile.h"
#include "store/searchinformation.h"
#include "store/searchtransaction.h"
#include "views/picturegridview.h"
#include "views/picturelistwindow.h"
#include "views/thumbnailloader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// Distinct pictures, each hard-linked under many names: the decoder works
// as for distinct files, the disk holds only these.
QStringList makePictures(const QString &folder, int distinct)
{
    QStringList files;
    for (int i = 0; i < distinct; ++i) {
        const int megapixels = 1 + i % 5;
        // The frame is 4:3 with an area of megapixels million pixels, so width times three
        // quarters of width equals that area and width is 1000 times the square root of megapixels
        // times 4/3; for i = 2 (3 megapixels) that gives 2000 x 1500.
        const int width = int(1000 * std::sqrt(megapixels * 4.0 / 3.0));
        QImage image(width, width * 3 / 4, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(image.rect(), QColor::fromHsv((i * 37) % 360, 160, 200));
        // Forty rectangles placed and coloured by multiples of i make each picture's content
        // differ, so the encoder and decoder do not get a single flat colour.
        for (int k = 0; k < 40; ++k)
            p.fillRect((k * 97 * (i + 1)) % width, (k * 53) % (width * 3 / 4), width / 8, width / 10,
                       QColor::fromHsv((k * 29 + i * 11) % 360, 200, 150));
        // Painting is ended before the image is handed to the writer.
        p.end();
        const QString path = folder + QStringLiteral("/source%1.jpg").arg(i);
        QImageWriter writer(path, "jpeg");
        writer.setQuality(85);
        writer.write(image);
        files << path;
    }
    return files;
}

// The longest gap between turns of the event loop, watched by a 0 ms timer.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setInterval(0);
        // Each timeout marks one turn of the event loop, so the time since the previous turn is
        // how long the GUI thread was busy elsewhere; turns at 0, 3 and 250 ms leave a longest gap
        // of 247 ms.
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        // The first gap is measured from the start of the clock, and an earlier maximum is
        // dropped.
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double longestMs() const { return m_longest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Checks every model row in column 0 against the viewport, so the cost grows with the size of the
// page.
int visibleCells(PictureGridView *grid)
{
    int n = 0;
    const QRect area = grid->viewport()->rect();
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        n += grid->visualRect(grid->model()->index(row, 0)).intersects(area);
    return n;
}

// Runs `action` and waits until every visible cell has come back from the decoder.
void timePage(PictureListWindow *list, const char *what, const std::function<void()> &action)
{
    StallWatch stall;
    QSet<QString> loaded;
    // Collects each path the loader reports while the page is being filled; the connection is
    // removed at the end, so a later call starts with an empty set.
    const auto c = QObject::connect(list->loader(), &ThumbnailLoader::loaded, list,
                                    [&](const QString &path) { loaded.insert(path); });
    QElapsedTimer timer;
    stall.start();
    timer.start();
    action();
    // Taken as soon as the action returns: only the work done before returning; thumbnails arrive
    // later as events.
    const double listed = timer.nsecsElapsed() / 1e6;
    const QStringList paths = list->pagePicturePaths();
    // The first screen counts as done when the first `visible` paths of the page have all been
    // reported, which assumes the visible cells are the first rows in page order; zero visible
    // cells counts as not done.
    const auto firstScreenDone = [&]() {
        const int visible = visibleCells(list->grid());
        if (visible == 0)
            return false;
        for (int i = 0; i < visible && i < paths.size(); ++i) {
            if (!loaded.contains(paths.at(i)))
                return false;
        }
        return true;
    };
    // Events are pumped in slices of up to 5 ms so queued loader signals and the stall timer can
    // run, and the wait gives up after 120 s.
    while (!firstScreenDone() && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstScreen = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    std::printf("%s: page listed %.0f ms, first screen of %d thumbnails %.0f ms, longest stall %.0f ms\n",
                what, listed, visibleCells(list->grid()), firstScreen, stall.longestMs());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sd_viewbench FOLDER [COUNT] [PAGE]\n");
        return 2;
    }
    const QString top = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int page = argc > 3 ? std::atoi(argv[3]) : 500;
    qputenv("XDG_DATA_HOME", (top + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (top + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (top + QStringLiteral("/cache")).toLocal8Bit());
    // Only the thumbnail cache is emptied; data and config stay, so the search built below is
    // reused whenever Photos.dat already exists.
    QDir(top + QStringLiteral("/cache/thumbnails")).removeRecursively();
    QApplication::setApplicationName(QStringLiteral("Snapdredge"));
    QApplication::setOrganizationName(QStringLiteral("Brelmark"));

    const QString search = top + QStringLiteral("/data/Brelmark/Snapdredge/mysearch/");
    const QString pictures = top + QStringLiteral("/data/Brelmark/Snapdredge/Pictures/photos/");
    if (!QFile::exists(search + QStringLiteral("Photos.dat"))) {
        QDir().mkpath(search);
        QDir().mkpath(pictures);
        std::printf("making %d pictures...\n", count);
        // The 24 sources are written to the top folder, so the pictures folder holds only
        // hard-linked names.
        const QStringList sources = makePictures(top, 24);
        SearchDatabase db;
        db.create(search + QStringLiteral("Photos.dat"));
        // Every row is appended inside one transaction that is committed after the loop.
        SearchTransaction transaction(db);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("photo%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            ::link(QFile::encodeName(sources.at(i % sources.size())).constData(),
                   QFile::encodeName(pictures + name).constData());
            PictureRow row;
            row.OriginalName = name;
            row.WebDirectory = QStringLiteral("http://photos.test/album%1/").arg(i / 100);
            row.PictureName = name;
            row.DiskDirectory = pictures;
            // Size and dimensions are read from the linked name, so each row carries the real
            // values of its source JPEG.
            row.Size = int(QFileInfo(pictures + name).size());
            const QSize size = QImageReader(pictures + name).size();
            row.Width = size.width();
            row.Height = size.height();
            db.appendPicture(row, row.WebDirectory + QStringLiteral("*#bbb.html|"));
        }
        transaction.commit();
        SearchInformation info;
        info.startAddress = QStringLiteral("http://photos.test/");
        info.subdirectory = QStringLiteral("photos");
        info.name = QStringLiteral("Photos");
        info.picturesSaved = count;
        db.writeSearchInformation(info.toText());
        saveHistoryFile(search + QStringLiteral("his.dat"),
                        {{stateIcon(0, StateFinished), QStringLiteral("Photos")}});
    }

    // Each session builds a new window and loader, and the second finds the thumbnails the first
    // wrote, because the cache is emptied only once, before this loop.
    for (const char *session : {"first session", "second session"}) {
        std::printf("%s\n", session);
        MainWindow form;
        // A failed initialise ends the program with status 1 and prints its message.
        if (const Result created = form.initialise(); !created) {
            std::fprintf(stderr, "%s\n", qPrintable(created.message));
            return 1;
        }
        form.settings().a3 = page;
        form.settings().a1 = true;
        form.createToolWindows();
        form.resize(1280, 900);
        form.show();
        // One pass of events lets the window show and lay out before any timing starts.
        QCoreApplication::processEvents();
        PictureListWindow *list = form.pictureListWindow();
        timePage(list, "open", [&]() { form.search()->select(0); });
        timePage(list, "next page", [&]() { list->showPage(PictureListWindow::Page::Next); });
        // The count comes from this session's loader, covering both the open and the next page.
        std::printf("decodes: %d\n", list->loader()->decodeCount());
        // Set before the window is destroyed at the end of this iteration.
        form.setExitWithoutAsking(true);
    }
    return 0;
}
