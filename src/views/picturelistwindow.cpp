#include "views/picturelistwindow.h"

#include <QScopedValueRollback>

#include "settings/settings.h"
#include "store/currentsearch.h"
#include "views/pagingbar.h"
#include "views/picturedetailview.h"
#include "views/picturegridview.h"
#include "views/picturelistmodel.h"
#include "views/thumbnaildelegate.h"
#include "views/thumbnailloader.h"
#include "widgets/messagebox.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const int ColumnWidths[] = {90, 120};

} // namespace

PictureListWindow::PictureListWindow(CurrentSearch &search, QWidget *parent)
    : QDockWidget(QStringLiteral("List of Pictures"), parent), m_search(search), m_pages(search.database()),
      m_edits(*this, m_pages, search)
{
    setObjectName(QStringLiteral("listviewForm"));
    // No close box: the window lives as long as the program.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setMinimumSize(100, 100);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ListClient"));
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_model = new PictureListModel(this);
    m_loader = new ThumbnailLoader(this);
    // Read as the page size is, when work is queued: a change in Options
    // counts from the next cell, however the dialog was reached.
    m_loader->setWritesShared([this] { return m_search.settings().sharethumbnails; });
    m_delegate = new ThumbnailDelegate(*m_loader, this);

    m_listView = new PictureDetailView(client);
    m_listView->setModel(m_model);
    for (int c = 0; c < 2; ++c)
        m_listView->header()->resizeSection(c, ColumnWidths[c]);
    m_grid = new PictureGridView(client);
    m_grid->setModel(m_model);
    m_grid->setCellDelegate(m_delegate);
    // One selection for both views.
    QItemSelectionModel *oldGridSelection = m_grid->selectionModel();
    m_grid->setSelectionModel(m_listView->selectionModel());
    delete oldGridSelection;

    auto *views = new QWidget(client);
    m_views = new QStackedLayout(views);
    m_views->setContentsMargins(0, 0, 0, 0);
    m_views->addWidget(m_grid);
    m_views->addWidget(m_listView);
    column->addWidget(views, 1);
    buildPagingBar(client);
    column->addWidget(m_pagingBar);
    setWidget(client);

    m_displayTimer.setSingleShot(true);
    m_displayTimer.setInterval(1);
    connect(&m_displayTimer, &QTimer::timeout, this, &PictureListWindow::onDisplayTimer);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(100);
    connect(&m_saveTimer, &QTimer::timeout, this, &PictureListWindow::flushSaved);
    m_trackTimer.setSingleShot(true);
    m_trackTimer.setInterval(100);
    connect(&m_trackTimer, &QTimer::timeout, this, &PictureListWindow::selectNewestRow);
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PictureListWindow::onSelectionChanged);
    connect(m_model, &PictureListModel::tickToggled, this,
            [this](int row, bool ticked) { m_edits.tickToggled(row, ticked); });
    connect(m_listView->header(), &QHeaderView::sectionClicked, this, &PictureListWindow::orderByColumn);
    connect(m_listView, &PictureDetailView::openRequested, this, &PictureListWindow::openRow);
    m_listView->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_loader, &ThumbnailLoader::loaded, m_grid->viewport(), qOverload<>(&QWidget::update));
    // Work queued for cells scrolled away is dropped; what shows asks again.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, m_loader, &ThumbnailLoader::dropPending);
    for (QWidget *view : {static_cast<QWidget *>(m_listView), static_cast<QWidget *>(m_grid)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &at) { showPopup(view, at); });
    }
    applyThumbnailSize();
}

PictureListWindow::~PictureListWindow()
{
    // No decoded cell may arrive at a half-destroyed window.
    m_loader->dropPending();
    m_loader->waitForDone();
}

void PictureListWindow::buildPagingBar(QWidget *client)
{
    m_pagingBar = new PagingBar(client);
    connect(m_pagingBar, &PagingBar::firstRequested, this, [this] { showPage(Page::First); });
    connect(m_pagingBar, &PagingBar::previousRequested, this, [this] { showPage(Page::Previous); });
    connect(m_pagingBar, &PagingBar::nextRequested, this, [this] { showPage(Page::Next); });
    connect(m_pagingBar, &PagingBar::lastRequested, this, [this] { showPage(Page::Last); });
    connect(m_pagingBar, &PagingBar::goRequested, this, [this] { onGo(); });
    // Only the user's choices and typing move the page, never the box's own
    // updates.
    connect(m_pagingBar, &PagingBar::pageTyped, this, &PictureListWindow::onPageTyped);
    m_pagingBar->hide();
}

void PictureListWindow::setViewQueries(std::function<bool()> trackLatest, std::function<bool()> preview)
{
    m_trackLatest = std::move(trackLatest);
    m_preview = std::move(preview);
}

void PictureListWindow::setPopupMenu(QMenu *menu)
{
    m_popup = menu;
}

void PictureListWindow::showPopup(QWidget *view, const QPoint &at)
{
    if (!m_popup)
        return;
    m_popup->popup(static_cast<QAbstractItemView *>(view)->viewport()->mapToGlobal(at));
}

