#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

// A dialog's OK and Cancel buttons, named Button1 and Button2 as tests and
// users' scripts find them, OK the default, each closing the dialog its way.
// `okText` keeps each dialog's own caption ("&Ok", "&OK").
QDialogButtonBox *okCancelButtons(QDialog *dialog, const QString &okText);
