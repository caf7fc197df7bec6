#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <memory>

class MenuCommands;
class QAction;
class QMenu;
class MainWindow;
class BasketWindow;

// Ties the drop places to the main window: the URL basket (its look follows
// the run group, its drops open Download dialogs or set the keyword
// substrings), the address box (a dropped link becomes the address) and the
// substrings mark (dropped text becomes the substrings).
class BasketLink : public QObject
{
    Q_OBJECT
public:
    BasketLink(MainWindow &window, QMenu *popup);
    ~BasketLink() override;

    BasketWindow *basket() const { return m_basket.get(); }
    // The View menu's "&Display basket" (displayBasket) and the basket's own
    // entries.
    void bindCommands(MenuCommands &commands, QAction *displayBasket);
    void setBasketShown(bool on);
    void setMarkShown(bool on);

protected:
    // The main window's moves and resizes, while the basket has no place of
    // the user's.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFreely();
    void rememberPlace(const QPoint &at);
    void savePlace();
    void basketDrop(const QString &text);
    void openDownloadDialog(const QString &address);
    void download(const QString &address, bool thumbnailsOnly);
    void setDroppedSubstrings(const QString &text);
    void showMainWindow();
    void toggleDisplayBasket();

    QAction *m_displayBasket = nullptr;
    QAction *m_basketDisplayEntry = nullptr;

    MainWindow &m_window;
    std::unique_ptr<BasketWindow> m_basket;
    bool m_placedByUser = false;
    QPoint m_place;
    QTimer m_saveTimer;
};
