/*
 * Carries out the tick and delete commands on the list's page while keeping three places in step.
 * The model holds what the page shows; the pages hold ticks and entries for the whole search,
 * found by pageStart plus the page row; the search holds the files, the counters and the modified
 * flag. Every change that goes through marks the search modified and then repaints the grid's
 * viewport.
 */
#include "views/pictureedits.h"

#include "store/currentsearch.h"
#include "views/picturegridview.h"
#include "views/picturelistmodel.h"
#include "views/picturelistwindow.h"
#include "views/picturepages.h"
#include "views/thumbnailloader.h"
#include "widgets/deletequestions.h"

PictureEdits::PictureEdits(PictureListWindow &list, PicturePages &pages, CurrentSearch &search)
    : m_list(list), m_pages(pages), m_search(search)
{
}

// ---- Ticks ----

void PictureEdits::storeMark(int position, bool ticked)
{
    // `position` is search-wide (pageStart plus row), not a row of the page.
    m_pages.setChecked(position, ticked);
    m_search.setModified(true);
}

void PictureEdits::repaintGrid()
{
    m_list.grid()->viewport()->update();
}

void PictureEdits::tickToggled(int row, bool ticked)
{
    storeMark(m_list.pageStart() + row, ticked);
    repaintGrid();
}

void PictureEdits::tickSelected(bool ticked)
{
    for (int row : m_list.selectedRows()) {
        m_list.model()->setTicked(row, ticked);
        storeMark(m_list.pageStart() + row, ticked);
    }
    repaintGrid();
}

void PictureEdits::toggleSelectedTicks()
{
    const int current = m_list.selectedIndex();
    if (!m_list.checkBoxMode() || current < 0)
        return;
    // If the current row's Checked is 1, all selected rows are unticked; for any other value they
    // are all ticked. Nothing happens outside check-box mode or with no current row.
    tickSelected(m_list.model()->pictureRow(current).Checked != 1);
}

void PictureEdits::tickAll(bool ticked)
{
    m_list.flushSaved();
    PictureListModel *model = m_list.model();
    // An empty page returns before anything is marked modified.
    if (model->rowCount() == 0)
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        model->setTicked(row, ticked);
    // The model covers only this page; the pages take the tick for the search in one call.
    m_pages.setCheckedAll(ticked);
    m_search.setModified(true);
    repaintGrid();
}

void PictureEdits::tickSameWebDirectory(bool ticked)
{
    m_list.flushSaved();
    const int selected = m_list.selectedIndex();
    if (selected < 0)
        return;
    PictureListModel *model = m_list.model();
    // Rows match on the exact WebDirectory text of the selected row; the same text is handed to
    // the pages as their filter.
    const QString folder = model->pictureRow(selected).WebDirectory;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->pictureRow(row).WebDirectory == folder)
            model->setTicked(row, ticked);
    }
    m_pages.setCheckedAll(ticked, &folder);
    m_search.setModified(true);
    repaintGrid();
}

// ---- Delete ----

void PictureEdits::deleteSelectedPictures()
{
    const QList<int> rows = m_list.selectedRows();
    if (rows.isEmpty()) {
        // With nothing selected, only an empty page is acted on: the selector is rebuilt and the
        // last page shown.
        if (m_list.model()->rowCount() == 0) {
            m_list.rebuildPageSelector();
            m_list.showPage(PictureListWindow::Page::Last);
        }
        return;
    }
    if (askToDelete(rows))
        deleteRows(rows);
}

void PictureEdits::deleteDroppedRow(int row)
{
    m_list.flushSaved();
    // In check-box mode a dropped row is ignored without a word, as is a row out of range.
    if (m_list.checkBoxMode() || row < 0 || row >= m_list.model()->rowCount())
        return;
    if (m_search.isRunning()) {
        m_list.warn(QStringLiteral("Can not delete item when downloading!"));
        return;
    }
    const QList<int> selected = m_list.selectedRows();
    // If the dropped row is part of the selection, the whole selection goes; otherwise only that
    // row does. With rows 2 and 3 selected, a drop of row 5 deletes only row 5.
    const QList<int> rows = selected.contains(row) ? selected : QList<int>{row};
    if (askToDelete(rows))
        deleteRows(rows);
}

bool PictureEdits::askToDelete(const QList<int> &rows)
{
    // Names the first row's picture and gives the count; both callers pass a non-empty list.
    return askToDeletePictures(&m_list, m_list.model()->pictureRow(rows.first()).PictureName,
                               int(rows.size()));
}

void PictureEdits::deleteRows(QList<int> rows)
{
    m_list.flushSaved();
    PictureListModel *model = m_list.model();
    // Sorted so `first` is the lowest row, which later picks the row to select.
    std::sort(rows.begin(), rows.end());
    const int first = rows.first();
    // From the last up, so the positions of those still to go stay right.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= model->rowCount())
            continue;
        const QString path = model->pictureRow(row).path();
        // A file that cannot be removed (or lies outside the pictures root)
        // stays on disk; its rows go all the same.
        m_search.removePicture(path);
        m_list.loader()->forget(path);
        m_pages.remove(m_list.pageStart() + row);
        model->removeRowAt(row);
        OpenSearchState &state = m_search.state();
        // Both counts are clamped so they never fall below zero.
        state.counters.picturesSaved = std::max(0, state.counters.picturesSaved - 1);
        state.pictureRows = std::max(0, state.pictureRows - 1);
    }
    m_search.showCounters();
    m_search.setModified(true);
    if (model->rowCount() == 0) {
        m_list.rebuildPageSelector();
        m_list.showPage(PictureListWindow::Page::Last);
        return;
    }
    // Selects the row that now sits at the lowest deleted position, or the last row when that is
    // past the end. Deleting rows 8 and 9 of 10 leaves 8 rows, so row 7 is selected.
    m_list.selectRow(std::min(first, model->rowCount() - 1));
}
