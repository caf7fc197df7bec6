#pragma once

#include "store/searchdisplay.h"

#include <QString>

class QWidget;

// The questions before anything is deleted: they name what would go, so the
// user can tell a search from a picture before it is gone.

// "Delete the search "N" and its K pictures?" with three answers: the search
// and its pictures, the search alone, or nothing. The default button is the
// one `picturesToo` (the Options dialog's setting) names.
SearchDeletion askToDeleteSearch(QWidget *parent, const QString &name, int pictures, bool picturesToo);

// "Delete the picture NAME?" for one, "Delete the K selected pictures?" for
// several; true for yes.
bool askToDeletePictures(QWidget *parent, const QString &firstName, int count);
