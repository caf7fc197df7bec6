#pragma once

#include <QObject>

class MainWindow;
class MenuBuilder;
class MenuCommands;
class QAction;
class QToolButton;
class QWidget;

// The View menu: the bars and tool windows it shows and hides, the ticks the
// views read (track the latest picture, preview while downloading) and the
// view style of the picture list (thumbnails or the detail list).
class ViewToggles : public QObject
{
    Q_OBJECT
public:
    ViewToggles(MainWindow &window, const MenuBuilder &builder);

    void bindCommands(MenuCommands &commands);
    // The ticks a fresh window starts with, whatever the table says.
    void tickAtStart();
    // The tool windows' own close buttons untick their entries.
    void followToolWindows();

    bool trackLatest() const;
    bool picturePreview() const;
    bool pictureWindowShown() const;
    bool progressOnStatusBar() const;
    bool thumbnailView() const;
    // The view-style group: thumbnails (on) or the detail list (off).
    void setViewStyle(bool thumbnails);

private:
    void togglePanel(QWidget *panel, int &rememberedHeight, QAction *entry);
    void toggleProgressOnStatusBar();
    void togglePictureWindow();
    void toggleHistoryWindow();
    void chooseViewStyle(bool thumbnails);

    MainWindow &m_window;
    QAction *m_standardButtons = nullptr;
    QAction *m_urlBar = nullptr;
    QAction *m_statusBarEntry = nullptr;
    QAction *m_progressEntry = nullptr;
    QAction *m_pictureEntry = nullptr;
    QAction *m_historyEntry = nullptr;
    QAction *m_whenDownloading = nullptr;
    QAction *m_trackEntry = nullptr;
    QAction *m_thumbsEntry = nullptr;
    QAction *m_listEntry = nullptr;
    QToolButton *m_thumbsButton = nullptr;
    QToolButton *m_listButton = nullptr;

    // Remembered heights of the tool bar, URL bar and status bar.
    int m_toolBarPanelHeight = 0;
    int m_urlBarPanelHeight = 0;
    int m_statusHeight = 0;
};
