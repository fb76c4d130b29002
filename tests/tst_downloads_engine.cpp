// Downloads with the real engine against files served from 127.0.0.1: the "Downloads" window
// opens as one starts, shows its progress rising (or a busy bar when the size is unknown) and
// how it ended; a cancelled download, a broken connection and a full disk leave no file under
// the chosen name.
//
// The full disk is a small tmpfs of the test's own, in a private mount namespace that the test
// enters before the engine starts any thread (as root; elsewhere that case is skipped).
//
// With ZARVO_DOWNLOADS_SCREENSHOT naming a file, the first download leaves a picture of the window
// there, taken a third of the way (on a real display: docs/screenshot-downloads.png).

#include "app/application.h"
#include "app/program.h"
#include "chrome/downloadswindow.h"
#include "engine/downloads.h"
#include "qtengine/qtwebengine.h"
#include "support/testmain.h"
#include "support/httpserver.h"
#include "support/recordingui.h"

#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <optional>
#include <sched.h>
#include <sys/mount.h>

using namespace zarvo;
using namespace zarvo::test;

namespace {

constexpr int kWait = 30000;
const QString kMarkupName = QStringLiteral("x <img src=\"x\"> <b>fett<b> &amp;.txt"); // no "/" in a name

// The small disk: its folder, or why there is none.
QString g_smallDisk;
QString g_noSmallDisk;

void mountSmallDisk(const QString &folder)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        g_noSmallDisk = QStringLiteral("no private mount namespace (needs root): ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("zarvo-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700")
            != 0) {
        g_noSmallDisk = QStringLiteral("no tmpfs: ") + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    g_smallDisk = folder;
}

QByteArray fileBody(int size)
{
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = char('a' + (i * 7 + i / 997) % 26);
    return body;
}

HttpServer::Response attachment(const QByteArray &body)
{
    HttpServer::Response r{200, "application/octet-stream", body, {{"Content-Disposition", "attachment; filename=\"daten.bin\""}}};
    return r;
}

// Receives what the window hands to the desktop.
struct DesktopRecorder : QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

QString listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(QLatin1Char(' '));
}

} // namespace

class tst_downloads_engine : public QObject
{
    Q_OBJECT

private:
    HttpServer server;
    std::optional<RecordingUi> ui;
    const QByteArray big = fileBody(4 * 1024 * 1024);

    DownloadRow *waitForRow(int count)
    {
        if (!zarvo::test::waitFor([&] { return DownloadsWindow::exists() && DownloadsWindow::instance().rows().size() >= count; }, kWait))
            return nullptr;
        return DownloadsWindow::instance().rows().at(count - 1);
    }

private slots:
    void initTestCase()
    {
        // Long enough for the slowest download here to go on, short enough to wait for.
        test::engineContext().downloads().stallTimeoutMs = 4000;
        HttpServer::Response slow = attachment(big);
        // The engine reports progress about twice a second: this takes some seconds.
        slow.chunkSize = 64 * 1024;
        slow.chunkIntervalMs = 80;
        server.route(QStringLiteral("/langsam.bin"), slow);
        slow.unknownLength = true;
        server.route(QStringLiteral("/ohnegroesse.bin"), slow);
        HttpServer::Response cancelMe = attachment(big);
        cancelMe.chunkSize = 32 * 1024;
        cancelMe.chunkIntervalMs = 100;
        server.route(QStringLiteral("/abbrechen.bin"), cancelMe);
        HttpServer::Response dropped = attachment(big);
        dropped.chunkSize = 64 * 1024;
        dropped.chunkIntervalMs = 10;
        dropped.dropAfter = 512 * 1024;
        server.route(QStringLiteral("/abbruch.bin"), dropped);
        HttpServer::Response fast = attachment(big);
        fast.chunkSize = 256 * 1024;
        fast.chunkIntervalMs = 5;
        server.route(QStringLiteral("/gross.bin"), fast);
        server.route(QStringLiteral("/klein.bin"), attachment("klein"));
        HttpServer::Response markup = attachment("fett");
        markup.headers = {{"Content-Disposition", "attachment; filename=\"" + kMarkupName.toUtf8() + "\""}};
        server.route(QStringLiteral("/markup.txt"), markup);
        HttpServer::Response outside = attachment("draussen");
        outside.headers = {{"Content-Disposition", "attachment; filename=\"../../.bashrc\""}};
        server.route(QStringLiteral("/draussen.bin"), outside);
    }
    void init() { ui.emplace(); }
    void cleanup()
    {
        DownloadsWindow::dispose();
        ui.reset();
    }

