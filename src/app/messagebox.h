#pragma once

#include "store/currentsearch.h"

#include <QMessageBox>

// A message box of the program's: titled with its name and named
// "MessageBox". The button pressed comes back.
inline int programMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                          QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    QMessageBox box(icon, CurrentSearch::productLabel(), text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    return box.exec();
}
