/*
 * Shows a list of picture files one at a time, full-screen on black, in a modal frameless window.
 * A scroll area holds a content widget, a panel and a scaled label, and placePicture centres the
 * picture in them or lets it scroll when it is larger than the screen. The first show event starts
 * at the start index. After that, page keys, the popup menu and mouse events on the picture move
 * through the list or scroll it, and each move cancels the loader and asks it for the new path.
 * Only the loader's loaded signal puts a picture on screen and emits pictureShown.
 */
#include "views/form2.h"

#include "app/appicons.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

// The kind is chosen from the path's ending alone, ignoring case, and any path containing '?' is
// None. JPG, JPEG, GIF and PNG match without a dot, so "photo.jpg" and "xjpg" both give Jpeg; WEBP
// and AVIF need the dot.
TForm2::PictureKind TForm2::pictureKind(const QString &path)
{
    if (path.contains(u'?'))
        return PictureKind::None;
    if (path.endsWith(u"JPG", Qt::CaseInsensitive) || path.endsWith(u"JPEG", Qt::CaseInsensitive))
        return PictureKind::Jpeg;
    if (path.endsWith(u"GIF", Qt::CaseInsensitive))
        return PictureKind::Gif;
    if (path.endsWith(u"PNG", Qt::CaseInsensitive))
        return PictureKind::Png;
    if (path.endsWith(u".WEBP", Qt::CaseInsensitive))
        return PictureKind::Webp;
    if (path.endsWith(u".AVIF", Qt::CaseInsensitive))
        return PictureKind::Avif;
    return PictureKind::None;
}

TForm2::TForm2(const QStringList &pagePaths, int startIndex, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_pagePaths(pagePaths),
      m_pictureCount(int(pagePaths.size())), m_startIndex(startIndex)
{
    setObjectName(QStringLiteral("Form2"));
    setModal(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    m_scrollBox1 = new QScrollArea(this);
    m_scrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox1->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the content keeps the size placePicture gives it, and scroll bars appear
    // when that is larger than the screen.
    m_scrollBox1->setWidgetResizable(false);
    m_scrollBox1->setPalette(black);
    m_scrollBox1->setBackgroundRole(QPalette::Window);
    // The keys page and scroll here, not in the scroll area.
    m_scrollBox1->setFocusPolicy(Qt::NoFocus);
    m_scrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Created without a parent; setWidget below makes the scroll area its owner.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("ScrollContent"));
    m_content->setPalette(black);
    m_content->setAutoFillBackground(true);
    m_panel1 = new QWidget(m_content);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setPalette(black);
    m_panel1->setAutoFillBackground(true);
    m_image1 = new QLabel(m_panel1);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setScaledContents(true);
    m_image1->hide();
    // Routes the label's mouse events to eventFilter, which drags the picture and closes on a
    // double click.
    m_image1->installEventFilter(this);
    m_scrollBox1->setWidget(m_content);

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *previous = m_popupMenu1->addAction(QStringLiteral("&Previous Picture"));
    previous->setObjectName(QStringLiteral("PreviousPicture1"));
    QAction *next = m_popupMenu1->addAction(QStringLiteral("&Next Picture"));
    next->setObjectName(QStringLiteral("NextPicture1"));
    m_popupMenu1->addSeparator();
    QAction *exit = m_popupMenu1->addAction(AppIcons::icon(QStringLiteral("exit")), QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(previous, &QAction::triggered, this, &TForm2::previousPicture);
    connect(next, &QAction::triggered, this, &TForm2::nextPicture);
    connect(exit, &QAction::triggered, this, &TForm2::reject);
    // The menu opens where the right click happened, mapped from viewport to screen coordinates.
    connect(m_scrollBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popupMenu1->popup(m_scrollBox1->viewport()->mapToGlobal(at)); });

    connect(&m_loader, &PictureLoader::loaded, this,
            [this](const QString &, const QImage &image) { onLoaded(image); });

    // Covers the whole of the parent's screen, or the primary screen when there is no parent; with
    // no screen the geometry stays as it was.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
}

void TForm2::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The scroll area always fills the dialog.
    m_scrollBox1->setGeometry(rect());
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come again after a hide; only the first one resets to the start index, so a
    // later show keeps the current picture.
    if (m_opened)
        return;
    m_opened = true;
    m_scrollBox1->setGeometry(rect());
    m_current = m_startIndex;
    scrollHome();
    showCurrent();
}

