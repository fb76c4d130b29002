// Where the bookmark file lives: beside the program, or, when the program's directory does not
// let the user create files (installed system-wide), in the user's own copy of that directory.

#include "bookmarks/Form2.h"
#include "files/bookmarkfile.h"
#include "browser/frmMain.h"
#include "core/failure.h"
#include "core/peruser.h"
#include "support/fakeengine.h"
#include "support/mainwindow.h"
#include "support/permissions.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// Marks a file that is not there, in the tables below.
const QByteArray kNone("<none>");

// The program's directory as a system-wide installation has it for a user: no new files. The
// folder loses its write permission, and root (as the tests run in CI) gives up its privilege
// to pass over that, for as long as this object lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &dir)
        : m_dir(QFile::encodeName(dir))
    {
        ::chmod(m_dir.constData(), 0555);
        m_dropped = ::geteuid() == 0 && setPermissionOverride(Override::Off);
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped)
            setPermissionOverride(Override::On);
        ::chmod(m_dir.constData(), 0755);
    }
    // Whether creating a file there really fails, as it does for a user.
    bool refuses() const
    {
        const QByteArray probe = m_dir + "/probe";
        const int fd = ::open(probe.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            return false;
        }
        return errno == EACCES;
    }

private:
    QByteArray m_dir;
    bool m_dropped = false;
};

// A user of their own: a data home (where the per-user copies live) for as long as this lives.
class User
{
public:
    User()
        : m_previous(qgetenv("XDG_DATA_HOME"))
    {
        use();
    }
    ~User() { qputenv("XDG_DATA_HOME", m_previous); }
    void use() const { qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path())); }
    QString home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QByteArray m_previous;
};

void put(const QString &path, const QByteArray &bytes)
{
    if (bytes == kNone)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    TestEnv::writeFile(path, bytes);
}

QByteArray contentOf(const QString &path)
{
    return QFileInfo::exists(path) ? TestEnv::readFile(path) : kNone;
}

QStringList readBookmarks(int *failure = nullptr)
{
    QStringList entries;
    const int number = runToEnd([&] { bookmarks::BookmarkFile(test::disk()).ReadBookmarkFile(entries); });
    if (failure)
        *failure = number;
    return entries;
}

} // namespace

