#pragma once

#include "store/currentsearch.h"

#include <QMessageBox>

// A message box of the program's: titled with its name and named
// "MessageBox". The button pressed comes back.
inline int programMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                          QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                          QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, CurrentSearch::productLabel(), text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}
