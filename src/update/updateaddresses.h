#pragma once

#include <QString>

class SettingsStore;

// The maker's addresses on the web: the version server, the home page and
// Newsreaper's installer. They are settings, so a site of our own can be named
// without a new build; the defaults are on the reserved "example" domain and
// lead nowhere until then.
struct UpdateAddresses
{
    QString versionserver = QStringLiteral("https://snapdredge.example/");
    QString homepage = QStringLiteral("https://snapdredge.example/");
    QString newsreaperinstaller = QStringLiteral("https://snapdredge.example/newsreaper/");

    // Missing values get their default written back, so the settings file
    // shows where to set them.
    static UpdateAddresses load(SettingsStore &store);
    // From the program's settings file.
    static UpdateAddresses load();
};
