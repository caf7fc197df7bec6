#pragma once

#include "views/pictureedits.h"
#include "views/picturepages.h"

#include <QDockWidget>
#include <QTimer>
#include <functional>

class CurrentSearch;
class PagingBar;
class PictureDetailView;
class PictureGridView;
class PictureListModel;
class QMenu;
class QStackedLayout;
class ThumbnailDelegate;
class ThumbnailLoader;
struct PictureRow;

// "List of Pictures": the picture rows of the open search one page at a
// time, as the thumbnail grid or the detail list, with the paging bar under
// them. Both views show one model and share one selection, so the row the
// user sees selected is the one every command acts on.
class PictureListWindow : public QDockWidget
{
    Q_OBJECT
public:
    enum class Page { First, Previous, Next, Last };

    explicit PictureListWindow(CurrentSearch &search, QWidget *parent = nullptr);
    ~PictureListWindow() override;

    // Read when the search saves a picture and when a selection wants to be
    // shown: the View menu's "Track the latest picture" and picture preview.
    void setViewQueries(std::function<bool()> trackLatest, std::function<bool()> preview);
    void setPopupMenu(QMenu *menu);

    // ShowPage with a move, or with a page number from 1.
    void showPage(Page request);
    void showPageNumber(int page);
    void rebuildPageSelector();
    // The view side of saving one picture during a run; rowCount counts it.
    void addSavedPicture(const PictureRow &row, int rowCount);
    // Selects the newest row now if tracking has one waiting (the end of a run).
    void settleTracking();
    // Empties both views and hides the paging bar.
    void clearViews();
    // A search was opened: its first page.
    void searchOpened();
    void setCheckBoxMode(bool on);
    bool checkBoxMode() const;
    void applyThumbnailSize();
    // Thumbnails or the detail list.
    void showThumbnails(bool on);
    bool thumbnailsShown() const;
    // A click on a column title of the detail list.
    void orderByColumn(int column);

    // Ticks and deletion of the page's pictures.
    PictureEdits &edits() { return m_edits; }
    // Puts the pictures the run saved since the last batch into the views.
    void flushSaved();
    // The position of the page's first row in the whole search.
    int pageStart() const;
    void warn(const QString &text);

    QStringList pagePicturePaths() const;
    // 0-based on the page: the current row when it is selected, else the
    // first selected one; -1 when nothing is selected.
    int selectedIndex() const;
    // Every selected row of the page, in order.
    QList<int> selectedRows() const;
    void selectRow(int row);
    QString selectedPicturePath() const;
    QString selectedPictureFolder() const;
    int rowCount() const;
    int currentPage() const
    {
        const_cast<PictureListWindow *>(this)->flushSaved();
        return m_currentPage;
    }
    int pageCount() const
    {
        const_cast<PictureListWindow *>(this)->flushSaved();
        return m_pageCount;
    }
    QString indexName() const { return m_pages.indexName(); }
    // Position and client size, as the window settings keep them.
    QRect clientGeometry() const;

    PictureListModel *model() const { return m_model; }
    PictureDetailView *listView() const { return m_listView; }
    PictureGridView *grid() const { return m_grid; }
    ThumbnailLoader *loader() const { return m_loader; }

Q_SIGNALS:
    // RequestDisplay: the picture window is to show this file.
    void displayRequested(const QString &path);
    // Return in either view: the selected picture in full screen.
    void fullScreenRequested();
    // The Delete key in either view; the main window decides whether Delete
    // is on and whether a run forbids it.
    void deleteRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The keys of both views: Return, Delete and Space.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPagingBar(QWidget *client);
    int pageSize() const;
    int pageBoxNumber(bool *ok) const;
    void setPageText(int page);
    void fillPage();
    void onGo();
    void onPageTyped(const QString &text);
    void onSelectionChanged();
    void requestDisplay(const QString &path);
    void onDisplayTimer();
    // The header's arrow shows the order the rows are in.
    void showOrder();
    void selectOwnRow(int row);
    void selectNewestRow();
    void showPopup(QWidget *view, const QPoint &at);
    void openRow(int row);

    CurrentSearch &m_search;
    PicturePages m_pages;
    PictureEdits m_edits;
    PictureListModel *m_model = nullptr;
    ThumbnailLoader *m_loader = nullptr;
    ThumbnailDelegate *m_delegate = nullptr;
    PictureDetailView *m_listView = nullptr;
    PictureGridView *m_grid = nullptr;
    QStackedLayout *m_views = nullptr;
    PagingBar *m_pagingBar = nullptr;
    QMenu *m_popup = nullptr;
    QTimer m_displayTimer;
    QTimer m_trackTimer;
    // Pictures saved by the run and not in the views yet.
    struct PendingPicture
    {
        PictureRow row;
        int rowCount = 0;
    };
    QList<PendingPicture> m_pendingSaved;
    QTimer m_saveTimer;
    bool m_flushing = false;
    std::function<bool()> m_trackLatest;
    std::function<bool()> m_preview;

    int m_currentPage = 1;
    int m_pageCount = 1;
    QString m_displayPath;
    bool m_skipNextDisplay = false;
    // The search's own selection of its newest row: not the user's choice,
    // so it neither reloads the picture nor switches commands.
    bool m_ownSelection = false;
};
