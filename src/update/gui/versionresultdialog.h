#pragma once

#include "update/versionanswer.h"

#include <QDialog>

class QPushButton;

// "Version Information": the server has the version we run (page 1, one
// button "&Ok"), or another one (page 2 with its version and date, and
// "&Download Now!" opening its address in the web browser).
class VersionResultDialog : public QDialog
{
    Q_OBJECT
public:
    VersionResultDialog(const VersionAnswer &answer, const QString &ownVersion, QWidget *parent = nullptr);

private:
    QWidget *makeSamePage();
    QWidget *makeNewPage();
    void downloadNow();

    VersionAnswer m_answer;
};
