#pragma once

#include <QObject>
#include <QPointer>

class QDropEvent;
class QWidget;

// A drop target attached to a widget: it takes the drops it understands and
// hands on what they carry. A text target reads a dragged link's address or
// the plain text; an address target reads only dragged web links and leaves
// everything else to the widget (a line edit then inserts plain text itself).
class DropTarget : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Text, Address };

    DropTarget(Kind kind, Qt::DropActions actions, QObject *parent = nullptr);
    ~DropTarget() override;

    void attach(QWidget *widget);
    // Drops are refused until the target is attached again.
    void detach();

Q_SIGNALS:
    void dropped(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString carried(const QDropEvent &event) const;
    // Sets the action the drop is taken with; false when none is allowed.
    bool chooseAction(QDropEvent &event) const;

    Kind m_kind;
    Qt::DropActions m_actions;
    QPointer<QWidget> m_widget;
};
