#include "app/mainlayout.h"

#include "app/statuspanelbar.h"
#include "widgets/appicons.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int ToolBarPanelHeight = 44;
constexpr int UrlBarPanelHeight = 25;

} // namespace

MainLayout::MainLayout(QMainWindow &window) : QObject(&window)
{
    auto *central = new QWidget(&window);
    central->setObjectName(QStringLiteral("Panel1"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildToolBarRow(central);
    buildUrlBar(central);
    buildDockArea(central);
    column->addWidget(m_toolBarPanel);
    column->addWidget(m_urlBarPanel);
    column->addWidget(m_dockArea, 1);
    window.setCentralWidget(central);

    m_status = new StatusPanelBar(&window);
    window.setStatusBar(m_status);
}

void MainLayout::buildToolBarRow(QWidget *central)
{
    m_toolBarPanel = new QWidget(central);
    m_toolBarPanel->setObjectName(QStringLiteral("Panel2"));
    m_toolBarPanel->setFixedHeight(ToolBarPanelHeight);
    auto *toolRow = new QHBoxLayout(m_toolBarPanel);
    toolRow->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(m_toolBarPanel);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(32, 32));
    toolRow->addWidget(m_toolBar);
}

void MainLayout::buildUrlBar(QWidget *central)
{
    m_urlBarPanel = new QFrame(central);
    m_urlBarPanel->setObjectName(QStringLiteral("Panel4"));
    m_urlBarPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *urlRow = new QHBoxLayout(m_urlBarPanel);
    urlRow->setContentsMargins(1, 1, 1, 1);
    urlRow->setSpacing(0);
    m_addressPanel = new QWidget(m_urlBarPanel);
    m_addressPanel->setObjectName(QStringLiteral("Panel8"));
    m_urlLabel = new QLabel(QStringLiteral("URL:"), m_addressPanel);
    m_urlLabel->setObjectName(QStringLiteral("Label1"));
    m_addressBox = new QComboBox(m_addressPanel);
    m_addressBox->setObjectName(QStringLiteral("ComboBox1"));
    m_addressBox->setEditable(true);
    m_addressBox->setMaxVisibleItems(12);
    // The address history fills the list; typing never adds to it.
    m_addressBox->setInsertPolicy(QComboBox::NoInsert);
    // Paths on most servers are case-sensitive: a stored address differing
    // only in letter case must not be completed into, nor swapped in when
    // the box is left or Return pressed (the box matches by its completer).
    m_addressBox->completer()->setCaseSensitivity(Qt::CaseSensitive);
    connect(m_addressBox->lineEdit(), &QLineEdit::returnPressed, this, &MainLayout::returnPressed);
    m_addressBox->setToolTip(QStringLiteral("The URL of the website you want to access"));
    m_addressPanel->installEventFilter(this);
    urlRow->addWidget(m_addressPanel, 1);

    m_substringsPanel = new QWidget(m_urlBarPanel);
    m_substringsPanel->setObjectName(QStringLiteral("Panel9"));
    m_substringsPanel->setFixedWidth(58);
    auto *markRow = new QHBoxLayout(m_substringsPanel);
    markRow->setContentsMargins(0, 0, 0, 0);
    m_substringsMarkLabel = new QLabel(m_substringsPanel);
    m_substringsMarkLabel->setObjectName(QStringLiteral("Image4"));
    m_substringsMarkLabel->setAlignment(Qt::AlignCenter);
    m_substringsMarkLabel->setCursor(Qt::PointingHandCursor);
    m_substringsMarkLabel->setToolTip(QStringLiteral("Set the sub strings"));
    m_substringsMarkLabel->installEventFilter(this);
    markRow->addWidget(m_substringsMarkLabel);
    urlRow->addWidget(m_substringsPanel);
    // The address box must fit whatever the style makes of it.
    m_urlBarPanel->setFixedHeight(std::max(UrlBarPanelHeight, m_addressBox->sizeHint().height() + 4));
    m_substringsSetPixmap = AppIcons::ours(QStringLiteral("substrings-set")).pixmap(QSize(32, 20));
    m_noSubstringsPixmap = AppIcons::ours(QStringLiteral("substrings-none")).pixmap(QSize(32, 20));
    m_substringsMarkLabel->setPixmap(m_noSubstringsPixmap);
}

void MainLayout::buildDockArea(QWidget *central)
{
    // The tool windows dock here: an inner main window is Qt's dock site.
    m_dockArea = new QMainWindow(central);
    m_dockArea->setObjectName(QStringLiteral("Panel5"));
    // Qt's own show/hide menu of the tool windows would go round the View
    // menu's ticks.
    m_dockArea->setContextMenuPolicy(Qt::PreventContextMenu);
    m_dockArea->setWindowFlags(Qt::Widget);
    m_dockArea->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                               QMainWindow::AllowTabbedDocks);
    // The centre takes no room: the tool windows share the whole area (the
    // picture window takes what the history and the list leave).
    auto *dockCentre = new QWidget(m_dockArea);
    dockCentre->setObjectName(QStringLiteral("DockCentre"));
    dockCentre->setMaximumWidth(0);
    m_dockArea->setCentralWidget(dockCentre);
}

QRect MainLayout::freeToolBarRoom() const
{
    if (!m_toolBarPanel->isVisible())
        return {};
    int used = 0;
    for (QAction *action : m_toolBar->actions()) {
        if (const QWidget *w = m_toolBar->widgetForAction(action); w && w->isVisible())
            used = std::max(used, m_toolBar->mapTo(m_toolBarPanel, w->geometry().topRight()).x() + 1);
    }
    const QRect room(QPoint(used, 0), QPoint(m_toolBarPanel->width() - 1, m_toolBarPanel->height() - 1));
    return QRect(m_toolBarPanel->mapToGlobal(room.topLeft()), room.size());
}

void MainLayout::setSubstringsMark(bool set)
{
    m_substringsMarkLabel->setPixmap(set ? m_substringsSetPixmap : m_noSubstringsPixmap);
}

void MainLayout::showAddresses(const QStringList &oldestFirst)
{
    // Refilling the list would replace the edit text; what the user typed stays.
    const QString typed = m_addressBox->currentText();
    const QSignalBlocker quiet(m_addressBox);
    m_addressBox->clear();
    // The newest address first, where the list opens.
    QStringList newestFirst = oldestFirst;
    std::reverse(newestFirst.begin(), newestFirst.end());
    m_addressBox->addItems(newestFirst);
    m_addressBox->setEditText(typed);
}

void MainLayout::layoutUrlBar()
{
    const int labelWidth = m_urlLabel->sizeHint().width();
    const int h = m_addressPanel->height();
    m_urlLabel->setGeometry(4, 0, labelWidth, h);
    const int comboHeight = std::min(h, m_addressBox->sizeHint().height());
    m_addressBox->setGeometry(4 + labelWidth + 4, (h - comboHeight) / 2,
                              std::max(0, m_addressPanel->width() - labelWidth - 50), comboHeight);
}

bool MainLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_addressPanel && event->type() == QEvent::Resize)
        layoutUrlBar();
    if (watched == m_substringsMarkLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Q_EMIT substringsMarkClicked();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
