// The program's files when the disk works against it: saving the start address and the
// bookmarks on a full disk, into a read-only directory, over a read-only file, where a
// directory stands in the file's place and with the process killed in the middle of a save;
// reading unreadable and strange files; the settings store on a read-only directory.
//
// Root ignores permission bits, so the cases that need a limit root cannot pass run in a
// helper: this same test binary, started again (under `unshare -m` where mounts are needed)
// in a private mount namespace, on a small tmpfs of its own, remounted read-only where the
// case says so. The helper does one case and writes what the user saw and what the directory
// holds afterwards; a helper that hangs is stopped and reported, not waited for.

#include "app/module1.h"
#include "bookmarks/Form2.h"
#include "files/bookmarkfile.h"
#include "browser/frmMain.h"
#include "info/frmAbout1.h"
#include "core/peruser.h"
#include "core/registry.h"
#include "core/filelayer.h"
#include "startaddress/Form1.h"
#include "support/fakeengine.h"
#include "support/mainwindow.h"
#include "support/permissions.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

// Every umask() call of this process comes here, the file layer's included: the mask is one for
// all threads, so a call that changes it even for a moment gives files that other threads (the
// engine's) create in that moment the wrong mode.
namespace {
std::atomic<int> g_maskChanges{0};
}
extern "C" mode_t umask(mode_t mask)
{
    const auto previous = static_cast<mode_t>(::syscall(SYS_umask, mask));
    if (previous != mask)
        ++g_maskChanges;
    return previous;
}

namespace {

const QString kNewAddress = QStringLiteral("http://neu.example/");
const QByteArray kPaused = "ZARVO-FAULT-PAUSED";
const QString kReadWarning = QStringLiteral("Fehler, Lesezeichendatei konnte nicht geöffnet werden. Eventuell ist sie "
                                            "noch nicht vorhanden oder nicht verfügbar.");

// What each file is, what it held before, and the box a failed save shows.
struct Target
{
    QString fileName;
    QByteArray previous;
    QString failurePrefix;
    QString failureTitle;
};

Target targetFor(const QString &name)
{
    if (name == QLatin1String("startaddress"))
        return {QStringLiteral("StartSite.brw"), "http://alt.example/seite\r\n",
                QStringLiteral("Fehler ist aufgetreten: Fehlernummer: "), QStringLiteral("Fehler!")};
    if (name == QLatin1String("registry"))
        return {QStringLiteral("registry.reg"), "Windows Registry Editor Version 5.00\r\n", {}, {}};
    return {QStringLiteral("lesezch.brw"), "http://eins.example/\r\nhttp://zwei.example/ mit Leerzeichen \r\n",
            QStringLiteral("Fehler! Fehlernummer: "), QStringLiteral("Achtung")};
}

// ---- the helper's side ----------------------------------------------------------------------

// The helper could not set up its case.
struct SetUpFailed
{
    QString why;
};

void writeResult(const QString &resultFile, const QJsonObject &result)
{
    QFile out(resultFile);
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(result).toJson());
}

