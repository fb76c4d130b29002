#pragma once
// The per-user settings store: a text value under application, section and key. Kept by
// QSettings in ~/.config/<application>/<application>.conf.

#include <QString>

namespace zarvo::settings {

// Fails with an error number when the store cannot be written.
void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value);
// A value at the top level of another store of the application: ~/.config/<application>/<store>.conf.
QString GetStoreSetting(const QString &appName, const QString &store, const QString &key, const QString &fallback = {});

} // namespace zarvo::settings
