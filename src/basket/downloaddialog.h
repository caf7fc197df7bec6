#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

// "Download": what to fetch from an address dropped on the basket. Each one
// carries its own address; several may be open at once, and each closes
// itself (and is deleted) when a button is pressed.
class DownloadDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DownloadDialog(const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    QPushButton *okButton() const { return m_ok; }

Q_SIGNALS:
    void downloadChosen(const QString &address, bool thumbnailsOnly);

private:
    void okClicked();

    QString m_address;
    QRadioButton *m_thumbnails = nullptr;
    QPushButton *m_ok = nullptr;
};
