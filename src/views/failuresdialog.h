#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

class QTreeView;

// "Not saved": the addresses the open search found but did not save, and
// why, one a row, in the order they were found.
class FailuresDialog : public QDialog
{
    Q_OBJECT
public:
    FailuresDialog(const QString &searchName, const QList<QPair<QString, QString>> &failures,
                   QWidget *parent = nullptr);

    QTreeView *view() const { return m_view; }

private:
    QTreeView *m_view = nullptr;
};
