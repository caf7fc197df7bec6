#pragma once

class MainWindow;

// What the program keeps when it closes: the open search's changes, the
// search history, the places of the tool windows and the window settings;
// and what "Clear all after exit" throws away.
class ExitSteps
{
public:
    explicit ExitSteps(MainWindow &window) : m_window(window) {}

    void run();

private:
    void storeToolWindowPlaces();

    MainWindow &m_window;
};
