// Our own icon drawings and the wallpaper command.

#include "platform/settingsstore.h"
#include "support/picturefixtures.h"
#include "support/testenv.h"
#include "support/testimages.h"
#include "views/wallpaper.h"
#include "widgets/appicons.h"
#include <QSvgRenderer>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Counts pixels with any alpha, meaning pixels something was drawn on. It needs a format whose
// pixel() carries alpha, such as ARGB32.
int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

// Renders at 32×32 in the given mode and converts to ARGB32, so pixel counts and image comparisons
// use one format.
QImage rendered(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(32, 32), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestIconsAndWallpaper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyDrawingShows();
    void stateIconsDiffer();
    void wallpaper_data();
    void wallpaper();
    void wallpaperClear();
};

void TestIconsAndWallpaper::everyDrawingShows()
{
    // Asking for one icon registers the compiled-in drawings.
    QVERIFY(!AppIcons::programIcon().isNull());
    // Walks only the top level of the ":/icons" resource folder, matching *.svg files.
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")});
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++files;
        QSvgRenderer svg(path);
        QVERIFY2(svg.isValid(), qPrintable(path));
        // Filled transparent first, so paintedPixels counts only what the drawing covers.
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter, QRectF(0, 0, 32, 32));
        // The painter is ended before the image is read.
        painter.end();
        // A drawing that lost most of its shapes would show as a speck.
        QVERIFY2(paintedPixels(image) > 32, qPrintable(path));
    }
    // At least 30 drawings, so a resource list that lost files fails here.
    QVERIFY(files >= 30);
}

void TestIconsAndWallpaper::stateIconsDiffer()
{
    QList<QImage> seen;
    // Nine history icons, 12 to 20. Each must cover over 100 of its 1024 pixels and differ pixel
    // for pixel from every earlier one.
    for (int index = 12; index <= 20; ++index) {
        const QImage image = rendered(AppIcons::historyIcon(index));
        QVERIFY(paintedPixels(image) > 100);
        QVERIFY2(!seen.contains(image), qPrintable(QString::number(index)));
        seen << image;
    }
    // A disabled command's icon is grey.
    const QImage disabled = rendered(AppIcons::ours(QStringLiteral("stop")), QIcon::Disabled);
    // Every pixel, transparent ones included, must have equal red, green and blue.
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x) {
            const QColor c = disabled.pixelColor(x, y);
            QVERIFY(c.red() == c.green() && c.green() == c.blue());
        }
    }
}

void TestIconsAndWallpaper::wallpaper_data()
{
    // Columns: file name, file bytes, whether apply succeeds, and the size the stored bitmap must
    // have.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QSize>("size");
    const QSize size(64, 48);
    QTest::newRow("jpg") << "photo.jpg" << TestImages::jpeg(64, 48) << true << size;
    QTest::newRow("JPG") << "PHOTO.JPG" << TestImages::jpeg(64, 48) << true << size;
    QTest::newRow("gif") << "anim.gif" << TestImages::gif(64, 48) << true << size;
    // The bytes decide, not the name.
    QTest::newRow("png") << "picture.png" << TestImages::png(64, 48) << true << size;
    QTest::newRow("jpeg name") << "photo.jpeg" << TestImages::jpeg(64, 48) << true << size;
    // PNG bytes under a .jpg name are still applied: the content decides.
    QTest::newRow("png under a jpg name") << "photo.jpg" << TestImages::png(64, 48) << true << size;
    QTest::newRow("webp") << "picture.webp" << TestImages::webp(64, 48) << true << size;
    // Bytes that are no picture must be refused.
    QTest::newRow("damaged") << "broken.jpg" << QByteArray("not a picture") << false << size;
    // Every picture the views show, as they show it.
    for (const PictureFixtures::Shown &p : PictureFixtures::shown())
        QTest::newRow(p.row) << p.name << p.bytes << true << p.size;
    // Refused fixtures carry no size, since no bitmap is checked for them.
    for (const PictureFixtures::Refused &p : PictureFixtures::refused())
        QTest::newRow(p.row) << p.name << p.bytes << false << QSize();
}

void TestIconsAndWallpaper::wallpaper()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, applied);
    QFETCH(QSize, size);
    // A fresh environment per row, so no earlier row's bitmap or settings remain.
    TestEnv env;
    QDir().mkpath(env.workingFolder());
    const QString picture = env.root() + u'/' + name;
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // "1" is stored as TileWallpaper.
    const Result done = Wallpaper::apply(picture, QStringLiteral("1"), env.workingFolder());
    QCOMPARE(done.ok, applied);
    const QString bitmap = Wallpaper::bitmapPath(env.workingFolder());
    const SettingsStore desktop(QStringLiteral("desktop"));
    if (applied) {
        // The bitmap decodes to the fixture's own size.
        QCOMPARE(QImage(bitmap).size(), size);
        QCOMPARE(desktop.value(QStringLiteral("Wallpaper")), bitmap);
        QCOMPARE(desktop.value(QStringLiteral("TileWallpaper")), QStringLiteral("1"));
    } else {
        // A refusal gives a message, writes no bitmap and sets no Wallpaper value.
        QVERIFY(!done.message.isEmpty());
        QVERIFY(!QFile::exists(bitmap));
        QVERIFY(desktop.value(QStringLiteral("Wallpaper")).isEmpty());
    }
}

void TestIconsAndWallpaper::wallpaperClear()
{
    TestEnv env;
    QDir().mkpath(env.workingFolder());
    const QString picture = env.root() + QStringLiteral("/photo.jpg");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TestImages::jpeg(32, 32));
    file.close();
    // Applied with "0" first, so clear has both keys to remove.
    QVERIFY(Wallpaper::apply(picture, QStringLiteral("0"), env.workingFolder()));
    QVERIFY(Wallpaper::clear());
    const SettingsStore desktop(QStringLiteral("desktop"));
    QVERIFY(desktop.value(QStringLiteral("Wallpaper")).isEmpty());
    // Clear empties both the Wallpaper and TileWallpaper values.
    QVERIFY(desktop.value(QStringLiteral("TileWallpaper")).isEmpty());
}

QTEST_MAIN(TestIconsAndWallpaper)
#include "tst_iconsandwallpaper.moc"
