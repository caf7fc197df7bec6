/*
 * Builds the paging bar as a margin-free row holding one fixed tool bar: four navigation buttons,
 * the editable page box and "Go". Each button forwards its click straight to a signal, so the bar
 * holds no page state of its own. The list fills the box with setPageCount or empties it with
 * clearPages, and writes the page on show with setPageText; pageText reads back whatever text the
 * box holds, whether typed or chosen.
 */
#include "views/pagingbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

PagingBar::PagingBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    setFixedHeight(Height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    row->addWidget(bar);
    // `signal` may be a member signal or a lambda, as "Go" uses; either way it is connected to the
    // click.
    const auto button = [this, bar](const char *name, const char *text, auto signal) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, signal);
        bar->addWidget(b);
    };
    button("ToolButton1", "|<", &PagingBar::firstRequested);
    button("ToolButton3", "<", &PagingBar::previousRequested);
    bar->addSeparator();
    button("ToolButton4", ">", &PagingBar::nextRequested);
    button("ToolButton6", ">|", &PagingBar::lastRequested);
    bar->addSeparator();
    m_pageBox = new QComboBox(bar);
    m_pageBox->setObjectName(QStringLiteral("ComboBox1"));
    m_pageBox->setEditable(true);
    // NoInsert keeps typed text out of the list, so the list stays exactly "1" to the page count.
    m_pageBox->setInsertPolicy(QComboBox::NoInsert);
    m_pageBox->setFixedWidth(61);
    bar->addWidget(m_pageBox);
    // textEdited comes only from the user's typing, not from setEditText or clear, so the list's
    // own updates never come back as pageTyped.
    connect(m_pageBox->lineEdit(), &QLineEdit::textEdited, this, &PagingBar::pageTyped);
    connect(m_pageBox, &QComboBox::activated, this,
            [this](int index) { Q_EMIT pageTyped(m_pageBox->itemText(index)); });
    // The text goes out as it stands, unchecked; the receiver must parse it.
    button("ToolButton7", "Go", [this] { Q_EMIT goRequested(pageText()); });
}

void PagingBar::setPageCount(int pages)
{
    m_pageBox->clear();
    // A page count of zero or less leaves the box empty, the same as clearPages.
    for (int p = 1; p <= pages; ++p)
        m_pageBox->addItem(QString::number(p));
}

void PagingBar::clearPages()
{
    m_pageBox->clear();
}

void PagingBar::setPageText(int page)
{
    m_pageBox->setEditText(QString::number(page));
}

QString PagingBar::pageText() const
{
    return m_pageBox->currentText();
}
