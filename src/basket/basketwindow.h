#pragma once

#include <QPoint>
#include <QWidget>

class DropTarget;
class QFrame;
class QLabel;
class QMenu;

// The URL basket: a small picture that floats above every window, without a
// frame or a task-bar entry, for dropping links and text from the web browser.
// Ready (no search runs) it takes drops; busy it shows so and refuses them.
class BasketWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Side = 36;
    // Where the basket goes while the user has not put it anywhere: a corner
    // of the screen the main window leaves free, else the empty end of the
    // main window's tool bar row (`toolRowRoom`, global), else the screen's
    // bottom-right corner. Never over the picture grid, nor over a dialog,
    // which opens in the middle of the window.
    static QPoint freePlace(const QRect &screen, const QRect &mainWindow, const QRect &toolRowRoom);

    BasketWindow();
    ~BasketWindow() override;

    void setPopupMenu(QMenu *menu) { m_popup = menu; }
    void setReady(bool ready);
    // The mark for keyword substrings that are set.
    void setMarkShown(bool on);
    bool isMarkShown() const;

Q_SIGNALS:
    // Text or a link was dropped while the basket was ready.
    void textDropped(const QString &text);
    void mainWindowRequested();
    // The user moved the basket here; it stays here from now on.
    void movedByUser(const QPoint &at);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    QFrame *m_frame = nullptr;
    QLabel *m_readyPicture = nullptr;
    QLabel *m_busyPicture = nullptr;
    // Shown while keyword substrings are set.
    QLabel *m_substringsMark = nullptr;
    QMenu *m_popup = nullptr;
    DropTarget *m_target = nullptr;
    bool m_ready = true;
    // Where the left button went down, while it is down and the window has
    // not started moving.
    QPoint m_pressAt;
    bool m_pressed = false;
    // Moving by hand, where the window system does not move windows for us.
    bool m_movingByHand = false;
    // A move the user started (the window system may report its end late):
    // where the basket lands is the user's choice.
    bool m_userMove = false;
};
