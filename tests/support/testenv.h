#pragma once
// Every test gets its own current directory, program directory and settings location.

#include "core/appinfo.h"
#include "forms/forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace zarvo::test {

class TestEnv
{
public:
    TestEnv()
    {
        m_previousCwd = QDir::currentPath();
        QDir(m_root.path()).mkpath(QStringLiteral("cwd"));
        QDir(m_root.path()).mkpath(QStringLiteral("program"));
        QDir(m_root.path()).mkpath(QStringLiteral("config"));
        QDir::setCurrent(cwd());
        appinfo::setProgramDirectory(programDir());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir()));
        // Qt fixes the settings location at its first use; point it at this test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir());
    }
    ~TestEnv()
    {
        closeAllWindows();
        QDir::setCurrent(m_previousCwd);
        appinfo::setProgramDirectory(QString());
    }

    QString cwd() const { return m_root.path() + QStringLiteral("/cwd"); }
    QString programDir() const { return m_root.path() + QStringLiteral("/program"); }
    QString configDir() const { return m_root.path() + QStringLiteral("/config"); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void writeStartSite(const QByteArray &bytes) const { writeFile(cwd() + QStringLiteral("/StartSite.brw"), bytes); }

    // Unloads every window still loaded, newest first, and lets deletions happen.
    static void closeAllWindows()
    {
        for (int guard = 0; WindowList::Count() > 0 && guard < 1000; ++guard)
            WindowList::Item(WindowList::Count() - 1)->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QTemporaryDir m_root;
    QString m_previousCwd;
};

} // namespace zarvo::test