int PictureListWindow::pageSize() const
{
    return std::max(1, m_search.settings().a3);
}

int PictureListWindow::pageStart() const
{
    return (m_currentPage - 1) * pageSize();
}

// ---- Pages ----

void PictureListWindow::setPageText(int page)
{
    m_pagingBar->setPageText(page);
}

int PictureListWindow::pageBoxNumber(bool *ok) const
{
    const int page = m_pagingBar->pageText().trimmed().toInt(ok);
    *ok = *ok && page >= 1 && page <= m_pageCount;
    return page;
}

void PictureListWindow::showPage(Page request)
{
    if (!m_flushing)
        flushSaved();
    const int last = PicturePages::pageCount(m_pages.count(), pageSize());
    switch (request) {
    case Page::First:
        m_currentPage = 1;
        break;
    case Page::Next:
        if (m_currentPage >= last)
            return;
        ++m_currentPage;
        break;
    case Page::Previous:
        if (m_currentPage <= 1)
            return;
        --m_currentPage;
        break;
    case Page::Last:
        m_currentPage = last;
        break;
    }
    fillPage();
}

void PictureListWindow::showPageNumber(int page)
{
    flushSaved();
    m_currentPage = std::max(1, page);
    fillPage();
}

void PictureListWindow::fillPage()
{
    const int s = pageSize();
    setPageText(m_currentPage);
    m_skipNextDisplay = true;
    m_loader->dropPending();
    m_model->setRows(m_pages.rows((m_currentPage - 1) * s, s));
    if (m_model->rowCount() == 0)
        return;
    m_skipNextDisplay = false;
    // The keyboard stays where the user is: a page filling itself (a search
    // opened from the history, a run) must not pull it into the list.
    if (m_trackLatest && m_trackLatest())
        selectRow(0);
}

void PictureListWindow::rebuildPageSelector()
{
    if (!m_flushing)
        flushSaved();
    const int n = m_pages.count();
    m_pagingBar->setVisible(pageSize() < n);
    m_pageCount = PicturePages::pageCount(n, pageSize());
    m_pagingBar->setPageCount(m_pageCount);
    setPageText(m_pageCount);
}

void PictureListWindow::onGo()
{
    bool ok = false;
    const int page = pageBoxNumber(&ok);
    if (!ok) {
        setPageText(m_currentPage);
        return;
    }
    showPageNumber(page);
}

void PictureListWindow::onPageTyped(const QString &text)
{
    bool ok = false;
    const int page = text.trimmed().toInt(&ok);
    if (ok && page >= 1 && page <= m_pageCount)
        showPageNumber(page);
}

void PictureListWindow::orderByColumn(int column)
{
    flushSaved();
    if (column >= 0 && column < PicturePages::OrderedColumns) {
        // The second click orders the column backwards; a third forwards again.
        m_pages.setOrder(column, m_pages.orderColumn() == column && !m_pages.descending());
    }
    showOrder();
    showPage(Page::First);
}

