/*
 * Shows the page's pictures one at a time, full-screen on black, in a modal frameless window,
 * either at their own size or scaled to fit the screen. A scroll area holds a content widget with
 * a panel and a scaled label, and placePicture positions them from the kept m_picture; a resize or
 * a change of fit places the picture again. Navigation goes through goTo, which cancels the loader
 * and requests the new path. When the loaded signal brings a picture it is placed; when it brings
 * a null image, the problem text is shown on an overlaid label instead. The fit choice is one
 * static flag, shared by all viewers and kept between openings.
 */
#include "views/fullscreenviewer.h"

#include "widgets/appicons.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

// Starts at own size. Because the flag is static, the last choice carries over to the next viewer.
bool FullScreenViewer::s_fit = false;

FullScreenViewer::FullScreenViewer(const QStringList &pagePaths, int startIndex, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_pagePaths(pagePaths),
      m_pictureCount(int(pagePaths.size())), m_startIndex(startIndex)
{
    setObjectName(QStringLiteral("Form2"));
    setModal(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setPalette(black);
    m_scrollBox->setBackgroundRole(QPalette::Window);
    // The keys page and scroll here, not in the scroll area.
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    m_scrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("ScrollContent"));
    m_content->setPalette(black);
    m_content->setAutoFillBackground(true);
    m_picturePanel = new QWidget(m_content);
    m_picturePanel->setObjectName(QStringLiteral("Panel1"));
    m_picturePanel->setPalette(black);
    m_picturePanel->setAutoFillBackground(true);
    m_pictureLabel = new QLabel(m_picturePanel);
    m_pictureLabel->setObjectName(QStringLiteral("Image1"));
    m_pictureLabel->setScaledContents(true);
    m_pictureLabel->hide();
    m_pictureLabel->installEventFilter(this);
    // The content widget is filtered too, so a double click on the black around a small picture
    // reaches eventFilter.
    m_content->installEventFilter(this);
    m_scrollBox->setWidget(m_content);
    // The message is a child of the dialog, not of the scrolled content, so it stays in place
    // however the content scrolls.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QPalette light = black;
    // Light grey text, readable on the black palette.
    light.setColor(QPalette::WindowText, QColor(230, 230, 230));
    m_message->setPalette(light);
    m_message->hide();

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *previous = m_popupMenu->addAction(QStringLiteral("&Previous Picture"));
    previous->setObjectName(QStringLiteral("PreviousPicture1"));
    QAction *next = m_popupMenu->addAction(QStringLiteral("&Next Picture"));
    next->setObjectName(QStringLiteral("NextPicture1"));
    m_popupMenu->addSeparator();
    QAction *exit = m_popupMenu->addAction(AppIcons::icon(QStringLiteral("exit")), QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(previous, &QAction::triggered, this, &FullScreenViewer::previousPicture);
    connect(next, &QAction::triggered, this, &FullScreenViewer::nextPicture);
    connect(exit, &QAction::triggered, this, &FullScreenViewer::reject);
    connect(m_scrollBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popupMenu->popup(m_scrollBox->viewport()->mapToGlobal(at)); });

    connect(
        &m_loader, &PictureLoader::loaded, this,
        [this](const QString &, const QImage &image, const QString &problem) { onLoaded(image, problem); });

    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
}

void FullScreenViewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_scrollBox->setGeometry(rect());
    // The message keeps a 40-pixel margin on every side.
    m_message->setGeometry(rect().adjusted(40, 40, -40, -40));
    // Only a kept picture is placed again; while a message is shown m_picture is null.
    if (!m_picture.isNull())
        placePicture();
}

void FullScreenViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show event resets to the start index.
    if (m_opened)
        return;
    m_opened = true;
    m_scrollBox->setGeometry(rect());
    m_message->setGeometry(rect().adjusted(40, 40, -40, -40));
    m_current = m_startIndex;
    scrollHome();
    showCurrent();
}

void FullScreenViewer::scrollHome()
{
    m_scrollBox->horizontalScrollBar()->setValue(0);
    m_scrollBox->verticalScrollBar()->setValue(0);
}

void FullScreenViewer::showCurrent()
{
    // Nothing is loaded for an out-of-range index, which includes every index when the list is
    // empty.
    if (m_current < 0 || m_current >= m_pictureCount)
        return;
    // Only the newest request may reach the screen.
    m_loader.cancel();
    m_requested = m_current;
    m_loader.load(m_pagePaths.at(m_current));
}

void FullScreenViewer::onLoaded(const QImage &image, const QString &problem)
{
    if (image.isNull()) {
        // A black screen would look like a picture still coming.
        showMessage(problem);
    } else {
        m_message->hide();
        m_picture = image;
        placePicture();
    }
    // A failed load still counts as shown, so pictureShown fires for a message as well as for a
    // picture.
    m_shown = m_requested;
    Q_EMIT pictureShown(m_shown);
}

void FullScreenViewer::showMessage(const QString &text)
{
    // Dropping the picture stops later resizes and fit changes from bringing it back.
    m_picture = QImage();
    m_pictureLabel->hide();
    m_pictureLabel->clear();
    // Shrinking the content to the viewport removes any scroll bars left over from a large
    // picture.
    m_content->resize(m_scrollBox->maximumViewportSize());
    m_message->setText(text);
    m_message->show();
    // Kept above the scroll area, which is its sibling.
    m_message->raise();
}

