/*
 * Both pass the text to programMessage and differ only in the icon: warning or critical.
 */
#pragma once

#include "widgets/messagebox.h"

// The favourites dialogs' message boxes.
inline void favouriteWarning(QWidget *parent, const QString &text)
{
    programMessage(parent, QMessageBox::Warning, text);
}

inline void favouriteError(QWidget *parent, const QString &text)
{
    programMessage(parent, QMessageBox::Critical, text);
}
