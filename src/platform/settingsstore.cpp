#include "platform/settingsstore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

SettingsStore::SettingsStore(const QString &group)
    // The path is looked up on every open so that XDG_CONFIG_HOME is honoured as it is now.
    : m_settings(std::make_unique<QSettings>(
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/Brelmark/Snapdredge.ini"),
          QSettings::IniFormat))
{
    m_settings->beginGroup(group);
}

SettingsStore::~SettingsStore()
{
    sync();
}

QString SettingsStore::value(const QString &name) const
{
    return m_settings->value(name).toString();
}

QString SettingsStore::valueOr(const QString &name, const QString &fallback)
{
    const QString text = value(name);
    if (!text.isEmpty())
        return text;
    setValue(name, fallback);
    return fallback;
}

void SettingsStore::setValue(const QString &name, const QString &text)
{
    // An unchanged value leaves the file alone: written back defaults that
    // are empty would otherwise rewrite it at every start.
    if (m_settings->contains(name) && m_settings->value(name).toString() == text)
        return;
    m_settings->setValue(name, text);
    m_dirty = true;
}

void SettingsStore::remove(const QString &name)
{
    m_settings->remove(name);
    m_dirty = true;
}

bool SettingsStore::sync()
{
    if (!m_dirty)
        return m_settings->status() == QSettings::NoError;
    m_settings->sync();
    m_dirty = false;
    // The file holds the login and proxy passwords.
    QFile::setPermissions(m_settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return m_settings->status() == QSettings::NoError;
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}