QString errnoText(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// A read-only view of a directory or file that stops root too.
bool remountReadOnly(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    return ::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, p.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Fills the file system that holds folder until nothing more fits.
void fillDisk(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/fuellung"));
    filler.open(QIODevice::WriteOnly);
    const QByteArray chunk(64 * 1024, 'f');
    while (filler.write(chunk) == chunk.size() && filler.flush()) {
    }
    filler.close();
}

QJsonArray boxesOf(const RecordingUi &ui)
{
    QJsonArray out;
    for (const ShownBox &b : ui.boxes)
        out.append(QJsonObject{{QStringLiteral("text"), b.text},
                               {QStringLiteral("title"), b.title},
                               {QStringLiteral("icon"), int(b.icon)}});
    return out;
}

// What the folder holds: its entries, the file's bytes, or those of a file inside a
// directory in the file's place.
QJsonObject inspect(const QString &folder, const QString &fileName)
{
    QJsonObject out;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    out[QStringLiteral("listing")] = QJsonArray::fromStringList(names);
    const QString path = folder + QLatin1Char('/') + fileName;
    // Only ordinary files: opening a pipe would wait for a writer.
    const QString kept = QFileInfo(path).isDir() ? path + QStringLiteral("/drin") : path;
    QFile file(kept);
    if (QFileInfo(kept).isFile() && file.open(QIODevice::ReadOnly))
        out[QStringLiteral("bytes")] = QString::fromLatin1(file.readAll().toBase64());
    return out;
}

void saveAction(const QString &target)
{
    if (target == QLatin1String("startaddress")) {
        Form1 &dialog = forms::shared<Form1>(test::runtime(), test::disk());
        dialog.Load();
        dialog.Text1->setText(kNewAddress);
        dialog.Command1->click();
    } else {
        Form2 &dialog = forms::shared<Form2>(test::runtime(), test::disk());
        dialog.Tag = kNewAddress;
        dialog.Load();
        dialog.Command1->click();
        dialog.Command3->click();
    }
}

QJsonObject readAction(const QString &target, bool thenSave)
{
    QJsonObject out;
    if (target == QLatin1String("startaddress")) {
        frmMain *w = loadStartupWindow();
        out[QStringLiteral("Startadresse")] = w->Startadresse;
        out[QStringLiteral("calls")] = QJsonArray::fromStringList(static_cast<FakeEngine *>(w->WebBrowser1)->calls);
    } else if (target == QLatin1String("registry")) {
        registry::Registry registryStore(test::disk());
        frmAbout1 about(test::runtime(), registryStore, test::launcher());
        about.StartSysInfo();
    } else {
        Form2 &dialog = forms::shared<Form2>(test::runtime(), test::disk());
        dialog.Load();
        out[QStringLiteral("listed")] = QJsonArray::fromStringList(dialog.entries());
        if (thenSave)
            dialog.Command3->click();
    }
    return out;
}

// One case, as the environment names it: "action:target:obstacle".
QJsonObject helperCase(const QString &folderRoot)
{
    const QStringList spec = qEnvironmentVariable("ZARVO_FAULT_CASE").split(QLatin1Char(':'));
    const QString action = spec.value(0), targetName = spec.value(1), obstacle = spec.value(2);
    const Target target = targetFor(targetName);

    TestEnv env;
    RecordingUi ui;
    FakeEngine::install();
    const bool ownDisk = qEnvironmentVariableIsSet("ZARVO_FAULT_MOUNT");
    if (ownDisk && ::mount("zarvo-test", QFile::encodeName(folderRoot).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           "size=256k,mode=0700")
            != 0)
        throw SetUpFailed{errnoText("mount tmpfs")};

    // The file's folder is a folder of its own, so that a filler beside it does not count.
    const QString folder = folderRoot + QStringLiteral("/dateien");
    QDir().mkpath(folder);
    const QString settingsFolder = folderRoot + QStringLiteral("/einstellungen");
    QDir().mkpath(settingsFolder);
    env.disk().setProgramDirectory(folder);
    const QString path = folder + QLatin1Char('/') + target.fileName;

    if (obstacle == QLatin1String("directory")) {
        QDir(folder).mkdir(target.fileName);
        TestEnv::writeFile(path + QStringLiteral("/drin"), target.previous);
    } else if (obstacle == QLatin1String("fifo")) {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            throw SetUpFailed{errnoText("mkfifo")};
    } else {
        TestEnv::writeFile(path, target.previous);
    }
    if (action == QLatin1String("close"))
        TestEnv::writeFile(folder + QStringLiteral("/StartSite.brw"), "http://start.example/\r\n");

    if (obstacle == QLatin1String("full")) {
        fillDisk(folderRoot);
    } else if (obstacle == QLatin1String("readonlydir")) {
        if (!remountReadOnly(action == QLatin1String("close") ? settingsFolder : folder))
            throw SetUpFailed{errnoText("read-only bind mount")};
    } else if (obstacle == QLatin1String("readonlyfile")) {
        if (!remountReadOnly(path))
            throw SetUpFailed{errnoText("read-only bind mount")};
    } else if (obstacle == QLatin1String("unreadable")) {
        ::chmod(QFile::encodeName(path).constData(), 0);
        if (!setPermissionOverride(Override::OffForGood))
            throw SetUpFailed{errnoText("capset")};
    } else if (obstacle == QLatin1String("killed")) {
        env.disk().setBeforeRenameHook([] {
            std::printf("\n%s\n", kPaused.constData());
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
    }

    // Entered only now, so that the current directory is the read-only view where there is one.
    QDir::setCurrent(folder);
    QJsonObject result;
    if (action == QLatin1String("save")) {
        saveAction(targetName);
    } else if (action == QLatin1String("read")) {
        result = readAction(targetName, obstacle != QLatin1String("fifo"));
    } else if (action == QLatin1String("close")) {
        // The store lives in the read-only folder: closing must still close.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder);
        frmMain *w = loadStartupWindow();
        w->Show();
        result[QStringLiteral("closed")] = w->close();
        result[QStringLiteral("windows")] = WindowList::Count(test::runtime());
    }
    const QJsonObject seen = inspect(folder, target.fileName);
    for (auto it = seen.begin(); it != seen.end(); ++it)
        result[it.key()] = it.value();
    result[QStringLiteral("boxes")] = boxesOf(ui);
    return result;
}

[[noreturn]] void runHelper()
{
    const QString resultFile = qEnvironmentVariable("ZARVO_FAULT_RESULT");
    try {
        writeResult(resultFile, helperCase(qEnvironmentVariable("ZARVO_FAULT_DIR")));
    } catch (const SetUpFailed &f) {
        writeResult(resultFile, QJsonObject{{QStringLiteral("error"), f.why}});
    }
    std::fflush(stdout);
    ::_exit(0);
}

// ---- the test's side --------------------------------------------------------------------------

struct HelperRun
{
    QJsonObject result;
    QString folder; // the file's folder, for cases the test looks at itself
    bool killed = false;
};

QString lastBoxText(const QJsonObject &result)
{
    const QJsonArray boxes = result[QStringLiteral("boxes")].toArray();
    return boxes.isEmpty() ? QString() : boxes.last().toObject()[QStringLiteral("text")].toString();
}

QStringList boxTexts(const QJsonObject &result)
{
    QStringList out;
    for (const QJsonValue &b : result[QStringLiteral("boxes")].toArray())
        out << b.toObject()[QStringLiteral("text")].toString();
    return out;
}

QByteArray bytesOf(const QJsonObject &result)
{
    return QByteArray::fromBase64(result[QStringLiteral("bytes")].toString().toLatin1());
}

QStringList listingOf(const QJsonObject &result)
{
    QStringList out;
    for (const QJsonValue &v : result[QStringLiteral("listing")].toArray())
        out << v.toString();
    return out;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Every CR followed by LF, and CR LF at the end: the form "Speichern" writes.
bool inWrittenForm(const QByteArray &bytes)
{
    return !QByteArray(bytes).replace("\r\n", "").contains('\r') && bytes.endsWith("\r\n");
}

} // namespace

class tst_faults : public QObject
{
    Q_OBJECT

private:
    QString m_noPrivateMounts; // why the cases that need their own mounts cannot run here
    QTemporaryDir m_scratch;
    int m_cases = 0;

    // Runs one case in a helper process; false (with the test failed or skipped) when the
    // helper could not do its work.
    bool runCase(const QString &spec, bool ownMounts, HelperRun &run)
    {
        if (ownMounts && !m_noPrivateMounts.isEmpty()) {
            QTest::qSkip(qPrintable(m_noPrivateMounts), __FILE__, __LINE__);
            return false;
        }
        const QString root = m_scratch.filePath(QStringLiteral("fall%1").arg(++m_cases));
        QDir().mkpath(root);
        const QString resultFile = root + QStringLiteral(".json");
        run.folder = root + QStringLiteral("/dateien");

        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZARVO_FAULT_CASE"), spec);
        environment.insert(QStringLiteral("ZARVO_FAULT_DIR"), root);
        environment.insert(QStringLiteral("ZARVO_FAULT_RESULT"), resultFile);
        // The helper's own temporary folders go with this test's, also when it is killed.
        environment.insert(QStringLiteral("TMPDIR"), m_scratch.path());
        if (ownMounts)
            environment.insert(QStringLiteral("ZARVO_FAULT_MOUNT"), QStringLiteral("1"));
        helper.setProcessEnvironment(environment);
        helper.setProcessChannelMode(QProcess::MergedChannels);
        const QString self = QCoreApplication::applicationFilePath();
        if (ownMounts)
            helper.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("--propagation"),
                                                     QStringLiteral("private"), self});
        else
            helper.start(self, {});
        if (!helper.waitForStarted(10000)) {
            QTest::qFail("the helper did not start", __FILE__, __LINE__);
            return false;
        }
        const bool killAtPause = spec.endsWith(QLatin1String(":killed"));
        QByteArray output;
        if (killAtPause) {
            // The save stops right before the new file takes the old one's place: kill it there.
            QDeadlineTimer deadline(60000);
            while (!output.contains(kPaused) && !deadline.hasExpired() && helper.state() == QProcess::Running) {
                helper.waitForReadyRead(200);
                output += helper.readAll();
            }
            if (!output.contains(kPaused)) {
                helper.kill();
                helper.waitForFinished(10000);
                QTest::qFail(qPrintable(QStringLiteral("the save never reached its pause:\n") + QString::fromLocal8Bit(output)),
                             __FILE__, __LINE__);
                return false;
            }
            ::kill(pid_t(helper.processId()), SIGKILL);
            run.killed = true;
        }
        if (!helper.waitForFinished(60000)) {
            helper.kill();
            helper.waitForFinished(10000);
            QTest::qFail(qPrintable(spec + QStringLiteral(" hangs:\n") + QString::fromLocal8Bit(output + helper.readAll())),
                         __FILE__, __LINE__);
            return false;
        }
        output += helper.readAll();
        if (killAtPause) {
            if (helper.exitStatus() != QProcess::CrashExit) {
                QTest::qFail("the helper was not killed", __FILE__, __LINE__);
                return false;
            }
            run.result = inspect(run.folder, targetFor(spec.section(QLatin1Char(':'), 1, 1)).fileName);
            return true;
        }
        QFile result(resultFile);
        if (!result.open(QIODevice::ReadOnly)) {
            QTest::qFail(qPrintable(QStringLiteral("the helper left no result:\n") + QString::fromLocal8Bit(output)),
                         __FILE__, __LINE__);
            return false;
        }
        run.result = QJsonDocument::fromJson(result.readAll()).object();
        if (run.result.contains(QStringLiteral("error"))) {
            QTest::qFail(qPrintable(run.result[QStringLiteral("error")].toString()), __FILE__, __LINE__);
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("ZARVO_FAULT_CASE"))
            runHelper(); // does not return
        FakeEngine::install();
        // What the helpers need: a private mount namespace with a tmpfs of its own.
        const QString probeFolder = m_scratch.filePath(QStringLiteral("probe"));
        QDir().mkpath(probeFolder);
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                                QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                QStringLiteral("-o"), QStringLiteral("size=64k"), QStringLiteral("zarvo-test"),
                                                probeFolder});
        if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            m_noPrivateMounts = QStringLiteral("no tmpfs in a private mount namespace here (unshare -m and mount need "
                                               "root): ")
                + QString::fromLocal8Bit(probe.readAll()).trimmed() + QLatin1Char(' ') + probe.errorString();
    }

    // A save that cannot be done keeps the previous file byte for byte, leaves no temporary
    // file beside it and shows its error number; a save killed before the new file takes the
    // old one's place leaves the old file and nothing else.
    void failedSaveKeepsThePreviousFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("ownMounts");
        QTest::addColumn<int>("number"); // 0: killed, no box
        const struct
        {
            const char *name;
            const char *obstacle;
            bool ownMounts;
            int number;
        } obstacles[] = {
            {"full disk", "full", true, ErrDiskFull},
            {"read-only directory", "readonlydir", true, ErrPermission},
            {"read-only file", "readonlyfile", true, ErrPermission},
            {"a directory in the file's place", "directory", false, ErrPathAccess},
            {"killed before the rename", "killed", false, 0},
        };
        for (const char *target : {"startaddress", "bookmarks"})
            for (const auto &o : obstacles)
                QTest::addRow("%s, %s", target, o.name) << QString::fromLatin1(target) << QString::fromLatin1(o.obstacle)
                                                         << o.ownMounts << o.number;
    }
    void failedSaveKeepsThePreviousFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, obstacle);
        QFETCH(bool, ownMounts);
        QFETCH(int, number);
        HelperRun run;
        if (!runCase(QStringLiteral("save:") + target + QLatin1Char(':') + obstacle, ownMounts, run))
            return;
        const Target t = targetFor(target);
        QCOMPARE(listingOf(run.result), QStringList{t.fileName}); // no temporary file left behind
        QCOMPARE(bytesOf(run.result), t.previous);                // byte for byte as before
        if (target == QLatin1String("bookmarks") && obstacle == QLatin1String("readonlydir")) {
            // As installed system-wide: the save goes to the user's own copy of the folder.
            QVERIFY(run.result[QStringLiteral("boxes")].toArray().isEmpty());
            const QString copy = peruser::copyOf(run.folder + QLatin1Char('/') + t.fileName);
            QVERIFY(bookmarks::parseEntries(TestEnv::readFile(copy)).contains(kNewAddress));
            QDir(QFileInfo(copy).absolutePath()).removeRecursively();
            return;
        }
        if (number == 0) {
            QVERIFY(run.killed);
            return;
        }
        const QJsonArray boxes = run.result[QStringLiteral("boxes")].toArray();
        QVERIFY(!boxes.isEmpty());
        const QJsonObject box = boxes.last().toObject();
        QCOMPARE(box[QStringLiteral("text")].toString(), t.failurePrefix + QString::number(number));
        QCOMPARE(box[QStringLiteral("title")].toString(), t.failureTitle);
        QCOMPARE(box[QStringLiteral("icon")].toInt(), int(MsgIcon::Error));
    }

    // A file that cannot be read is reported and not lost by a later save; nothing waits for
    // a file that never ends.
    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("keptWhole");
        const QString unreadableStart = QStringLiteral("Die Datei mit der Startadresse (StartSite.brw) konnte nicht gelesen "
                                                       "werden. Bitte neu anlegen unter Ansicht - Optionen. Fehlernummer: 70");
        const QString missingStart = QStringLiteral("Datei mit Startadresse nicht gefunden. Bitte neu anlegen unter "
                                                    "Ansicht - Optionen");
        QTest::newRow("start address, unreadable") << "startaddress" << "unreadable" << QStringList{unreadableStart} << true;
        QTest::newRow("start address, a pipe in its place") << "startaddress" << "fifo" << QStringList{missingStart} << false;
        QTest::newRow("bookmarks, unreadable, then saved")
            << "bookmarks" << "unreadable" << QStringList{kReadWarning, QStringLiteral("Fehler! Fehlernummer: 70")} << true;
        QTest::newRow("bookmarks, a pipe in its place") << "bookmarks" << "fifo" << QStringList{kReadWarning} << false;
        QTest::newRow("registry store, a pipe in its place")
            << "registry" << "fifo" << QStringList{QStringLiteral("System-Informationen sind augenblicklich nicht verfügbar.")}
            << false;
    }
    void unreadableFiles()
    {
        QFETCH(QString, target);
        QFETCH(QString, obstacle);
        QFETCH(QStringList, boxes);
        QFETCH(bool, keptWhole);
        HelperRun run;
        if (!runCase(QStringLiteral("read:") + target + QLatin1Char(':') + obstacle, false, run))
            return;
        QCOMPARE(boxTexts(run.result), boxes);
        QCOMPARE(listingOf(run.result), QStringList{targetFor(target).fileName});
        if (keptWhole) {
            // The helper could not read it; the test, as root, can.
            QFile kept(run.folder + QLatin1Char('/') + targetFor(target).fileName);
            if (runningAsRoot()) {
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), targetFor(target).previous);
            }
        }
        if (target == QLatin1String("startaddress"))
            QCOMPARE(run.result[QStringLiteral("calls")].toArray().size(), 0); // nothing opened
        if (target == QLatin1String("bookmarks"))
            QCOMPARE(run.result[QStringLiteral("listed")].toArray().size(), 0);
    }

    // Strange content: every line becomes an entry, and "Speichern" right after loading gives
    // the same entries back (the same bytes where the file was in the written form).
    void strangeBookmarkFileLosesNoEntry_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("entries");
        QByteArray everyByte;
        for (int i = 0; i < 3 * 256; ++i)
            everyByte.append(char(i % 256));
        QTest::newRow("a 4 MB line") << QByteArray(4 * 1024 * 1024, 'a').append("\r\n") << 1;
        QTest::newRow("a 3 MB line without a line end") << QByteArray(3 * 1024 * 1024, 'b') << 1;
        QTest::newRow("zero bytes inside and alone") << QByteArray("a\0b\r\n\0\r\n\0", 9) << 3;
        QTest::newRow("bytes the code page leaves undefined") << QByteArray("\x81\x8d\x8f\x90\x9d\r\n\xff\xfe\r\n") << 2;
        QTest::newRow("every byte value") << everyByte << 4;
        QTest::newRow("lone CR, lone LF") << QByteArray("a\rb\nc\r\n\n\r") << 3;
    }
    void strangeBookmarkFileLosesNoEntry()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, entries);
        TestEnv env;
        RecordingUi ui;
        const QString path = env.programDir() + QStringLiteral("/lesezch.brw");
        TestEnv::writeFile(path, bytes);
        Form2 &dialog = forms::shared<Form2>(test::runtime(), test::disk());
        dialog.Load();
        const QStringList listed = dialog.entries();
        QCOMPARE(listed.size(), entries);
        QCOMPARE(listed, bookmarks::parseEntries(bytes));
        dialog.Command3->click();
        QCOMPARE(ui.boxes.size(), 0);
        const QByteArray saved = TestEnv::readFile(path);
        QCOMPARE(bookmarks::parseEntries(saved), listed);
        if (inWrittenForm(bytes))
            QCOMPARE(saved, bytes);
        QCOMPARE(QDir(env.programDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"lesezch.brw"});
    }

    // A new file gets 0666 less the mask, as every other program's new files do; a file that is
    // there keeps its own mode; and the mask is read without being changed.
    void modeOfASavedFile_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existing"); // -1: no file yet
        QTest::addColumn<int>("mode");
        QTest::newRow("new file, mask 022") << 022 << -1 << 0644;
        QTest::newRow("new file, mask 027") << 027 << -1 << 0640;
        QTest::newRow("new file, mask 077") << 077 << -1 << 0600;
        QTest::newRow("new file, mask 002") << 002 << -1 << 0664;
        QTest::newRow("new file, mask 0") << 0 << -1 << 0666;
        QTest::newRow("file there with 0604, mask 077") << 077 << 0604 << 0604;
        QTest::newRow("file there with 0660, mask 022") << 022 << 0660 << 0660;
    }
    void modeOfASavedFile()
    {
        QFETCH(int, mask);
        QFETCH(int, existing);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("StartSite.brw"));
        const QByteArray name = QFile::encodeName(path);
        if (existing >= 0) {
            TestEnv::writeFile(path, "alt\r\n");
            QCOMPARE(::chmod(name.constData(), mode_t(existing)), 0);
        }
        const mode_t before = ::umask(mode_t(mask));
        const int changesBefore = g_maskChanges;
        const core::FileLayer disk;
        const int failure = runToEnd([&] { disk.replaceAtomically(path, "neu\r\n"); });
        const int changes = g_maskChanges - changesBefore;
        ::umask(before);
        QCOMPARE(failure, 0);
        QCOMPARE(TestEnv::readFile(path), QByteArray("neu\r\n"));
        struct stat st {};
        QCOMPARE(::stat(name.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(changes, 0); // the mask was never changed, not even for a moment
    }

    // A file the user keeps elsewhere through a symbolic link (a synced folder): the save
    // replaces the file the link leads to, atomically in that file's folder, and the link
    // stays. A link that leads nowhere yet gets its file made; a link that cannot lead to a
    // file fails with its number and changes nothing.
    void saveThroughASymbolicLink_data()
    {
        QTest::addColumn<QStringList>("links"); // "link>target", the link relative to the root
        QTest::addColumn<QString>("existing");  // a file with the previous content, or none
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("written"); // the file that holds the new content
        const QString link = QStringLiteral("programm/StartSite.brw>");
        const QString synced = QStringLiteral("sync/StartSite.brw");
        QTest::newRow("absolute link") << QStringList{link + QStringLiteral("%ROOT%/sync/StartSite.brw")} << synced << 0
                                       << synced;
        QTest::newRow("relative link") << QStringList{link + QStringLiteral("../sync/StartSite.brw")} << synced << 0
                                       << synced;
        QTest::newRow("a link to a link")
            << QStringList{link + QStringLiteral("../sync/zwischen.brw"), QStringLiteral("sync/zwischen.brw>StartSite.brw")}
            << synced << 0 << synced;
        QTest::newRow("dangling link: its file is made") << QStringList{link + QStringLiteral("../sync/neu.brw")}
                                                         << QString() << 0 << QStringLiteral("sync/neu.brw");
        QTest::newRow("dangling link into a missing folder")
            << QStringList{link + QStringLiteral("../fehlt/neu.brw")} << QString() << int(ErrPathNotFound) << QString();
        QTest::newRow("a link to itself") << QStringList{link + QStringLiteral("StartSite.brw")} << QString()
                                          << int(ErrPathAccess) << QString();
        QTest::newRow("a link to a folder") << QStringList{link + QStringLiteral("../sync")} << QString()
                                            << int(ErrPathAccess) << QString();
    }
    void saveThroughASymbolicLink()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, existing);
        QFETCH(int, number);
        QFETCH(QString, written);
        QTemporaryDir root;
        QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("programm")) && dir.mkpath(QStringLiteral("sync")));
        QStringList expected;
        QHash<QString, QByteArray> linkTargets;
        for (const QString &row : links) {
            const QString name = row.section(QLatin1Char('>'), 0, 0);
            const QByteArray target
                = QFile::encodeName(row.section(QLatin1Char('>'), 1).replace(QStringLiteral("%ROOT%"), root.path()));
            QCOMPARE(::symlink(target.constData(), QFile::encodeName(dir.filePath(name)).constData()), 0);
            linkTargets.insert(name, target);
            expected << name;
        }
        if (!existing.isEmpty()) {
            TestEnv::writeFile(dir.filePath(existing), "http://alt.example/\r\n");
            expected << existing;
        }
        if (!written.isEmpty())
            expected << written;

        const QString path = dir.filePath(QStringLiteral("programm/StartSite.brw"));
        const core::FileLayer disk;
        const int failure = runToEnd([&] { disk.replaceAtomically(path, "http://neu.example/\r\n"); });

        QCOMPARE(failure, number);
        for (auto it = linkTargets.cbegin(); it != linkTargets.cend(); ++it) {
            QByteArray target(4096, '\0');
            const ssize_t n
                = ::readlink(QFile::encodeName(dir.filePath(it.key())).constData(), target.data(), target.size());
            QVERIFY2(n >= 0, qPrintable(it.key() + QStringLiteral(" is no link any more")));
            QCOMPARE(target.left(n), it.value());
        }
        if (!written.isEmpty())
            QCOMPARE(TestEnv::readFile(dir.filePath(written)), QByteArray("http://neu.example/\r\n"));
        else if (!existing.isEmpty())
            QCOMPARE(TestEnv::readFile(dir.filePath(existing)), QByteArray("http://alt.example/\r\n"));
        // Nothing beside: no temporary file in either folder, no folder made.
        const auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden;
        QCOMPARE(dir.entryList(everything), (QStringList{QStringLiteral("programm"), QStringLiteral("sync")}));
        QStringList found;
        for (const QString folder : {QStringLiteral("programm"), QStringLiteral("sync")})
            for (const QString &name : QDir(dir.filePath(folder)).entryList(everything))
                found << folder + QLatin1Char('/') + name;
        expected.removeDuplicates();
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
    }

    // A settings store in a folder that is read-only, for root too: closing still closes.
    void closingWithAReadOnlySettingsStore()
    {
        HelperRun run;
        if (!runCase(QStringLiteral("close:settings:readonlydir"), true, run))
            return;
        QVERIFY(run.result[QStringLiteral("closed")].toBool());
        QCOMPARE(run.result[QStringLiteral("windows")].toInt(), 0);
        QCOMPARE(boxTexts(run.result), QStringList());
    }
};

ZARVO_TEST_MAIN(tst_faults)
#include "tst_faults.moc"
