#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Where the Edit commands act.
enum class ActivePane { MainWindow, HistoryTree, PictureList };

// Tells which pane the user works in: the one last clicked (any button), typed
// into, or moved into with Tab, Backtab or a shortcut. A widget that takes the
// focus by itself (a programmatic setFocus, the window coming back to the
// front, a menu closing) chooses nothing, so a page filling itself or a
// selection made by the program never moves the Edit commands elsewhere.
class PaneTracker : public QObject
{
    Q_OBJECT
public:
    // Watches the input of `window` and of the two panes, which may float
    // in windows of their own.
    PaneTracker(QWidget *window, QObject *parent = nullptr);
    ~PaneTracker() override;

    void setPanes(QWidget *history, QWidget *pictures);
    // The pane `widget` belongs to; MainWindow for the rest of the window and
    // for widgets of other windows.
    ActivePane paneOf(const QWidget *widget) const;

Q_SIGNALS:
    void chosen(ActivePane pane);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOurs(const QWidget *widget) const;
    void choose(const QWidget *widget, bool takesFocusOnly);

    QWidget *m_window = nullptr;
    QPointer<QWidget> m_history;
    QPointer<QWidget> m_pictures;
};
