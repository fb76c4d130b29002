#pragma once
// Every test gets its own current directory, program directory and settings location. Needs
// Qt Core and the core floor only, so the tests of the file formats can use it.

#include "core/filelayer.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace zarvo::test {

// The file layer of the running test binary, which the test hands to what it tests: the
// program's in a test of the whole program (testmain.h), else the one the test's main makes.
inline core::FileLayer *&currentDisk()
{
    static core::FileLayer *disk = nullptr;
    return disk;
}
inline core::FileLayer &disk()
{
    return *currentDisk();
}

class TestFolders
{
public:
    // Moves the program folder of disk to the test's own, and back at the end.
    explicit TestFolders(core::FileLayer &disk = test::disk())
        : m_disk(disk)
    {
        m_previousCwd = QDir::currentPath();
        QDir(m_root.path()).mkpath(QStringLiteral("cwd"));
        QDir(m_root.path()).mkpath(QStringLiteral("program"));
        QDir(m_root.path()).mkpath(QStringLiteral("config"));
        QDir::setCurrent(cwd());
        m_disk.setProgramDirectory(programDir());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir()));
        // Qt fixes the settings location at its first use; point it at this test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir());
    }
    ~TestFolders()
    {
        QDir::setCurrent(m_previousCwd);
        m_disk.setProgramDirectory(QString());
    }
    TestFolders(const TestFolders &) = delete;
    TestFolders &operator=(const TestFolders &) = delete;

    // The file layer whose program folder is the test's.
    core::FileLayer &disk() const { return m_disk; }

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

private:
    core::FileLayer &m_disk;
    QTemporaryDir m_root;
    QString m_previousCwd;
};

} // namespace zarvo::test
