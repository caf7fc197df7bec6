#pragma once

#include "crawl/crawlhost.h"

#include <QObject>

class MainWindow;

// The crawl engine's front end in the desktop program: the status bar, the
// caption, the address box, the views and message boxes over the main window.
class WindowHost : public QObject, public CrawlHost
{
    Q_OBJECT
public:
    explicit WindowHost(MainWindow &window);

    void setStatus(int icon, const QString &text) override;
    void showCounters(const QString &text) override;
    void showSpeed(const QString &text) override;
    void showTimes(const QString &text) override;
    void setSlotGauge(int slot, GaugeColor color, bool visible, const QString &hint) override;
    void setSlotProgress(int slot, GaugeColor color, int percent) override;
    void setCaption(const QString &caption) override;
    void setAddressText(const QString &address) override;
    void setCommandGroup(CommandGroup group, bool on) override;
    void pictureSaved(const PictureRow &row, int rowCount) override;
    void clearViews() override;
    void clearPictureViewer() override;
    void searchOpened() override;
    void setCheckBoxMode(bool on) override;
    void substringsChanged() override;
    bool askYesNo(const QString &text) override;
    void showWarning(const QString &text) override;
    void showError(const QString &text) override;
    SearchDeletion askDeleteSearch(const QString &name, int pictures, bool picturesToo) override;
    void runFinished(bool stopped) override;

Q_SIGNALS:
    void runEnded(bool stopped);
    // A warning or an error is about to be shown in a message box.
    void messageShown(const QString &text);

private:
    bool showMessage(int icon, const QString &text, bool yesNo);

    MainWindow &m_window;
};
