#pragma once

#include <QWidget>

class QComboBox;

// The picture list's paging bar ("Panel1"): "|<" "<" ">" ">|", the page box
// and "Go". It only reports what the user asks for; the list decides.
class PagingBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 26;

    explicit PagingBar(QWidget *parent = nullptr);

    // The box's list: "1" to `pages`.
    void setPageCount(int pages);
    void clearPages();
    void setPageText(int page);
    QString pageText() const;

Q_SIGNALS:
    void firstRequested();
    void previousRequested();
    void nextRequested();
    void lastRequested();
    // "Go" with the box's text.
    void goRequested(const QString &text);
    // The user typed into the box or chose from its list; never the box's
    // own updates.
    void pageTyped(const QString &text);

private:
    QComboBox *m_pageBox = nullptr;
};
