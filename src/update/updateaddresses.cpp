#include "update/updateaddresses.h"

#include "platform/settingsstore.h"

namespace {

void read(SettingsStore &store, const QString &name, QString &value)
{
    const QString stored = store.value(name);
    if (stored.isEmpty())
        store.setValue(name, value);
    else
        value = stored;
}

} // namespace

UpdateAddresses UpdateAddresses::load(SettingsStore &store)
{
    UpdateAddresses addresses;
    read(store, QStringLiteral("versionserver"), addresses.versionserver);
    read(store, QStringLiteral("homepage"), addresses.homepage);
    read(store, QStringLiteral("newsreaperinstaller"), addresses.newsreaperinstaller);
    return addresses;
}

UpdateAddresses UpdateAddresses::load()
{
    SettingsStore store;
    return load(store);
}
