#include "app/desktop.h"

#include "app/appicons.h"
#include "app/form1.h"
#include "store/currentsearch.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

int runDesktop(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Snapdredge"));
    QApplication::setOrganizationName(QStringLiteral("Brelmark"));
    QApplication::setWindowIcon(AppIcons::programIcon());
    // The desktop entry's name: the task bar finds the program's icon and name by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(SNAPDREDGE_APP_ID));

    TForm1 form;
    if (const Result created = form.formCreate(); !created) {
        // Without its working folders the program could keep no search.
        QMessageBox::critical(nullptr, CurrentSearch::productLabel(), created.message);
        return 1;
    }
    form.createToolWindows();
    QObject::connect(&form, &TForm1::exited, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Maximized where a window manager does that; filling the screen where none does.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    return app.exec();
}
