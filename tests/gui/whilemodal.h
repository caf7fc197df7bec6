#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs `step` on the modal dialog once it is up; `open` is what brings it up
// (and blocks until it closes). A dialog that never comes up fails the step.
inline bool whileModal(const std::function<void()> &open, const std::function<void(QDialog *)> &step)
{
    bool ran = false;
    auto *poll = new QTimer;
    poll->setInterval(10);
    int tries = 0;
    QObject::connect(poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++tries > 500)
                poll->stop();
            return;
        }
        poll->stop();
        ran = true;
        // Accelerators work only in the active window.
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the dialog did not become active");
        step(dialog);
        // A step that left the dialog open would block the test for good.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
    open();
    delete poll;
    return ran;
}