    // The window opens as the download starts; the bar rises while the file comes in under its
    // partial name, and the file takes the chosen name only when it is whole.
    void progressRisesUntilFertig_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sizeKnown");
        QTest::newRow("bekannte Größe") << QStringLiteral("/langsam.bin") << true;
        QTest::newRow("unbekannte Größe") << QStringLiteral("/ohnegroesse.bin") << false;
    }
    void progressRisesUntilFertig()
    {
        QFETCH(QString, path);
        QFETCH(bool, sizeKnown);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("gespeichert.bin"));
        ui->saveAnswers.enqueue(target);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        engine.Navigate(server.url(path));

        DownloadRow *row = waitForRow(1);
        QVERIFY(row);
        QVERIFY(DownloadsWindow::instance().isVisible());
        QCOMPARE(DownloadsWindow::instance().windowTitle(), QStringLiteral("Downloads"));
        QCOMPARE(row->nameLabel->text(), QStringLiteral("gespeichert.bin"));
        QSignalSpy values(row->progressBar, &QProgressBar::valueChanged);
        QList<QString> texts;
        bool sawBusyBar = false;
        QString nameTakenEarly; // what the chosen name held before the file was whole
        // Looks at the row at each turn of the wait.
        const auto sampleUntilFinished = [&] {
            if (row->cancelButton->isVisible() || !row->statusLabel->text().startsWith(QLatin1String("Fertig")))
                texts.append(row->statusLabel->text());
            sawBusyBar |= row->progressBar->maximum() == 0;
            // The chosen name, once there, holds the whole file.
            // (Whether the bytes are right is checked once the download is done.)
            if (nameTakenEarly.isEmpty() && QFile::exists(target)) {
                const qsizetype held = readWhole(target).size();
                // An empty file there is the engine keeping the name for the download.
                if (held > 0 && held < big.size())
                    nameTakenEarly = QStringLiteral("%1 of %2 bytes, status \"%3\", partial file there: %4")
                                         .arg(held)
                                         .arg(big.size())
                                         .arg(row->statusLabel->text())
                                         .arg(QFile::exists(Download::partialPath(target)));
            }
            if (!s_screenshotTaken && sizeKnown && row->progressBar->value() > row->progressBar->maximum() / 3) {
                s_screenshotTaken = true;
                const QByteArray shot = qgetenv("ZARVO_DOWNLOADS_SCREENSHOT");
                if (!shot.isEmpty()) {
                    DownloadsWindow::instance().activateWindow();
                    if (!QTest::qWaitForWindowExposed(&DownloadsWindow::instance()))
                        qWarning("the downloads window was not shown for the screenshot");
                    const QRect frame = DownloadsWindow::instance().frameGeometry();
                    QGuiApplication::primaryScreen()
                        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .save(QString::fromLocal8Bit(shot));
                }
            }
            return row->statusLabel->text() == QLatin1String("Fertig");
        };
        QTRY_VERIFY_WITH_TIMEOUT(sampleUntilFinished(), kWait);

        QVERIFY2(nameTakenEarly.isEmpty(),
                 qPrintable(QStringLiteral("the chosen name held a file before the download was whole: ") + nameTakenEarly));
        QCOMPARE(readWhole(target), big);
        QVERIFY(!QFile::exists(Download::partialPath(target)));
        QVERIFY(!row->cancelButton->isVisible());
        QVERIFY(row->openButton->isEnabled());
        if (sizeKnown) {
            // Several steps between empty and full, each above the one before.
            // Several steps between empty and full (in kilobytes), each above the one before.
            QList<int> seen;
            for (const auto &v : values) {
                const int value = v.at(0).toInt();
                if (value > 1 && value <= 4096)
                    seen.append(value);
            }
            for (int i = 1; i < seen.size(); ++i)
                QVERIFY2(seen[i] > seen[i - 1], qPrintable(QStringLiteral("the bar went back to %1").arg(seen[i])));
            const auto between = std::count_if(seen.cbegin(), seen.cend(), [](int v) { return v < 4096; });
            QVERIFY2(between >= 3, qPrintable(QStringLiteral("only %1 steps between empty and full").arg(between)));
            bool sawTotal = false;
            for (const QString &t : texts)
                sawTotal |= t.contains(QLatin1String(" von 4,0 MB")) && t.contains(QLatin1String("/s")) && t.contains(QLatin1String("noch "));
            QVERIFY2(sawTotal, qPrintable(texts.join(QLatin1String(" | "))));
        } else {
            QVERIFY(sawBusyBar);
        }

        // The buttons hand the file and its folder to the desktop.
        DesktopRecorder desktop;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
        row->openButton->click();
        row->openFolderButton->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(desktop.opened, (QList<QUrl>{QUrl::fromLocalFile(target), QUrl::fromLocalFile(dir.path())}));

        // Closed by the user, the window opens again with the next download, the first still listed.
        DownloadsWindow::instance().close();
        ui->saveAnswers.enqueue(dir.filePath(QStringLiteral("zweite.bin")));
        engine.Navigate(server.url(QStringLiteral("/klein.bin")));
        QVERIFY(waitForRow(2));
        QVERIFY(DownloadsWindow::instance().isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(DownloadsWindow::instance().rows().at(1)->statusLabel->text(), QStringLiteral("Fertig"), kWait);
        QCOMPARE(readWhole(dir.filePath(QStringLiteral("zweite.bin"))), QByteArray("klein"));
    }

    // A download that does not end well says why and leaves nothing under the chosen name, nor
    // a partial file beside it; a file of that name from before stays as it was.
    void failedOrCancelledLeavesNoFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("smallDisk");
        QTest::addColumn<QString>("expected");
        QTest::newRow("abgebrochen") << QStringLiteral("/abbrechen.bin") << true << false << QStringLiteral("Abgebrochen");
        QTest::newRow("Verbindung bricht ab") << QStringLiteral("/abbruch.bin") << false << false
                                              << QStringLiteral("Fehlgeschlagen: Die Verbindung wurde unterbrochen");
        QTest::newRow("Datenträger voll") << QStringLiteral("/gross.bin") << false << true
                                          << QStringLiteral("Fehlgeschlagen: Der Datenträger ist voll");
    }
    void failedOrCancelledLeavesNoFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, cancel);
        QFETCH(bool, smallDisk);
        QFETCH(QString, expected);
        if (smallDisk && g_smallDisk.isEmpty())
            QSKIP(qPrintable(g_noSmallDisk));
        QTemporaryDir scratch;
        const QString folder = smallDisk ? g_smallDisk : scratch.path();
        const QString target = folder + QStringLiteral("/daten.bin");
        ui->saveAnswers.enqueue(target);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        engine.Navigate(server.url(path));

        DownloadRow *row = waitForRow(1);
        QVERIFY(row);
        if (cancel) {
            QTRY_VERIFY_WITH_TIMEOUT(row->progressBar->value() > 0, kWait);
            QVERIFY(row->cancelButton->isVisible());
            row->cancelButton->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!row->cancelButton->isVisible(), kWait);
        QVERIFY2(row->statusLabel->text().startsWith(expected), qPrintable(row->statusLabel->text()));
        QVERIFY2(row->statusLabel->text().size() > expected.size() || !expected.endsWith(QLatin1Char(' ')),
                 "a failure without its reason");
        QVERIFY(!row->openButton->isEnabled());
        // The engine may still be letting go of its file: wait for the folder to be empty.
        QTRY_VERIFY2_WITH_TIMEOUT(listing(folder).isEmpty(), qPrintable(listing(folder)), kWait);
    }

    // The server's name for the file, kept by the user, is shown as the text it is, not as
    // markup.
    void markupInTheNameIsText()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(kMarkupName);
        ui->saveAnswers.enqueue(target);
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        engine.Navigate(server.url(QStringLiteral("/markup.txt")));

        DownloadRow *row = waitForRow(1);
        QVERIFY(row);
        QCOMPARE(ui->events.size(), 1);
        QVERIFY2(ui->events.at(0).endsWith(QLatin1Char('/') + kMarkupName), qPrintable(ui->events.at(0))); // offered as the server named it
        QCOMPARE(row->nameLabel->text(), kMarkupName);
        QCOMPARE(row->nameLabel->textFormat(), Qt::PlainText);
        QTRY_COMPARE_WITH_TIMEOUT(row->statusLabel->text(), QStringLiteral("Fertig"), kWait);
        QCOMPARE(readWhole(target), QByteArray("fett"));
    }

    // A server that names a path for its file gets its name offered in the downloads folder,
    // never a place outside it.
    void theServerNamesNoFolder()
    {
        QWidget host;
        QtWebEngine engine(test::engineContext(), &host);
        engine.Navigate(server.url(QStringLiteral("/draussen.bin")));
        QTRY_COMPARE_WITH_TIMEOUT(ui->events.size(), 1, kWait); // the save dialog, answered "Abbrechen"
        const QString offered = ui->events.at(0).mid(int(qstrlen("save:")));
        QVERIFY2(!offered.contains(QLatin1String("..")), qPrintable(offered));
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral(".bashrc"));
    }

private:
    static bool s_screenshotTaken;
    static QByteArray readWhole(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    }
};

bool tst_downloads_engine::s_screenshotTaken = false;

int main(int argc, char *argv[])
{
    // Before any thread starts, so that the engine's threads write into the same mounts.
    QTemporaryDir smallDisk;
    mountSmallDisk(smallDisk.path());
    zarvo::application::registerUrlSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    zarvo::Program program(app);
    zarvo::test::currentProgram() = &program;
    int result = 0;
    {
        tst_downloads_engine tc;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&tc, argc, argv);
    }
    program.tearDown();
    if (!g_smallDisk.isEmpty())
        ::umount2(QFile::encodeName(g_smallDisk).constData(), MNT_DETACH);
    return result;
}

#include "tst_downloads_engine.moc"
