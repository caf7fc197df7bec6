#pragma once

#include "update/versioncheck.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "Check the latest version ": asks the version server for its document as
// soon as it shows and closes itself when the answer is in, has failed or
// was cancelled. It is accepted only for an answer with a download address,
// which answer() then holds.
class VersionCheckDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VersionCheckDialog(const QString &address, QWidget *parent = nullptr);

    const VersionAnswer &answer() const { return m_check.answer(); }
    VersionCheck &check() { return m_check; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showProgress(int percent);
    void checkFinished(bool ok);

    QString m_address;
    VersionCheck m_check;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_started = false;
};
