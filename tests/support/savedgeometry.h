#pragma once
// The main window's geometry in the per-user settings store: what is there, values an earlier
// run left, and a window's geometry as the program saves it.

#include "core/appinfo.h"
#include "forms/twips.h"

#include <QRect>
#include <QSettings>
#include <QStringList>
#include <QWidget>

namespace zarvo::test {

inline const QStringList kGeometryKeys = {QStringLiteral("MainLeft"), QStringLiteral("MainTop"),
                                          QStringLiteral("MainWidth"), QStringLiteral("MainHeight")};
// Values an earlier run left in the store.
inline const QStringList kEarlierGeometry = {QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("333"),
                                             QStringLiteral("444")};

inline QString storeFileName()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, appinfo::title(), appinfo::title()).fileName();
}

inline QStringList storedValues()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, appinfo::title(), appinfo::title());
    QStringList out;
    for (const QString &key : kGeometryKeys)
        out << s.value(QStringLiteral("Settings/") + key).toString();
    return out;
}

inline void seedStore()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, appinfo::title(), appinfo::title());
    for (int i = 0; i < kGeometryKeys.size(); ++i)
        s.setValue(QStringLiteral("Settings/") + kGeometryKeys[i], kEarlierGeometry[i]);
    s.sync();
}

// The window's outer place and size on the screen, in twips, as decimal text.
inline QStringList geometryText(const QWidget *w)
{
    const QRect r = w->frameGeometry();
    return {QString::number(twips::fromPx(r.x())), QString::number(twips::fromPx(r.y())),
            QString::number(twips::fromPx(r.width())), QString::number(twips::fromPx(r.height()))};
}

} // namespace zarvo::test
