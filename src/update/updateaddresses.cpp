/*
 * Reads the three addresses from settings, with each one's built-in default as its fallback; the
 * load without arguments uses a default-constructed SettingsStore.
 */
#include "update/updateaddresses.h"

#include "platform/settingsstore.h"

UpdateAddresses UpdateAddresses::load(SettingsStore &store)
{
    UpdateAddresses addresses;
    addresses.versionserver = store.valueOr(QStringLiteral("versionserver"), addresses.versionserver);
    addresses.homepage = store.valueOr(QStringLiteral("homepage"), addresses.homepage);
    addresses.newsreaperinstaller =
        store.valueOr(QStringLiteral("newsreaperinstaller"), addresses.newsreaperinstaller);
    return addresses;
}

UpdateAddresses UpdateAddresses::load()
{
    SettingsStore store;
    return load(store);
}
