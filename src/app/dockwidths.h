#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class QDockWidget;
class QMainWindow;

// Keeps the widths the user gave the tool windows that sit side by side in
// the dock area. Qt's dock layout spreads every change of room over all of
// them: the window growing at start (maximised), or one dock hidden and
// shown again, hands out room as the layout sees fit, and a width the user
// chose comes back different. Here the docks keep their widths and the last
// one in the row (the Picture window) takes what the window gains or loses.
// A width counts as chosen when it changes while the dock area keeps its
// size and its set of docks: the user dragged a separator.
class DockWidths : public QObject
{
    Q_OBJECT
public:
    // `docks` left to right.
    DockWidths(QMainWindow *area, const QList<QDockWidget *> &docks, QObject *parent = nullptr);

    // The width of the dock's client, as the settings keep it (a docked
    // window has no side frame: its widget is as wide as it); 0 for "as the
    // layout likes".
    void setClientWidth(QDockWidget *dock, int width);
    int clientWidth(QDockWidget *dock) const;
    // Gives the docks their widths now (the layout follows on the event loop).
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QDockWidget *> row() const;
    void applySoon();

    QMainWindow *m_area = nullptr;
    QList<QPointer<QDockWidget>> m_docks;
    // Client widths.
    QHash<const QDockWidget *, int> m_wanted;
    // The area's size and the docks in the row when the widths were last
    // given: a resize under other conditions is the layout's, not the user's.
    QSize m_areaSize;
    QList<QDockWidget *> m_rowAtApply;
    bool m_applyPending = false;
};
