#include "settings.h"

#include "failure.h"

#include <QSettings>

namespace zarvo::settings {

void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, appName, appName);
    store.setValue(section + QLatin1Char('/') + key, value);
    store.sync();
    if (store.status() == QSettings::AccessError)
        fail(ErrPermission);
    if (store.status() != QSettings::NoError)
        fail(ErrPathAccess);
}

QString GetStoreSetting(const QString &appName, const QString &store, const QString &key, const QString &fallback)
{
    QSettings values(QSettings::NativeFormat, QSettings::UserScope, appName, store);
    return values.value(key, fallback).toString();
}

} // namespace zarvo::settings
