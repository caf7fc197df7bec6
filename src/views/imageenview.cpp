/*
 * Draws a scrollable, zoomable picture by hand in paintEvent, with zoom kept as a percent. Scroll
 * bar ranges follow the scaled size, and a picture smaller than the viewport is centred. So that
 * each paint does not scale the whole picture, one smoothly scaled piece around the visible part
 * is kept and matched on zoom and the image's cache key. Small pieces are scaled within the paint
 * and large ones on a worker thread through QtConcurrent, with an unfiltered draw until the result
 * arrives. Loading goes through the loader, whose signal either sets the picture or leaves a
 * problem text to paint; mouse, wheel and keys drag, zoom step by step around a point, or fit.
 */
#include "views/imageenview.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The zoom steps of a click in zoom mode, in percent.
constexpr std::array<double, 23> ZoomSteps = {1,   2,         3,   5,         8,    10,   15,  20,
                                              25,  100.0 / 3, 50,  200.0 / 3, 100,  150,  200, 300,
                                              400, 600,       800, 1200,      1600, 2400, 3200};
// setZoom clamps every zoom to this range, in percent.
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 100000.0;
// Scaled around the visible part, so that small scrolls reuse the piece.
constexpr int ScaleMargin = 128;
// Pixels per single step of either scroll bar.
constexpr int ScrollStep = 20;
// Pieces of up to this many picture pixels are scaled at once, in the paint.
constexpr qint64 ScaleOnTheSpotLimit = 1000 * 1000;

// The picture part `source` at zoom z (a factor), with its edges where the
// whole scaled picture would have them, so that pieces line up.
QImage scalePiece(const QImage &image, const QRect &source, double z)
{
    // Edges are rounded from the source rectangle at zoom z. Source x 10..19 at z 1.5 spans
    // 15..30, a width of 15, so a piece starting at source x 20 begins at 30, exactly where this
    // one ends.
    const int x0 = int(std::lround(source.left() * z));
    const int y0 = int(std::lround(source.top() * z));
    const int x1 = int(std::lround((source.right() + 1) * z));
    const int y1 = int(std::lround((source.bottom() + 1) * z));
    // No copy is made when the whole picture is wanted.
    const QImage part = source == image.rect() ? image : image.copy(source);
    // At least 1x1, so a tiny piece at a low zoom still gets scaled.
    return part.scaled(std::max(1, x1 - x0), std::max(1, y1 - y0), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

// The piece's top-left in scaled-picture coordinates, rounded the same way as scalePiece's edges.
QPoint pieceOrigin(const QRect &source, double z)
{
    return {int(std::lround(source.left() * z)), int(std::lround(source.top() * z))};
}

} // namespace

ImageEnView::ImageEnView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ImageEnView1"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::OpenHandCursor);
    // The zoom keys work once the picture is clicked or tabbed to.
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_loader, &PictureLoader::loaded, this, &ImageEnView::onLoaded);
    connect(&m_scaleWatcher, &QFutureWatcher<QImage>::finished, this, &ImageEnView::onScaled);
}

QColor ImageEnView::backgroundColor() const
{
    // The background is the palette's disabled text colour.
    return palette().color(QPalette::Disabled, QPalette::Text);
}

void ImageEnView::loadFile(const QString &path)
{
    // The result arrives later through onLoaded.
    m_loader.load(path);
}

void ImageEnView::onLoaded(const QString &path, const QImage &image, const QString &problem)
{
    if (image.isNull()) {
        blank();
        // An empty view would look like a picture still coming.
        m_message = problem;
        // The image is now null, so paintEvent draws the problem text instead.
        Q_EMIT fileLoaded(path, false);
        return;
    }
    setPicture(image);
    Q_EMIT fileLoaded(path, true);
}

