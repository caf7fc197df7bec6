#pragma once

#include "app/mainlayout.h"
#include "app/mainwindow.h"
#include "app/toolcommands.h"
#include "app/viewtoggles.h"
#include "app/windowhost.h"

#include <QTest>
#include <memory>

// The main window set up as the program does at start, shown and exposed.
inline bool openMainWindow(std::unique_ptr<MainWindow> &form)
{
    form = std::make_unique<MainWindow>();
    if (!form->initialise())
        return false;
    form->createToolWindows();
    form->resize(1000, 700);
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowExposed(form.get());
}

// What choosing the menu row `row` runs (whether the entry is enabled or not),
// as its owner bound it; false when nothing is bound to it.
inline bool runCommand(MainWindow &form, const char *row)
{
    return form.menuCommands().run(QString::fromLatin1(row));
}