void PictureListWindow::showOrder()
{
    m_model->setHeaderOrder(m_pages.orderColumn(),
                            m_pages.descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void PictureListWindow::searchOpened()
{
    flushSaved();
    showOrder();
    rebuildPageSelector();
    showPage(Page::First);
}

void PictureListWindow::clearViews()
{
    // What was saved before the views are emptied is of no concern now.
    m_pendingSaved.clear();
    m_saveTimer.stop();
    m_loader->dropPending();
    m_model->clear();
    m_currentPage = 1;
    m_pageCount = 1;
    m_pagingBar->clearPages();
    m_pagingBar->hide();
    // What comes next (a run's pictures) comes in saving order, and the
    // header must not claim another.
    m_pages.setOrder(PicturePages::SavingOrder, false);
    showOrder();
}

void PictureListWindow::addSavedPicture(const PictureRow &row, int rowCount)
{
    // A fast run saves hundreds of pictures a second: the views take them in
    // batches, so that a page filled and left within one batch is never laid
    // out, painted or decoded.
    m_pendingSaved.append({row, rowCount});
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void PictureListWindow::flushSaved()
{
    if (m_pendingSaved.isEmpty())
        return;
    m_saveTimer.stop();
    const QList<PendingPicture> batch = std::exchange(m_pendingSaved, {});
    const QScopedValueRollback<bool> flushing(m_flushing, true);
    if (m_pages.orderColumn() != PicturePages::SavingOrder) {
        // A run adds its pictures at the end: a continued search shows them in
        // saving order, and says so, rather than in an order they are not in.
        m_pages.setOrder(PicturePages::SavingOrder, false);
        showOrder();
        rebuildPageSelector();
        showPage(Page::Last);
        return;
    }
    const int s = pageSize();
    for (const PendingPicture &saved : batch) {
        const int last = PicturePages::pageCount(saved.rowCount, s);
        if (saved.rowCount % s == 1 || s == 1) {
            // The new row opens a page of its own.
            rebuildPageSelector();
            m_currentPage = m_pageCount = last;
            m_loader->dropPending();
            m_model->clear();
        }
        if (m_currentPage != last) {
            // Another page is on show: the last one comes from the table,
            // which holds the whole batch already.
            rebuildPageSelector();
            showPage(Page::Last);
            return;
        }
        m_model->appendRow(saved.row);
    }
    // Its picture is in the picture window already. Selecting (and scrolling
    // to) every new row of a fast run cost more than saving it: the newest
    // row is selected at most every 100 ms, and at the end of the run.
    if (m_trackLatest && m_trackLatest() && !m_trackTimer.isActive())
        m_trackTimer.start();
}

void PictureListWindow::settleTracking()
{
    flushSaved();
    if (!m_trackTimer.isActive())
        return;
    m_trackTimer.stop();
    selectNewestRow();
}

void PictureListWindow::selectNewestRow()
{
    if (m_trackLatest && m_trackLatest() && m_model->rowCount() > 0)
        selectOwnRow(m_model->rowCount() - 1);
}

// ---- Views ----

void PictureListWindow::setCheckBoxMode(bool on)
{
    m_model->setCheckBoxes(on);
    m_grid->viewport()->update();
}

bool PictureListWindow::checkBoxMode() const
{
    return m_model->checkBoxes();
}

void PictureListWindow::applyThumbnailSize()
{
    const Settings &s = m_search.settings();
    m_delegate->setThumbnailSize(QSize(std::max(16, s.tw), std::max(16, s.th)));
    m_loader->clearCache();
    m_grid->setGridSize(QSize());
    m_grid->doItemsLayout();
    m_grid->viewport()->update();
}

void PictureListWindow::showThumbnails(bool on)
{
    m_views->setCurrentWidget(on ? static_cast<QWidget *>(m_grid) : m_listView);
    // The selection is shared: a row the list had selected stays selected.
    if (on && selectedIndex() < 0 && m_model->rowCount() > 0)
        selectRow(0);
}

bool PictureListWindow::thumbnailsShown() const
{
    return m_views->currentWidget() == m_grid;
}

QStringList PictureListWindow::pagePicturePaths() const
{
    const_cast<PictureListWindow *>(this)->flushSaved();
    return m_model->paths();
}

int PictureListWindow::selectedIndex() const
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return -1;
    const int current = m_listView->selectionModel()->currentIndex().row();
    return rows.contains(current) ? current : rows.first();
}

QList<int> PictureListWindow::selectedRows() const
{
    const_cast<PictureListWindow *>(this)->flushSaved();
    QList<int> rows;
    for (const QModelIndex &index : m_listView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PictureListWindow::selectRow(int row)
{
    flushSaved();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    m_listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    m_listView->scrollTo(index);
    m_grid->scrollTo(index);
}

void PictureListWindow::selectOwnRow(int row)
{
    m_ownSelection = true;
    selectRow(row);
    m_ownSelection = false;
}

QString PictureListWindow::selectedPicturePath() const
{
    const int row = selectedIndex();
    return row < 0 ? QString() : m_model->pictureRow(row).path();
}

QString PictureListWindow::selectedPictureFolder() const
{
    const int row = selectedIndex();
    return row < 0 ? QString() : m_model->pictureRow(row).DiskDirectory;
}

int PictureListWindow::rowCount() const
{
    const_cast<PictureListWindow *>(this)->flushSaved();
    return m_model->rowCount();
}

void PictureListWindow::onSelectionChanged()
{
    if (m_ownSelection)
        return;
    const int row = selectedIndex();
    if (row >= 0 && m_preview && m_preview())
        requestDisplay(m_model->pictureRow(row).path());
}

void PictureListWindow::requestDisplay(const QString &path)
{
    m_displayPath = path;
    // A row change reports the old row's unselection and the new row's
    // selection; only the row finally selected is shown.
    m_displayTimer.start();
}

void PictureListWindow::onDisplayTimer()
{
    if (m_skipNextDisplay) {
        m_skipNextDisplay = false;
        return;
    }
    Q_EMIT displayRequested(m_displayPath);
}

void PictureListWindow::openRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString path = m_model->pictureRow(row).path();
    // Without a program for it the desktop says nothing but a line on
    // standard error, and the double click would look dead.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        warn(QStringLiteral("No program of this desktop opens %1.\nInstall a picture viewer, or set one as "
                            "the default program for its type.")
                 .arg(QFileInfo(path).fileName()));
}

// ---- Window ----

QRect PictureListWindow::clientGeometry() const
{
    const QWidget *client = widget();
    return QRect(pos(), client ? client->size() : size());
}

void PictureListWindow::warn(const QString &text)
{
    programMessage(this, QMessageBox::Warning, text);
}

bool PictureListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_grid || watched == m_listView) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return QDockWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT fullScreenRequested();
            return true;
        case Qt::Key_Delete:
            Q_EMIT deleteRequested();
            return true;
        case Qt::Key_Space:
            // Ticks belong to thumbnails searches; elsewhere Space does nothing.
            m_edits.toggleSelectedTicks();
            return true;
        default:
            break;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void PictureListWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    warn(QStringLiteral("You can not close this window!"));
}