void ImageEnView::setPicture(const QImage &image)
{
    // The zoom is kept; the scroll goes back to the top-left, and the old scaled piece is dropped.
    m_image = image;
    m_message.clear();
    dropScaled();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void ImageEnView::blank()
{
    // Cancelling first keeps a load requested earlier from replacing the blank view.
    m_loader.cancel();
    m_image = QImage();
    m_message.clear();
    dropScaled();
    updateScrollBars();
    viewport()->update();
}

void ImageEnView::dropScaled()
{
    m_scaled = QImage();
    m_scaledSource = QRect();
    // m_zoom is never below 0.1, so a zero zoom never matches it and the next paint scales afresh.
    m_scaledZoom = 0.0;
    m_scaledKey = 0;
}

void ImageEnView::scaleLater(const QRect &source)
{
    // One scaling job at a time; a request made while one runs is dropped, and a paint after
    // onScaled asks again if it is still needed.
    if (m_scaling)
        return;
    m_scaling = true;
    m_scalingSource = source;
    // The zoom and the image's cache key are recorded so the result can be checked against them
    // when it arrives.
    m_scalingZoom = m_zoom;
    m_scalingKey = m_image.cacheKey();
    // The worker gets its own QImage value and zoom factor rather than members, so later changes
    // to m_image or m_zoom do not touch the running job.
    const QImage image = m_image;
    const double z = m_zoom / 100.0;
    m_scaleWatcher.setFuture(QtConcurrent::run([image, source, z] { return scalePiece(image, source, z); }));
}

void ImageEnView::onScaled()
{
    m_scaling = false;
    // The picture or the zoom may have changed meanwhile; then the next paint asks again.
    if (m_scalingKey == m_image.cacheKey() && m_scalingZoom == m_zoom) {
        m_scaled = m_scaleWatcher.result();
        m_scaledSource = m_scalingSource;
        m_scaledZoom = m_scalingZoom;
        m_scaledKey = m_scalingKey;
    }
    // A repaint follows either way, so a stale result leads straight to a new request.
    viewport()->update();
}

QSize ImageEnView::scaledSize() const
{
    if (m_image.isNull())
        return {};
    const double z = m_zoom / 100.0;
    // Each side is at least 1; a 300x200 picture at 150% is 450x300.
    return {std::max(1, int(std::lround(m_image.width() * z))),
            std::max(1, int(std::lround(m_image.height() * z)))};
}

QRect ImageEnView::pictureRect() const
{
    const QSize s = scaledSize();
    const QSize vp = viewport()->size();
    // A side smaller than the viewport is centred, and a larger one is offset by the scroll value:
    // a picture 450 wide in a viewport 800 wide starts at x 175.
    const int x = s.width() < vp.width() ? (vp.width() - s.width()) / 2 : -horizontalScrollBar()->value();
    const int y = s.height() < vp.height() ? (vp.height() - s.height()) / 2 : -verticalScrollBar()->value();
    return {QPoint(x, y), s};
}

void ImageEnView::updateScrollBars()
{
    const QSize s = scaledSize();
    const QSize vp = viewport()->size();
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    // The range is how far the scaled picture exceeds the viewport, and 0 when it fits.
    h->setRange(0, std::max(0, s.width() - vp.width()));
    v->setRange(0, std::max(0, s.height() - vp.height()));
    h->setPageStep(vp.width());
    v->setPageStep(vp.height());
    h->setSingleStep(ScrollStep);
    v->setSingleStep(ScrollStep);
}

void ImageEnView::setZoom(double percent)
{
    percent = std::clamp(percent, MinZoom, MaxZoom);
    // An unchanged zoom, including one clamped to the current value, causes no update.
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    updateScrollBars();
    viewport()->update();
}

void ImageEnView::fit()
{
    if (m_image.isNull())
        return;
    // The room without scroll bars: a fitted picture needs none.
    const QSize room = maximumViewportSize();
    // The smaller ratio, so the whole picture fits: 2000x1000 in 800x600 gives min(0.4, 0.6), that
    // is 40%.
    const double z =
        std::min(double(room.width()) / m_image.width(), double(room.height()) / m_image.height());
    setZoom(z * 100.0);
}

void ImageEnView::zoomAround(double percent, const QPoint &at)
{
    if (m_image.isNull())
        return;
    // The picture point under `at` is found at the old zoom, and the scroll is then set so it
    // stays under `at`. With the picture at (-200,-50) at 100% and `at` (100,100), the point is
    // (300,150); at 200% the scroll becomes (500,200), which puts it back at (100,100).
    const QRect before = pictureRect();
    const QPointF onPicture = QPointF(at - before.topLeft()) / (m_zoom / 100.0);
    setZoom(percent);
    const QPointF wanted = onPicture * (m_zoom / 100.0) - QPointF(at);
    horizontalScrollBar()->setValue(int(std::lround(wanted.x())));
    verticalScrollBar()->setValue(int(std::lround(wanted.y())));
}

void ImageEnView::zoomIn(const QPoint &at)
{
    // The smallest step above the current zoom; the factor 1.0001 skips a step equal to it despite
    // rounding. 100 goes to 150, and beyond 3200 each step multiplies by 1.5.
    const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), m_zoom * 1.0001);
    zoomAround(next == ZoomSteps.end() ? m_zoom * 1.5 : *next, at);
}

void ImageEnView::zoomOut(const QPoint &at)
{
    // The largest step below the current zoom: 100 goes to 200/3, and from 1 or less each step
    // divides by 1.5.
    const auto below = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), m_zoom * 0.9999);
    zoomAround(below == ZoomSteps.begin() ? m_zoom / 1.5 : *(below - 1), at);
}

