#pragma once

#include <QObject>
#include <QString>
#include <functional>

class CurrentSearch;
class MenuCommands;
class PictureListWindow;
class PictureWindow;
class QWidget;

// The commands on the pictures of the open search: ticking them in the list
// (Edit menu and the list's pop-up menu), why addresses were not saved, the
// folder of the selected picture, best fit, full screen and the wallpaper.
// Their dialogs and messages sit over `window`.
class PictureCommands : public QObject
{
    Q_OBJECT
public:
    PictureCommands(PictureListWindow &list, PictureWindow &picture, CurrentSearch &search,
                    const QString &workingFolder, QWidget *window);

    // Select and Unselect act on the list only while the user works in it.
    void setListActive(std::function<bool()> isActive) { m_listActive = std::move(isActive); }
    void bindCommands(MenuCommands &commands);

    void openFullScreen();

private:
    void bindTicks(MenuCommands &commands);
    void showFailures();
    void openPictureFolder();
    // style: as Wallpaper::apply takes it, or "clean".
    void setWallpaper(const QString &style);

    PictureListWindow &m_list;
    PictureWindow &m_picture;
    CurrentSearch &m_search;
    QString m_workingFolder;
    QWidget *m_window;
    std::function<bool()> m_listActive;
};
