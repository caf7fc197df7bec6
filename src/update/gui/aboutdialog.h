#pragma once

#include <QDialog>

class QLabel;

// "About": the program's name and version, the maker's home page (a click
// opens it in the web browser) and our legal notice.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    AboutDialog(const QString &homePage, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_homePage;
    QLabel *m_link = nullptr;
};