void ImageEnView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), backgroundColor());
    if (m_image.isNull()) {
        if (!m_message.isEmpty()) {
            painter.setPen(palette().color(QPalette::BrightText));
            painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12),
                             Qt::AlignCenter | Qt::TextWordWrap, m_message);
        }
        return;
    }
    const QRect target = pictureRect();
    const QRect visible = target & viewport()->rect();
    if (visible.isEmpty())
        return;
    // At 100% the visible part is copied directly, without the cached piece.
    if (m_zoom == 100.0) {
        painter.drawImage(visible.topLeft(), m_image, visible.translated(-target.topLeft()));
        return;
    }
    const double z = m_zoom / 100.0;
    // Maps a screen rectangle back to picture pixels, widened to whole pixels and clipped to the
    // image. At 150%, screen x 0..9 becomes picture x 0..6, since ceil(10/1.5) is 7.
    const auto sourceOf = [&](const QRect &onScreen) {
        const QRect r = onScreen.translated(-target.topLeft());
        const int left = int(std::floor(r.left() / z));
        const int top = int(std::floor(r.top() / z));
        const int right = int(std::ceil((r.right() + 1) / z));
        const int bottom = int(std::ceil((r.bottom() + 1) / z));
        return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & m_image.rect();
    };
    const QRect needed = sourceOf(visible);
    // The cached piece is reused only when the zoom, the picture and the covered area all match.
    bool ready =
        m_scaledZoom == m_zoom && m_scaledKey == m_image.cacheKey() && m_scaledSource.contains(needed);
    if (!ready) {
        // The piece covers ScaleMargin screen pixels beyond each side of the visible part.
        const QRect wanted = sourceOf(visible.adjusted(-ScaleMargin, -ScaleMargin, ScaleMargin, ScaleMargin));
        // The area is computed in 64 bits; at or under the limit the piece is scaled here, within
        // the paint.
        if (qint64(wanted.width()) * wanted.height() <= ScaleOnTheSpotLimit) {
            m_scaled = scalePiece(m_image, wanted, z);
            m_scaledSource = wanted;
            m_scaledZoom = m_zoom;
            m_scaledKey = m_image.cacheKey();
            ready = true;
        } else {
            // Larger pieces go to the worker thread, and ready stays false for this paint.
            scaleLater(wanted);
        }
    }
    painter.setClipRect(visible);
    if (ready) {
        // The piece is drawn at its rounded origin, and the clip keeps it inside the visible part.
        painter.drawImage(target.topLeft() + pieceOrigin(m_scaledSource, z), m_scaled);
        return;
    }
    // Unfiltered meanwhile: fast whatever the size.
    const QRectF onScreen(QPointF(target.topLeft()) + QPointF(needed.left() * z, needed.top() * z),
                          QSizeF(needed.width() * z, needed.height() * z));
    // The needed part is stretched onto its unrounded screen rectangle.
    painter.drawImage(onScreen, m_image, QRectF(needed));
}

void ImageEnView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, so they are set again after every resize.
    updateScrollBars();
}

void ImageEnView::scrollContentsBy(int, int)
{
    // A scroll only needs a repaint, since pictureRect reads the scroll values.
    viewport()->update();
}

void ImageEnView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragMoved = false;
        m_pressPos = event->position().toPoint();
        // The drag scrolls relative to where the bars stood at the press.
        m_pressScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void ImageEnView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint delta = event->position().toPoint() - m_pressPos;
    // Movement below the start-drag distance still counts as a click, which lets zoom mode tell a
    // click from a drag.
    if (delta.manhattanLength() >= QApplication::startDragDistance())
        m_dragMoved = true;
    if (!m_dragMoved)
        return;
    // The bars move opposite to the pointer, so the picture follows it.
    horizontalScrollBar()->setValue(m_pressScroll.x() - delta.x());
    verticalScrollBar()->setValue(m_pressScroll.y() - delta.y());
}

void ImageEnView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        viewport()->setCursor(Qt::OpenHandCursor);
        // In ZoomScroll mode, a left click without a drag zooms in at the release point, and a
        // right click zooms out there.
        if (m_interact == MouseInteract::ZoomScroll && !m_dragMoved)
            zoomIn(at);
    } else if (event->button() == Qt::RightButton && m_interact == MouseInteract::ZoomScroll) {
        zoomOut(at);
    }
    event->accept();
}

void ImageEnView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is two clicks here, and nothing more.
    event->accept();
}

QPoint ImageEnView::zoomPoint() const
{
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    // Keys zoom around the pointer when it is over the viewport, and otherwise around the
    // viewport's centre.
    return viewport()->rect().contains(pointer) ? pointer : viewport()->rect().center();
}

void ImageEnView::wheelEvent(QWheelEvent *event)
{
    // Without Ctrl, or with no picture, the wheel scrolls as in any scroll area.
    if (!(event->modifiers() & Qt::ControlModifier) || m_image.isNull()) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Only the sign counts, so each wheel event gives one zoom step whatever its size.
    const int steps = event->angleDelta().y();
    if (steps > 0)
        zoomIn(event->position().toPoint());
    else if (steps < 0)
        zoomOut(event->position().toPoint());
    event->accept();
}

void ImageEnView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    // Equal zooms in the same way as Plus.
    case Qt::Key_Equal:
        zoomIn(zoomPoint());
        break;
    case Qt::Key_Minus:
        zoomOut(zoomPoint());
        break;
    case Qt::Key_F:
        fit();
        break;
    default:
        // Other keys go to the scroll area, which handles keys such as the arrows.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}
