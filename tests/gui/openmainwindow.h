#pragma once

#include "app/mainwindow.h"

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
