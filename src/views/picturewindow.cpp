/*
 * Builds the Picture dock: a toolbar above an ImageEnView, which a cover frame hides until
 * showPictureFile first runs. The toolbar holds exclusive mouse and zoom modes plus original-size
 * and fit buttons. Two single-shot timers pace reading. The preview timer lets at most one run
 * picture through per interval and keeps only the newest one that arrives meanwhile. The reload
 * timer reads the shown file again once resizes of the picture area stop. closeEvent emits
 * closedByUser only while the shown flag is set.
 */
#include "views/picturewindow.h"

#include "views/imageenview.h"
#include "widgets/appicons.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ReloadDelayMs = 150;

// Sets the button's object name, AppIcons icon and tooltip and adds it to the bar; the caller
// decides whether it is checkable.
QToolButton *addButton(QToolBar *bar, const char *name, const char *icon, const char *hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setToolTip(QString::fromLatin1(hint));
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace

PictureWindow::PictureWindow(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("Image2Form"));
    setWindowTitle(QStringLiteral("Picture"));
    setMinimumSize(1, 1);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QVBoxLayout(content);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    m_pictureArea = new QWidget(content);
    m_pictureArea->setObjectName(QStringLiteral("ScrollBox1"));
    m_pictureArea->setBackgroundRole(QPalette::Dark);
    m_pictureArea->setAutoFillBackground(true);
    // Lets eventFilter see the picture area's resizes, each of which restarts the reload timer.
    m_pictureArea->installEventFilter(this);
    panelLayout->addWidget(m_pictureArea);
    auto *column = new QVBoxLayout(m_pictureArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolBar = new QToolBar(m_pictureArea);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_mouseButton = addButton(m_toolBar, "ToolButton4", "mouse", "Ordinary mouse");
    m_zoomButton = addButton(m_toolBar, "ToolButton1", "zoom",
                             "Zoom in/out(Mouse left-right to zoom in, right-click to zoom out");
    m_mouseButton->setCheckable(true);
    m_zoomButton->setCheckable(true);
    // The exclusive group unchecks one mode button when the other is checked, and the mouse mode
    // starts checked.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_mouseButton);
    group->addButton(m_zoomButton);
    m_mouseButton->setChecked(true);
    m_toolBar->addSeparator();
    QToolButton *originalSizeButton =
        addButton(m_toolBar, "ToolButton2", "actualsize", "Reset to the original size");
    QToolButton *fitButton = addButton(m_toolBar, "ToolButton3", "bestfit", "Fit the picture to the window");
    column->addWidget(m_toolBar);

    // The cover (Panel3) lies over the view in the same cell until the first picture.
    auto *cell = new QWidget(m_pictureArea);
    cell->setObjectName(QStringLiteral("ViewCell"));
    auto *stack = new QGridLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    m_view = new ImageEnView(cell);
    m_cover = new QFrame(cell);
    m_cover->setObjectName(QStringLiteral("Panel3"));
    m_cover->setAutoFillBackground(true);
    stack->addWidget(m_view, 0, 0);
    stack->addWidget(m_cover, 0, 0);
    // Added after the view to the same grid cell and raised, the cover sits on top until
    // showPictureFile hides it.
    m_cover->raise();
    column->addWidget(cell, 1);
    setWidget(content);

    connect(m_mouseButton, &QToolButton::clicked, this, [this] { setMouseZoom(false); });
    connect(m_zoomButton, &QToolButton::clicked, this, [this] { setMouseZoom(true); });
    connect(originalSizeButton, &QToolButton::clicked, this, &PictureWindow::zoomToOriginalSize);
    connect(fitButton, &QToolButton::clicked, this, &PictureWindow::fitPicture);

    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(PreviewIntervalMs);
    connect(&m_previewTimer, &QTimer::timeout, this, &PictureWindow::showPendingPreview);
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(ReloadDelayMs);
    // Reads the shown file again only if it still exists; an empty or vanished path leaves the
    // view as it is.
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        if (!m_displayPath.isEmpty() && QFile::exists(m_displayPath))
            m_view->loadFile(m_displayPath);
    });
}

void PictureWindow::showPictureFile(const QString &path)
{
    // The cover goes on the first call, even when the path is empty and the view is then blanked.
    if (!m_cover->isHidden())
        m_cover->hide();
    m_displayPath = path;
    if (!path.isEmpty() && QFile::exists(path))
        m_view->loadFile(path);
    else
        blankPicture();
}

void PictureWindow::previewPicture(const QString &path)
{
    // While the interval runs, a path only replaces the pending one. With three paths within 100
    // ms, the first shows at once, the third when the timer fires, and the second never shows.
    if (m_previewTimer.isActive()) {
        m_pendingPreview = path;
        return;
    }
    showPictureFile(path);
    m_previewTimer.start();
}

void PictureWindow::showPendingPreview()
{
    // No preview arrived during the interval, so the timer stays stopped and the next
    // previewPicture shows at once.
    if (m_pendingPreview.isEmpty())
        return;
    const QString path = m_pendingPreview;
    m_pendingPreview.clear();
    showPictureFile(path);
    // Restarted so that the preview after this one also waits a full interval.
    m_previewTimer.start();
}

void PictureWindow::blankPicture()
{
    // A preview still waiting belongs to what is being cleared.
    m_pendingPreview.clear();
    m_view->blank();
}

void PictureWindow::fitPicture()
{
    m_view->fit();
}

void PictureWindow::zoomToOriginalSize()
{
    m_view->setZoom(100.0);
}

void PictureWindow::setMouseZoom(bool zoom)
{
    // Both buttons are set here, so a call from code keeps the toolbar in step with the view's
    // mode, not only a click.
    m_zoomButton->setChecked(zoom);
    m_mouseButton->setChecked(!zoom);
    m_view->setMouseInteract(zoom ? ImageEnView::MouseInteract::ZoomScroll
                                  : ImageEnView::MouseInteract::Scroll);
}

QRect PictureWindow::clientGeometry() const
{
    // A floating dock takes its top-left from pos(); a docked one takes it from its geometry.
    const QPoint topLeft = isFloating() ? pos() : geometry().topLeft();
    // The size is the content widget's, or the dock's own when no widget is set.
    const QSize client = widget() ? widget()->size() : size();
    return QRect(topLeft, client);
}

bool PictureWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Each resize restarts the timer, so a drag reloads once, ReloadDelayMs after its last resize.
    if (watched == m_pictureArea && event->type() == QEvent::Resize)
        m_reloadTimer.start();
    return QDockWidget::eventFilter(watched, event);
}

void PictureWindow::closeEvent(QCloseEvent *event)
{
    // The flag is cleared here, so a second close emits nothing until setShownFlag(true) is called
    // again.
    if (m_shown) {
        m_shown = false;
        Q_EMIT closedByUser();
    }
    QDockWidget::closeEvent(event);
}
