// PDFs on the real engine, served from 127.0.0.1 and from a local file: both browser windows
// show them in the engine's own viewer with their name as the title and their address, and no
// download starts; the engine's save of a PDF shown goes through the downloads window with
// the same bytes; a server's "attachment" still downloads.

#include "browser/frmMain.h"
#include "chrome/downloadswindow.h"
#include "forms/controls.h"
#include "qtengine/qtwebengine.h"
#include "secondary/frmBrowser.h"
#include "support/engineof.h"
#include "support/httpserver.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "support/screenshot.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

using namespace zarvo;
using namespace zarvo::test;

namespace {

constexpr int kWait = 30000;

// A one-page PDF that shows text, with a correct cross-reference table.
QByteArray onePagePdf(const QByteArray &text)
{
    const QByteArray stream = "BT /F1 24 Tf 30 100 Td (" + text + ") Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool askedToSave(const RecordingUi &ui)
{
    for (const QString &event : ui.events)
        if (event.startsWith(QLatin1String("save:")))
            return true;
    return false;
}

frmMain *mainWindowAt(TestEnv &env, const QString &address)
{
    env.writeStartSite(address.toUtf8() + "\r\n");
    auto *w = new frmMain(test::runtime(), test::disk(), test::opener());
    w->Load();
    w->Show();
    return w;
}

} // namespace

class tst_pdf_engine : public QObject
{
    Q_OBJECT

private:
    HttpServer server;
    const QByteArray pdf = onePagePdf("Hallo PDF Zarvo");
    // The engine names a PDF without a title of its own by its address without the scheme.
    QString pdfTitle() const { return server.url(QStringLiteral("/a.pdf")).mid(int(qstrlen("http://"))); }

private slots:
    void initTestCase()
    {
        server.route(QStringLiteral("/a.pdf"), {200, "application/pdf", pdf});
        server.route(QStringLiteral("/anhang.pdf"),
                     {200, "application/pdf", pdf, {{"Content-Disposition", "attachment; filename=\"anhang.pdf\""}}});
    }
    void cleanup() { DownloadsWindow::dispose(); }

    void mainWindowShowsThePdfInPlace()
    {
        RecordingUi ui;
        ui.questionAnswer = true; // a download that has not ended by the close is given up
        TestEnv env;
        frmMain *w = mainWindowAt(env, server.url(QStringLiteral("/a.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(1), QStringLiteral("fertig geladen"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), pdfTitle(), kWait);
        QCOMPARE(w->Text1->text(), server.url(QStringLiteral("/a.pdf")));
        QVERIFY2(!askedToSave(ui), qPrintable(ui.events.join(QLatin1Char('|'))));
        QVERIFY(!DownloadsWindow::exists());
        QVERIFY(ui.boxes.isEmpty());
        screenshot("ZARVO_PDF_SCREENSHOT", w, [w] { return w->frameGeometry(); });
    }

    void secondaryWindowShowsThePdfInPlace()
    {
        RecordingUi ui;
        ui.questionAnswer = true; // a download that has not ended by the close is given up
        TestEnv env;
        auto *w = new frmBrowser(test::runtime());
        w->StartingAddress = server.url(QStringLiteral("/a.pdf"));
        w->Show();
        QTRY_COMPARE_WITH_TIMEOUT(w->windowTitle(), pdfTitle(), kWait);
        QCOMPARE(w->brwWebBrowser->LocationURL(), server.url(QStringLiteral("/a.pdf")));
        QVERIFY2(!askedToSave(ui), qPrintable(ui.events.join(QLatin1Char('|'))));
        QVERIFY(!DownloadsWindow::exists());
    }

    // "Öffnen" of a PDF on the disk.
    void openedLocalPdfShows()
    {
        RecordingUi ui;
        ui.questionAnswer = true; // a download that has not ended by the close is given up
        TestEnv env;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lokal.pdf"));
        QVERIFY(writeWhole(file, pdf));
        frmMain *w = mainWindowAt(env, QStringLiteral("about:blank"));
        ui.openAnswers.enqueue(file);
        w->offnen_Click();
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), QStringLiteral("lokal.pdf"), kWait);
        QVERIFY(!askedToSave(ui));
        QVERIFY(ui.boxes.isEmpty());
    }

    // The viewer of Qt WebEngine 6.4 has no save button of its own; the engine's download of the
    // document shown is what a save is, and it takes the program's downloads path.
    void savedPdfHasTheSameBytes()
    {
        RecordingUi ui;
        ui.questionAnswer = true; // a download that has not ended by the close is given up
        TestEnv env;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("gespeichert.pdf"));
        frmMain *w = mainWindowAt(env, server.url(QStringLiteral("/a.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), pdfTitle(), kWait);
        ui.saveAnswers.enqueue(target);
        QWebEnginePage *page = engineOf<QtWebEngine>(w)->page();
        page->download(page->url());
        QTRY_VERIFY_WITH_TIMEOUT(DownloadsWindow::exists() && !DownloadsWindow::instance().rows().isEmpty(), kWait);
        QVERIFY2(ui.events.contains(QStringLiteral("save:")
                                    + QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                          .filePath(QStringLiteral("a.pdf"))),
                 qPrintable(ui.events.join(QLatin1Char('|'))));
        QTRY_COMPARE_WITH_TIMEOUT(readWhole(target), pdf, kWait);
    }

    void attachmentStillDownloads_data()
    {
        QTest::addColumn<bool>("secondary");
        QTest::newRow("Hauptfenster") << false;
        QTest::newRow("2. Fenster") << true;
    }
    void attachmentStillDownloads()
    {
        QFETCH(bool, secondary);
        RecordingUi ui;
        ui.questionAnswer = true; // a download that has not ended by the close is given up
        TestEnv env;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("anhang.pdf"));
        ui.saveAnswers.enqueue(target);
        const QString address = server.url(QStringLiteral("/anhang.pdf"));
        if (secondary) {
            auto *w = new frmBrowser(test::runtime());
            w->StartingAddress = address;
            w->Show();
        } else {
            mainWindowAt(env, address);
        }
        QVERIFY2(waitFor([&] { return readWhole(target) == pdf; }, kWait), qPrintable(ui.events.join(QLatin1Char('|'))));
        QVERIFY(DownloadsWindow::exists());
    }

    // The window's find ("Suchen") reaches the document's text once the viewer has laid it out.
    // A search for the same text goes on from the last one, also from one that found nothing
    // before the layout, so each try starts afresh.
    void findInThePdf()
    {
        RecordingUi ui;
        ui.questionAnswer = true;
        TestEnv env;
        frmMain *w = mainWindowAt(env, server.url(QStringLiteral("/a.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(w->sbStatusBar->panelText(4), pdfTitle(), kWait);
        int found = -1;
        const auto findOnce = [&] {
            w->WebBrowser1->findText(QString(), false, false, {});
            found = -1;
            w->WebBrowser1->findText(QStringLiteral("Zarvo"), false, false, [&](int, int matches) { found = matches; });
            return waitFor([&] { return found >= 0; }, 5000) && found == 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(findOnce(), kWait);
    }
};

ZARVO_TEST_MAIN(tst_pdf_engine)
#include "tst_pdf_engine.moc"
