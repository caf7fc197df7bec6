#pragma once

#include <QList>

class CurrentSearch;
class PicturePages;
class PictureListWindow;

// The Edit commands on the pictures of the picture list's page: the ticks of
// a thumbnails search (shown by the model, kept by the pages for the whole
// search) and deleting pictures with their files.
class PictureEdits
{
public:
    PictureEdits(PictureListWindow &list, PicturePages &pages, CurrentSearch &search);

    // The tick commands; they act on the selected rows of the page.
    void tickSelected(bool ticked);
    void tickAll(bool ticked);
    void tickSameWebDirectory(bool ticked);
    // Space: the selected rows take the tick the current row did not have.
    void toggleSelectedTicks();
    // A tick clicked in a cell.
    void tickToggled(int row, bool ticked);

    // Asks, naming the picture (or how many), then deletes the selected rows
    // and their files.
    void deleteSelectedPictures();
    // A row of the page was dropped on "Deleted" of the history tree: it goes
    // with the rest of the selection it was dragged with.
    void deleteDroppedRow(int row);

private:
    void storeMark(int position, bool ticked);
    void repaintGrid();
    bool askToDelete(const QList<int> &rows);
    void deleteRows(QList<int> rows);

    PictureListWindow &m_list;
    PicturePages &m_pages;
    CurrentSearch &m_search;
};
