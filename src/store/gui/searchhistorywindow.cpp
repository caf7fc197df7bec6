/*
 * A dock window that shows the SearchHistory model as a tree, each history entry being the child
 * of "My Search" at the same index, with "Deleted" as a drop target. Model signals rebuild the
 * tree or patch one node of it. The user's choice of a current item goes to CurrentSearch::select,
 * which changes the model, and the model's selectionChanged comes back to showSelection.
 * m_following breaks that loop: while it is set, the tree's own current-item changes are not
 * passed on.
 */
#include "store/gui/searchhistorywindow.h"

#include "store/currentsearch.h"
#include "store/gui/historytreeview.h"
#include "store/searchhistory.h"
#include "widgets/appicons.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>

SearchHistoryWindow::SearchHistoryWindow(SearchHistory &history, CurrentSearch &search, QWidget *parent)
    : QDockWidget(QStringLiteral("My Search History"), parent), m_history(history), m_search(search)
{
    setObjectName(QStringLiteral("Treeform"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);

    m_tree = new HistoryTreeView(this);
    QPalette pal = m_tree->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    m_tree->setPalette(pal);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);

    m_mySearch = new QTreeWidgetItem(QStringList{QStringLiteral("My Search")});
    m_mySearch->setIcon(0, AppIcons::historyIcon(8));
    // The two top-level nodes accept drops but cannot be dragged; search nodes are the reverse.
    m_mySearch->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    m_deleted = new QTreeWidgetItem(QStringList{QStringLiteral("Deleted")});
    m_deleted->setIcon(0, AppIcons::historyIcon(10));
    m_deleted->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    m_tree->addTopLevelItems({m_mySearch, m_deleted});
    m_tree->setDeletedNode(m_deleted);
    setWidget(m_tree);

    connect(&m_history, &SearchHistory::reset, this, &SearchHistoryWindow::rebuild);
    connect(&m_history, &SearchHistory::entryAdded, this, &SearchHistoryWindow::addNode);
    connect(&m_history, &SearchHistory::entryChanged, this, &SearchHistoryWindow::updateNode);
    connect(&m_history, &SearchHistory::entryRemoved, this, &SearchHistoryWindow::removeNode);
    connect(&m_history, &SearchHistory::selectionChanged, this, &SearchHistoryWindow::showSelection);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { onCurrentItemChanged(current); });
    connect(m_tree, &HistoryTreeView::searchDroppedOnDeleted, this, &SearchHistoryWindow::onDroppedOnDeleted);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The context menu opens only once setPopupMenu has supplied one.
        if (m_popup)
            m_popup->popup(m_tree->viewport()->mapToGlobal(pos));
    });

    rebuild();
}

void SearchHistoryWindow::loadHistory(const QString &path, int limit)
{
    // The model announces the new entries with reset(), which rebuilds the tree.
    m_history.load(path, limit);
}

QTreeWidgetItem *SearchHistoryWindow::searchNode(int index) const
{
    // Tree child index equals history index, so a signal for an index the tree lacks yields null
    // and is ignored.
    return index >= 0 && index < m_mySearch->childCount() ? m_mySearch->child(index) : nullptr;
}

void SearchHistoryWindow::rebuild()
{
    // The previous value is restored afterwards rather than cleared, so a call made while
    // following leaves the flag set.
    const bool following = m_following;
    m_following = true;
    // The current item is cleared before the children are deleted; with m_following set, the
    // changes this causes never reach the open search.
    m_tree->setCurrentItem(nullptr);
    m_tree->clearSelection();
    qDeleteAll(m_mySearch->takeChildren());
    const QList<HistoryEntry> entries = m_history.entries();
    QList<QTreeWidgetItem *> items;
    items.reserve(entries.size());
    for (const HistoryEntry &e : entries) {
        auto *item = new QTreeWidgetItem(QStringList{e.name});
        item->setIcon(0, AppIcons::historyIcon(e.icon));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        items << item;
    }
    m_mySearch->addChildren(items);
    m_tree->expandAll();
    // The model's selection is reset to match a tree with nothing selected; its echo stops at
    // showSelection because m_following is set.
    m_history.setSelected(-1);
    m_following = following;
}

void SearchHistoryWindow::addNode(int index)
{
    const HistoryEntry e = m_history.entry(index);
    auto *item = new QTreeWidgetItem(QStringList{e.name});
    item->setIcon(0, AppIcons::historyIcon(e.icon));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    // Inserting at the model's index keeps later children aligned with their history indices.
    m_mySearch->insertChild(index, item);
    m_mySearch->setExpanded(true);
}

void SearchHistoryWindow::updateNode(int index)
{
    QTreeWidgetItem *item = searchNode(index);
    if (!item)
        return;
    const HistoryEntry e = m_history.entry(index);
    item->setText(0, e.name);
    item->setIcon(0, AppIcons::historyIcon(e.icon));
}

void SearchHistoryWindow::removeNode(int index)
{
    QTreeWidgetItem *item = searchNode(index);
    if (!item)
        return;
    const bool following = m_following;
    m_following = true;
    delete item;
    // The view must not keep a neighbour selected that the model has not chosen.
    const int selected = m_history.selected();
    // Deleting shifts later indices, so the model's selected index is looked up again; with no
    // selection, only a search node is cleared and a top-level node may stay current.
    if (selected >= 0)
        m_tree->setCurrentItem(searchNode(selected));
    else if (m_tree->currentItem() && m_tree->currentItem()->parent())
        m_tree->setCurrentItem(nullptr);
    m_following = following;
}

void SearchHistoryWindow::showSelection(int index)
{
    if (m_following)
        return;
    m_following = true;
    // With no selection, a search node that is still current gives way to "My Search", so no
    // search shows as chosen.
    if (index >= 0) {
        if (QTreeWidgetItem *item = searchNode(index))
            m_tree->setCurrentItem(item);
    } else if (!m_tree->currentItem() || m_tree->currentItem()->parent()) {
        m_tree->setCurrentItem(m_mySearch);
    }
    m_following = false;
}

void SearchHistoryWindow::onCurrentItemChanged(QTreeWidgetItem *current)
{
    if (m_following || !current)
        return;
    // A top-level node has no parent and gives -1, so clicking "My Search" or "Deleted" selects no
    // search.
    const int index = current->parent() ? current->parent()->indexOfChild(current) : -1;
    m_search.select(index);
}

void SearchHistoryWindow::onDroppedOnDeleted(int index)
{
    // What is dragged is the selected search; anything else is stale.
    if (index < 0 || index != m_history.selected())
        return;
    // Deletion goes through the open search, which changes the model, and the model's removal
    // signal then updates the tree.
    m_search.deleteSelected(true);
}

QRect SearchHistoryWindow::clientGeometry() const
{
    // A floating window reports its own position; a docked one reports its geometry within the
    // parent.
    const QPoint topLeft = isFloating() ? pos() : geometry().topLeft();
    const QSize client = widget() ? widget()->size() : size();
    return QRect(topLeft, client);
}

void SearchHistoryWindow::closeEvent(QCloseEvent *event)
{
    // Closing is refused while a run is under way.
    if (m_search.isRunning()) {
        QMessageBox::warning(this, CurrentSearch::productLabel(),
                             QStringLiteral("Can not close my search window when downloading!"));
        event->ignore();
        return;
    }
    // closedByUser fires only once until setShownFlag marks the window as shown again.
    if (m_shown) {
        m_shown = false;
        Q_EMIT closedByUser();
    }
    // his.dat is written whenever the history changes; a write that failed then is tried again here.
    if (m_history.isModified())
        m_history.save();
    QDockWidget::closeEvent(event);
}
