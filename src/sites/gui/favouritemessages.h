#pragma once

#include "store/currentsearch.h"

#include <QMessageBox>

// The favourites dialogs' message boxes, titled like the main window's.
inline void showFavouriteMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, CurrentSearch::productLabel(), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

inline void favouriteWarning(QWidget *parent, const QString &text)
{
    showFavouriteMessage(parent, QMessageBox::Warning, text);
}

inline void favouriteError(QWidget *parent, const QString &text)
{
    showFavouriteMessage(parent, QMessageBox::Critical, text);
}
