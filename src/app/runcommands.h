#pragma once

#include <QObject>

class MainWindow;
class MenuCommands;

// Starting, stopping and continuing a search, from the Run menu, the tool
// bar, the pop-up menu of the start button, the basket and Return in the
// address box.
class RunCommands : public QObject
{
    Q_OBJECT
public:
    explicit RunCommands(MainWindow &window);

    void bindCommands(MenuCommands &commands);

    void getAnyPicture();
    void getThumbnails();
    // Return in the address box: the start command used last (Get any
    // picture at first).
    void startFromAddressBox();

private:
    void getBigPictures();
    void stopRun();
    void continueRun();
    QString typedAddress() const;

    MainWindow &m_window;
    bool m_lastStartThumbnails = false;
};