class tst_bookmarkstore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FakeEngine::install(); }

    void perUserCopyPath()
    {
        User user;
        QCOMPARE(peruser::copyOf(QStringLiteral("/usr/lib/x86_64-linux-gnu/zarvobrowser/lesezch.brw")),
                 user.home() + QStringLiteral("/zarvobrowser/VirtualStore/usr/lib/x86_64-linux-gnu/zarvobrowser/lesezch.brw"));
        QCOMPARE(peruser::copyOf(QStringLiteral("/opt/zarvo/../zarvo/./lesezch.brw")),
                 user.home() + QStringLiteral("/zarvobrowser/VirtualStore/opt/zarvo/lesezch.brw"));
    }

    // Reading, then "Speichern", then reading again, with the file beside the program and the
    // user's own copy as the row has them before.
    void whereTheFileLives_data()
    {
        QTest::addColumn<bool>("installed"); // the program's directory takes no new files
        QTest::addColumn<QByteArray>("besideProgram");
        QTest::addColumn<QByteArray>("ownCopy");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<int>("readFailure");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QByteArray>("besideProgramAfter");
        QTest::addColumn<QByteArray>("ownCopyAfter");

        QTest::newRow("build tree, no file yet")
            << false << kNone << kNone << QStringList{} << int(ErrFileNotFound) << QStringList{"a", "b"}
            << QByteArray("a\r\nb\r\n") << kNone;
        QTest::newRow("build tree, file beside the program")
            << false << QByteArray("old\r\n") << kNone << QStringList{"old"} << 0 << QStringList{"new"}
            << QByteArray("new\r\n") << kNone;
        QTest::newRow("installed, the shared file is read, the save is the user's")
            << true << QByteArray("shared\r\n") << kNone << QStringList{"shared"} << 0 << QStringList{"shared", "mine"}
            << QByteArray("shared\r\n") << QByteArray("shared\r\nmine\r\n");
        QTest::newRow("installed, no file anywhere")
            << true << kNone << kNone << QStringList{} << int(ErrFileNotFound) << QStringList{"x"} << kNone
            << QByteArray("x\r\n");
        QTest::newRow("installed, the user's copy stands in for the shared file")
            << true << QByteArray("shared\r\n") << QByteArray("mine\r\n") << QStringList{"mine"} << 0 << QStringList{}
            << QByteArray("shared\r\n") << QByteArray();
        QTest::newRow("the user's copy stays in use when the folder is writable again")
            << false << QByteArray("old\r\n") << QByteArray("mine\r\n") << QStringList{"mine"} << 0
            << QStringList{"new"} << QByteArray("old\r\n") << QByteArray("new\r\n");
    }
    void whereTheFileLives()
    {
        QFETCH(bool, installed);
        QFETCH(QByteArray, besideProgram);
        QFETCH(QByteArray, ownCopy);
        QFETCH(QStringList, read);
        QFETCH(int, readFailure);
        QFETCH(QStringList, saved);
        QFETCH(QByteArray, besideProgramAfter);
        QFETCH(QByteArray, ownCopyAfter);

        TestEnv env;
        User user;
        const QString path = bookmarks::BookmarkFile(test::disk()).BookmarkFilePath();
        const QString copy = peruser::copyOf(path);
        put(path, besideProgram);
        put(copy, ownCopy);
        std::optional<ReadOnlyFolder> readOnly;
        if (installed) {
            readOnly.emplace(env.programDir());
            if (!readOnly->refuses())
                QSKIP("This system lets the test create files in a folder without write permission");
        }

        int failure = -1;
        QCOMPARE(readBookmarks(&failure), read);
        QCOMPARE(failure, readFailure);
        QCOMPARE(runToEnd([&] { bookmarks::BookmarkFile(test::disk()).WriteBookmarkFile(saved); }), 0);
        QCOMPARE(readBookmarks(&failure), saved);
        QCOMPARE(failure, 0);
        readOnly.reset();

        QCOMPARE(contentOf(path), besideProgramAfter);
        QCOMPARE(contentOf(copy), ownCopyAfter);
        // Nothing else beside the program, no temporary file left over anywhere.
        const QStringList beside = QDir(env.programDir()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(beside, besideProgramAfter == kNone ? QStringList{} : QStringList{"lesezch.brw"});
        if (ownCopyAfter != kNone)
            QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"lesezch.brw"});
    }

    // Two users of one installation: each keeps their own bookmarks; the shared file stays.
    void eachUserKeepsOwnBookmarks()
    {
        TestEnv env;
        const QString path = bookmarks::BookmarkFile(test::disk()).BookmarkFilePath();
        put(path, "shared\r\n");
        User anna, ben;
        ReadOnlyFolder readOnly(env.programDir());
        if (!readOnly.refuses())
            QSKIP("This system lets the test create files in a folder without write permission");

        anna.use();
        QCOMPARE(runToEnd([] { bookmarks::BookmarkFile(test::disk()).WriteBookmarkFile({QStringLiteral("anna")}); }), 0);
        ben.use();
        QCOMPARE(readBookmarks(), QStringList{"shared"});
        QCOMPARE(runToEnd([] { bookmarks::BookmarkFile(test::disk()).WriteBookmarkFile({QStringLiteral("ben")}); }), 0);
        anna.use();
        QCOMPARE(readBookmarks(), QStringList{"anna"});
        ben.use();
        QCOMPARE(readBookmarks(), QStringList{"ben"});
        QCOMPARE(contentOf(path), QByteArray("shared\r\n"));
    }

    // "Speichern" in the dialog of an installed program: no error, the user's copy holds the list.
    void speichernWhenInstalled()
    {
        TestEnv env;
        User user;
        RecordingUi ui;
        const QString path = bookmarks::BookmarkFile(test::disk()).BookmarkFilePath();
        put(path, "http://shared.example/\r\n");
        env.writeStartSite("http://start/\r\n");
        frmMain *w = loadStartupWindow();
        ReadOnlyFolder readOnly(env.programDir());
        if (!readOnly.refuses())
            QSKIP("This system lets the test create files in a folder without write permission");

        static_cast<FakeEngine *>(w->WebBrowser1)->locationURL = QStringLiteral("http://shown.example/");
        w->Favoriten_Click();
        Form2 *dialog = forms::sharedIfLoaded<Form2>(test::runtime());
        QVERIFY(dialog);
        QCOMPARE(dialog->List1->count(), 1);
        dialog->Command1->click(); // "Hinzufügen"
        dialog->Command3->click(); // "Speichern"
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(contentOf(peruser::copyOf(path)), QByteArray("http://shared.example/\r\nhttp://shown.example/\r\n"));
        QCOMPARE(contentOf(path), QByteArray("http://shared.example/\r\n"));
    }
};

ZARVO_TEST_MAIN(tst_bookmarkstore)
#include "tst_bookmarkstore.moc"
