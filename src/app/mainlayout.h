#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QMainWindow;
class QToolBar;
class QWidget;
class StatusPanelBar;

// The main window's widgets below the menu bar: the tool bar row, the URL bar
// (the address box and the substrings mark), the dock area of the tool
// windows and the status bar.
class MainLayout : public QObject
{
    Q_OBJECT
public:
    explicit MainLayout(QMainWindow &window);

    QWidget *toolBarPanel() const { return m_toolBarPanel; }
    QToolBar *toolBar() const { return m_toolBar; }
    QFrame *urlBarPanel() const { return m_urlBarPanel; }
    QComboBox *addressBox() const { return m_addressBox; }
    // Panel9 at the right end of the URL bar, around the substrings mark.
    QWidget *substringsPanel() const { return m_substringsPanel; }
    QMainWindow *dockArea() const { return m_dockArea; }
    StatusPanelBar *status() const { return m_status; }

    // The empty end of the tool bar row, right of the last button (global).
    QRect freeToolBarRoom() const;
    void setSubstringsMark(bool set);
    // The address history in the box's list; what the user typed stays.
    void showAddresses(const QStringList &oldestFirst);
    // The label and the box in the address panel, which has no layout.
    void layoutUrlBar();

Q_SIGNALS:
    void substringsMarkClicked();
    void returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBarRow(QWidget *central);
    void buildUrlBar(QWidget *central);
    void buildDockArea(QWidget *central);

    QWidget *m_toolBarPanel = nullptr;
    QToolBar *m_toolBar = nullptr;
    QFrame *m_urlBarPanel = nullptr;
    QWidget *m_addressPanel = nullptr;
    QLabel *m_urlLabel = nullptr;
    QComboBox *m_addressBox = nullptr;
    QWidget *m_substringsPanel = nullptr;
    QLabel *m_substringsMarkLabel = nullptr;
    QPixmap m_substringsSetPixmap;
    QPixmap m_noSubstringsPixmap;
    QMainWindow *m_dockArea = nullptr;
    StatusPanelBar *m_status = nullptr;
};