QString FullScreenViewer::message() const
{
    // Empty whenever the message label is hidden, that is, while a picture is on screen.
    return m_message->isHidden() ? QString() : m_message->text();
}

void FullScreenViewer::setFitToScreen(bool on)
{
    s_fit = on;
    // With a picture, the view scrolls home and places it again; without one, only the flag
    // changes, and the next picture uses it.
    if (!m_picture.isNull()) {
        scrollHome();
        placePicture();
    }
}

void FullScreenViewer::placePicture()
{
    const QSize client = m_scrollBox->maximumViewportSize();
    QSize size = m_picture.size();
    // scale keeps the aspect ratio and can enlarge as well as shrink: an 800x600 picture on
    // 1920x1080 becomes 1440x1080, placed at left 240, top 0.
    if (s_fit)
        size.scale(client, Qt::KeepAspectRatio);
    // A very thin picture can scale to zero width or height; this keeps each side at least one
    // pixel.
    size = size.expandedTo(QSize(1, 1));
    const int left = std::max(0, client.width() / 2 - size.width() / 2);
    const int top = std::max(0, client.height() / 2 - size.height() / 2);
    m_content->resize(std::max(client.width(), left + size.width()),
                      std::max(client.height(), top + size.height()));
    m_picturePanel->setGeometry(left, top, size.width(), size.height());
    m_pictureLabel->setGeometry(0, 0, size.width(), size.height());
    // The label scales the picture to its own size, smoothly.
    m_pictureLabel->setPixmap(QPixmap::fromImage(m_picture));
    m_pictureLabel->show();
}

void FullScreenViewer::goTo(int index)
{
    // The current index and out-of-range indices are ignored, so Home at the first picture neither
    // reloads nor scrolls.
    if (index == m_current || index < 0 || index >= m_pictureCount)
        return;
    m_current = index;
    scrollHome();
    showCurrent();
}

void FullScreenViewer::previousPicture()
{
    // At the first picture nothing reloads or scrolls.
    if (m_current - 1 < 0) {
        m_current = 0;
        return;
    }
    goTo(m_current - 1);
}

void FullScreenViewer::nextPicture()
{
    // At the last picture nothing reloads or scrolls; with an empty list m_current becomes 0.
    if (m_current + 1 > m_pictureCount - 1) {
        m_current = std::max(0, m_pictureCount - 1);
        return;
    }
    goTo(m_current + 1);
}

void FullScreenViewer::firstPicture()
{
    goTo(0);
}

void FullScreenViewer::lastPicture()
{
    // With an empty list this is goTo(-1), which does nothing.
    goTo(m_pictureCount - 1);
}

void FullScreenViewer::scrollBy(int dx, int dy)
{
    QScrollBar *h = m_scrollBox->horizontalScrollBar();
    QScrollBar *v = m_scrollBox->verticalScrollBar();
    // Twice the single step per press, clamped by setValue at the edges.
    h->setValue(h->value() + dx * 2 * h->singleStep());
    v->setValue(v->value() + dy * 2 * v->singleStep());
}

void FullScreenViewer::keyPressEvent(QKeyEvent *event)
{
    // The arrows across step through the page, as in every picture viewer;
    // with Shift they scroll a picture wider than the screen.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        break;
    case Qt::Key_PageUp:
        previousPicture();
        break;
    case Qt::Key_PageDown:
        nextPicture();
        break;
    case Qt::Key_Left:
        if (shift)
            scrollBy(-1, 0);
        else
            previousPicture();
        break;
    case Qt::Key_Right:
        if (shift)
            scrollBy(1, 0);
        else
            nextPicture();
        break;
    case Qt::Key_Home:
        firstPicture();
        break;
    case Qt::Key_End:
        lastPicture();
        break;
    case Qt::Key_F:
        // F switches between fitted and own size.
        setFitToScreen(!s_fit);
        break;
    case Qt::Key_Up:
        scrollBy(0, -1);
        break;
    case Qt::Key_Down:
        scrollBy(0, 1);
        break;
    default:
        // Keys not listed go to QDialog unchanged and are not accepted here.
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool FullScreenViewer::eventFilter(QObject *watched, QEvent *event)
{
    // Beside a small picture too, a double click switches the fit.
    if (watched == m_content && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        setFitToScreen(!s_fit);
        return true;
    }
    // Apart from that double click on the content, only the picture label's mouse events are
    // handled here.
    if (watched != m_pictureLabel)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_grabbed = true;
            m_grabPoint = mouse->position().toPoint();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_grabbed && (mouse->buttons() & Qt::LeftButton)) {
            // Both points are on the picture, which moves as it scrolls: the
            // grabbed point follows the pointer.
            const QPoint by = m_grabPoint - mouse->position().toPoint();
            QScrollBar *h = m_scrollBox->horizontalScrollBar();
            QScrollBar *v = m_scrollBox->verticalScrollBar();
            // setValue clamps to the bar's range, so dragging past an edge stops there.
            h->setValue(h->value() + by.x());
            v->setValue(v->value() + by.y());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_grabbed = false;
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_grabbed = false;
            // On the picture, a double click also switches the fit instead of closing, and the
            // grab is cleared first.
            setFitToScreen(!s_fit);
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
