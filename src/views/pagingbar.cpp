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
    auto *toolBar1 = new QToolBar(this);
    toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    toolBar1->setMovable(false);
    toolBar1->setFloatable(false);
    toolBar1->setIconSize(QSize(16, 16));
    row->addWidget(toolBar1);
    const auto button = [this, toolBar1](const char *name, const char *text, auto signal) {
        auto *b = new QToolButton(toolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, signal);
        toolBar1->addWidget(b);
    };
    button("ToolButton1", "|<", &PagingBar::firstRequested);
    button("ToolButton3", "<", &PagingBar::previousRequested);
    toolBar1->addSeparator();
    button("ToolButton4", ">", &PagingBar::nextRequested);
    button("ToolButton6", ">|", &PagingBar::lastRequested);
    toolBar1->addSeparator();
    m_comboBox1 = new QComboBox(toolBar1);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_comboBox1->setEditable(true);
    m_comboBox1->setInsertPolicy(QComboBox::NoInsert);
    m_comboBox1->setFixedWidth(61);
    toolBar1->addWidget(m_comboBox1);
    connect(m_comboBox1->lineEdit(), &QLineEdit::textEdited, this, &PagingBar::pageTyped);
    connect(m_comboBox1, &QComboBox::activated, this,
            [this](int index) { Q_EMIT pageTyped(m_comboBox1->itemText(index)); });
    button("ToolButton7", "Go", [this] { Q_EMIT goRequested(pageText()); });
}

void PagingBar::setPageCount(int pages)
{
    m_comboBox1->clear();
    for (int p = 1; p <= pages; ++p)
        m_comboBox1->addItem(QString::number(p));
}

void PagingBar::clearPages()
{
    m_comboBox1->clear();
}

void PagingBar::setPageText(int page)
{
    m_comboBox1->setEditText(QString::number(page));
}

QString PagingBar::pageText() const
{
    return m_comboBox1->currentText();
}
