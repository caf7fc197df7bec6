#include "app/desktop.h"

#include "app/mainwindow.h"
#include "platform/renderenvironment.h"
#include "store/currentsearch.h"
#include "widgets/appicons.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

int runDesktop(int argc, char **argv)
{
    // A search may load the page renderer later; the web engine then needs
    // what can only be set before the application exists.
    prepareRenderEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Snapdredge"));
    QApplication::setOrganizationName(QStringLiteral("Brelmark"));
    QApplication::setWindowIcon(AppIcons::programIcon());
    // The desktop entry's name: the task bar finds the program's icon and name by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(SNAPDREDGE_APP_ID));

    MainWindow window;
    if (const Result created = window.initialise(); !created) {
        // Without its working folders the program could keep no search.
        QMessageBox::critical(nullptr, CurrentSearch::productLabel(), created.message);
        return 1;
    }
    window.createToolWindows();
    QObject::connect(&window, &MainWindow::exited, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Maximized where a window manager does that; filling the screen where none does.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
