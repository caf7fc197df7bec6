/*
 * Builds a read-only dialog that lists each address a search did not save beside its reason, in a
 * sortable two-column table above a Close button. The constructor fills a standard item model from
 * the pairs once, and nothing updates it afterwards; view() hands the table to callers.
 */
#include "views/failuresdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

FailuresDialog::FailuresDialog(const QString &searchName, const QList<QPair<QString, QString>> &failures,
                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FailuresDialog"));
    setWindowTitle(QStringLiteral("Not saved - %1").arg(searchName));
    resize(760, 420);

    // The heading depends on the count of pairs: none, one, or a number, so three pairs give "3
    // addresses this search found were not saved:".
    const QString intro =
        failures.isEmpty() ? QStringLiteral("Every address this search found and wanted was saved.")
        : failures.size() == 1
            ? QStringLiteral("One address this search found was not saved:")
            : QStringLiteral("%1 addresses this search found were not saved:").arg(failures.size());
    auto *label = new QLabel(intro, this);
    label->setObjectName(QStringLiteral("Label1"));

    auto *model = new QStandardItemModel(0, 2, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Address"), QStringLiteral("Reason")});
    for (const auto &f : failures) {
        auto *address = new QStandardItem(f.first);
        // The address column stretches and may cut a long address short; the tooltip shows it
        // whole.
        address->setToolTip(f.first);
        address->setEditable(false);
        auto *reason = new QStandardItem(f.second);
        reason->setEditable(false);
        model->appendRow({address, reason});
    }
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("ListView1"));
    m_view->setModel(model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSortingEnabled(true);
    // Column -1 leaves the rows in list order until a header is clicked; sorting stays enabled for
    // that.
    m_view->sortByColumn(-1, Qt::AscendingOrder);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_view->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_view->header()->setStretchLastSection(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Close"));
    // Close emits rejected, so the dialog ends as rejected, the same as Escape.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
}
