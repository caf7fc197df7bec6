/*
 * Draws icons from SVG layers at any size. render paints each layer, at its fractional area, into
 * a transparent image inside the largest centred square, and greys the result for disabled icons.
 * paint renders at the device's pixel ratio; pixmap renders at the size asked for; clone copies
 * the layer list.
 */
#include "widgets/svgiconengine.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

SvgIconEngine::SvgIconEngine(QList<Layer> layers) : m_layers(std::move(layers)) {}

QImage SvgIconEngine::render(const QSize &size, QIcon::Mode mode) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int side = std::min(size.width(), size.height());
    // A non-square size centres the square: 32×24 gives a side of 24 at x 4, y 0.
    const QRectF square((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    for (const Layer &layer : m_layers) {
        const QRectF area(square.x() + layer.area.x() * side, square.y() + layer.area.y() * side,
                          layer.area.width() * side, layer.area.height() * side);
        QSvgRenderer(layer.file).render(&painter, area);
    }
    painter.end();
    if (mode == QIcon::Disabled) {
        // Grey and faint, as disabled commands look elsewhere on the desktop.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                const int alpha = qAlpha(p);
                const int grey = qGray(p);
                // Alpha drops to 45%, so 200 becomes 90. A pixel with alpha 200 and grey 100 then
                // stores 100*90/200 = 45.
                const int faded = alpha * 45 / 100;
                // Premultiplied: the grey scales with the new alpha.
                const int value = alpha ? grey * faded / alpha : 0;
                line[x] = qRgba(value, value, value, faded);
            }
        }
    }
    return image;
}

void SvgIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    // Without a device the ratio is 1, so the image is rendered at the rectangle's own size.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QImage image = render(rect.size() * ratio, mode);
    image.setDevicePixelRatio(ratio);
    painter->drawImage(rect, image);
}

QPixmap SvgIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    return QPixmap::fromImage(render(size, mode));
}

QSize SvgIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    return size;
}

QIconEngine *SvgIconEngine::clone() const
{
    return new SvgIconEngine(m_layers);
}