void TForm2::scrollHome()
{
    m_scrollBox1->horizontalScrollBar()->setValue(0);
    m_scrollBox1->verticalScrollBar()->setValue(0);
}

void TForm2::showCurrent()
{
    // Nothing is shown for an out-of-range index, which includes every index when the list is
    // empty.
    if (m_current < 0 || m_current >= m_pictureCount)
        return;
    const QString path = m_pagePaths.at(m_current);
    // A path of kind None is never loaded, so the previous picture stays on screen.
    if (pictureKind(path) == PictureKind::None)
        return;
    // Only the newest request may reach the screen.
    m_loader.cancel();
    // Records which index this load is for, so onLoaded reports the right index through m_shown.
    m_requested = m_current;
    m_loader.load(path);
}

void TForm2::onLoaded(const QImage &image)
{
    // A file that is gone or does not decode leaves the screen as it was.
    if (image.isNull())
        return;
    placePicture(image);
    m_shown = m_requested;
    Q_EMIT pictureShown(m_shown);
}

void TForm2::placePicture(const QImage &image)
{
    // maximumViewportSize is the room without scroll bars. On a 1920x1080 screen an 800x600
    // picture sits at (560, 240) in content of 1920x1080; a 3000x600 picture sits at (0, 240) in
    // content of 3000x1080, which scrolls sideways.
    const QSize client = m_scrollBox1->maximumViewportSize();
    const int left = std::max(0, client.width() / 2 - image.width() / 2);
    const int top = std::max(0, client.height() / 2 - image.height() / 2);
    m_content->resize(std::max(client.width(), left + image.width()),
                      std::max(client.height(), top + image.height()));
    m_panel1->setGeometry(left, top, image.width(), image.height());
    // The label is as large as the picture, so its scaled contents draw the picture at its own
    // size.
    m_image1->setGeometry(0, 0, image.width(), image.height());
    m_image1->setPixmap(QPixmap::fromImage(image));
    m_image1->show();
}

void TForm2::previousPicture()
{
    // At the first picture nothing reloads or scrolls.
    if (m_current - 1 < 0) {
        m_current = 0;
        return;
    }
    --m_current;
    scrollHome();
    showCurrent();
}

void TForm2::nextPicture()
{
    // At the last picture nothing reloads or scrolls; with an empty list m_current becomes 0.
    if (m_current + 1 > m_pictureCount - 1) {
        m_current = std::max(0, m_pictureCount - 1);
        return;
    }
    ++m_current;
    scrollHome();
    showCurrent();
}

void TForm2::scrollBy(int dx, int dy)
{
    QScrollBar *h = m_scrollBox1->horizontalScrollBar();
    QScrollBar *v = m_scrollBox1->verticalScrollBar();
    // Each arrow press moves by twice the bar's single step; setValue clamps to the bar's range,
    // so scrolling stops at the edges.
    h->setValue(h->value() + dx * 2 * h->singleStep());
    v->setValue(v->value() + dy * 2 * v->singleStep());
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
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
        scrollBy(-1, 0);
        break;
    case Qt::Key_Right:
        scrollBy(1, 0);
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

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    // Only the picture label's events are handled; everything else passes on to QDialog.
    if (watched != m_image1)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_grabbed = true;
            m_grabPoint = mouse->position().toPoint();
            // Returning true consumes the event, so the label itself never sees it.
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
            QScrollBar *h = m_scrollBox1->horizontalScrollBar();
            QScrollBar *v = m_scrollBox1->verticalScrollBar();
            // A drag from (100,100) to (90,120) gives by = (10,-20): the view scrolls 10 to the
            // right and 20 up, so the grabbed pixel stays under the pointer. setValue clamps at
            // the edges.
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
            // A left double click closes the viewer; the grab is cleared first so that no later
            // move scrolls.
            m_grabbed = false;
            reject();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
