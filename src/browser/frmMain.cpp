#include "frmMain.h"

#include "errorpage.h"
#include "chrome/browsertools.h"
#include "chrome/addresscompletion.h"
#include "chrome/browsinghistory.h"
#include "chrome/downloadswindow.h"
#include "chrome/historywindow.h"
#include "chrome/permissionsdialog.h"
#include "engine/downloads.h"
#include "help/helpviewer.h"
#include "core/appinfo.h"
#include "core/filelayer.h"
#include "forms/controls.h"
#include "core/failure.h"
#include "core/settings.h"
#include "forms/twips.h"
#include "forms/ui.h"
#include "engine/webengine.h"
#include "files/startaddressfile.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <limits>

namespace zarvo {

namespace {
const QString kMissingStartFile =
    QStringLiteral("Datei mit Startadresse nicht gefunden. Bitte neu anlegen unter Ansicht - Optionen");
} // namespace

frmMain::frmMain(forms::Runtime &runtime, const core::FileLayer &disk, WindowOpener &opener, BrowsingHistory *history)
    : Form(runtime)
    , m_disk(disk)
    , m_opener(opener)
    , m_history(history)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ZARVOBrowser"));
    setWindowIcon(QIcon(QStringLiteral(":/images/zarvo.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(layout::dialogFont());
    layout::make(*this, client(), controlTable());
    layout::make(*this, menuBar(), menuTable());
    dlgCommonDialog = new CommonDialog(runtime.ui.fileDialogs(), this);
    setFixedClientSize(15195, 10290);
    placeClientAt(45, 615);
    // The browser keys run the handlers of the buttons and menu entries that do the same; the
    // zoom level shows for a moment in the page title's panel.
    tools = new BrowserTools(this, runtime.ui.boxes(), WebBrowser1, Text1,
                             {[this] { return sbStatusBar->panelText(4); },
                              [this](const QString &text) { sbStatusBar->setPanelText(4, text); }},
                             {[this] { Command7_Click(); }, [this] { Command6_Click(); }, [this] { Forward_Key(); },
                              [this] { Command4_Click(); }, [this] { mnuFileMRU_Click(); }});
    if (m_history) {
        new HistoryRecorder(WebBrowser1, m_history->store, this);
        // A click on an offered entry goes where "OK" goes, with the entry in the box.
        new AddressCompletion(Text1, Text1, *m_history, [this] { dispatch([this] { Command1_Click(); }); });
    }
    mnuViewHistory->setEnabled(m_history != nullptr);
}

bool frmMain::FileExists(const QString &FileName) const
{
    return startaddress::FileExists(FileName);
}

void frmMain::Form_Load()
{
    if (FileExists(startaddress::kFileName)) {
        const int failure = runToEnd([&] { Startadresse = startaddress::StartAddressFile(m_disk).ReadStartAddress(); });
        Text1->setText(QStringLiteral("http://"));
        if (failure != 0) {
            // An unreadable or empty file: say so, and open nothing.
            const QString why = failure == ErrInputPastEnd
                ? QStringLiteral("Die Datei mit der Startadresse (StartSite.brw) ist leer.")
                : QStringLiteral("Die Datei mit der Startadresse (StartSite.brw) konnte nicht gelesen werden.");
            runtime().ui.boxes().messageBox(why + QStringLiteral(" Bitte neu anlegen unter Ansicht - Optionen. Fehlernummer: ")
                                + QString::number(failure),
                            QStringLiteral("Achtung"), MsgIcon::Warning);
            Startadresse.clear();
            return;
        }
        WebBrowser1->Navigate(Startadresse);
    } else {
        runtime().ui.boxes().messageBox(kMissingStartFile, QStringLiteral("Achtung"), MsgIcon::Information);
        Text1->setText(QStringLiteral("http://"));
    }
}

namespace {

// Closing the oldest main window closes every other window, and the program ends with it; a
// pop-up main window leaves the one before it open. The splash screen, still first during the
// start-up, closes by itself.
bool closingEndsTheProgram(const frmMain *closing)
{
    const forms::Runtime &runtime = closing->runtime();
    if (WindowList::Count(runtime) == 0)
        return false;
    const Form *first = WindowList::Item(runtime, 0);
    return first == closing || !qobject_cast<const frmMain *>(first);
}

QString runningDownloadsQuestion(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Es läuft noch 1 Download. Trotzdem beenden?");
    return QStringLiteral("Es laufen noch %1 Downloads. Trotzdem beenden?").arg(count);
}

// Asks whether to end the downloads that still run; true when the program may end, with
// every one of them cancelled. A stop request from the desktop waits for no one and asks
// nothing.
bool endRunningDownloads(forms::Runtime &runtime)
{
    if (runtime.sessionEnded())
        return true;
    QList<QPointer<Download>> running;
    for (Download *download : DownloadsWindow::running())
        running.append(download);
    if (running.isEmpty())
        return true;
    if (!runtime.ui.boxes().question(runningDownloadsQuestion(running.size()), QString()))
        return false;
    // One may have ended by itself while the box was open.
    for (const QPointer<Download> &download : running)
        if (download && download->state() == Download::State::Running)
            download->cancel();
    return true;
}

} // namespace

// The pages of the windows this close takes along are asked first, this window's own first and
// then the others newest first, as they close: one whose user stays keeps every window open.
// Their answers change nothing until the windows close, so the question about the downloads
// comes after them: a "Bleiben" has then cancelled no download. Asked for by another main
// window's close, the window answers for its own page only.
void frmMain::queryUnload(bool &cancel)
{
    if (!WebBrowser1->mayClose()) {
        cancel = true;
        return;
    }
    if (closedAlong())
        return;
    QList<QPointer<Form>> along;
    for (int i = WindowList::Count(runtime()) - 1; i >= 1; --i)
        along.append(WindowList::Item(runtime(), i));
    for (const QPointer<Form> &window : along) {
        if (window && window != this && window->isLoaded() && !window->mayUnload()) {
            cancel = true;
            return;
        }
    }
}

// Failure handling: ignore and continue, statement by statement.
void frmMain::Form_Unload(int &Cancel)
{
    // Downloads still running keep the program unless the user lets them go.
    bool keep = false;
    resumeEachStep({[&] { keep = closingEndsTheProgram(this) && !endRunningDownloads(runtime()); }});
    if (keep) {
        Cancel = 1;
        return;
    }
    int n = 0;
    resumeEachStep({[&] { n = WindowList::Count(runtime()) - 1; }});
    for (int i = n; i >= 1; --i) {
        resumeEachStep({[&] {
            Form *window = WindowList::Item(runtime(), i);
            if (window != this)
                window->Unload();
        }});
    }
    if (isMinimized())
        return;
    const QRect outer = frameGeometry();
    const QString app = appinfo::title();
    const QString section = QStringLiteral("Settings");
    resumeEachStep({
        [&] { settings::SaveSetting(app, section, QStringLiteral("MainLeft"), QString::number(twips::fromPx(outer.x()))); },
        [&] { settings::SaveSetting(app, section, QStringLiteral("MainTop"), QString::number(twips::fromPx(outer.y()))); },
        [&] { settings::SaveSetting(app, section, QStringLiteral("MainWidth"), QString::number(twips::fromPx(outer.width()))); },
        [&] { settings::SaveSetting(app, section, QStringLiteral("MainHeight"), QString::number(twips::fromPx(outer.height()))); },
    });
}

void frmMain::Command1_Click()
{
    WebBrowser1->Navigate(Text1->text());
}

void frmMain::Text1_KeyPress(int &KeyAscii)
{
    if (KeyAscii == 13) {
        KeyAscii = 0;
        WebBrowser1->Navigate(Text1->text());
    }
}

// Failure handling: jump to the end, which beeps.
void frmMain::Command6_Click()
{
    if (runToEnd([&] { WebBrowser1->GoBack(); }) != 0)
        runtime().ui.boxes().beep();
}

// Failure handling: jump to the end, which beeps, as going back does.
void frmMain::Forward_Key()
{
    if (runToEnd([&] { WebBrowser1->GoForward(); }) != 0)
        runtime().ui.boxes().beep();
}

void frmMain::Command7_Click()
{
    WebBrowser1->Refresh();
}

void frmMain::mnuViewRefresh_Click()
{
    WebBrowser1->Refresh();
}

void frmMain::Command4_Click()
{
    WebBrowser1->Navigate(Startadresse);
}

void frmMain::Command2_Click()
{
    WebBrowser1->GoHome();
}

void frmMain::Command5_Click()
{
    m_opener.showSharedSecondaryWindow()->Navigate(Text1->text());
}

void frmMain::mnuFilePrint_Click()
{
    WebBrowser1->print(true);
}

// Failure handling: jump to the end, which shows the number.
void frmMain::offnen_Click()
{
    const int failure = runToEnd([&] {
        dlgCommonDialog->ShowOpen();
        const QString fileName = dlgCommonDialog->FileName;
        WebBrowser1->Navigate(fileName);
    });
    if (failure != 0)
        runtime().ui.boxes().messageBox(QStringLiteral("Fehler beim Öffnen der gewünschten Datei ") + QString::number(failure),
                        QStringLiteral("Fehler"), MsgIcon::Warning);
}

void frmMain::mnuFileMRU_Click()
{
    WebBrowser1->Stop();
}

void frmMain::mnuFileExit_Click()
{
    Unload();
}

void frmMain::mnuViewOptions_Click()
{
    m_opener.showStartAddressDialog(WebBrowser1->LocationURL());
}

void frmMain::mnuViewBrowser_Click()
{
    m_opener.openSecondaryWindow(Startadresse);
}

// The answers given to the sites' questions, to look at and remove.
void frmMain::mnuViewPermissions_Click()
{
    SitePermissions *answers = WebBrowser1->sitePermissions();
    if (!answers)
        fail(ErrObjectNotSet);
    PermissionsDialog::open(*answers, runtime().ui.boxes(), this);
}

// The visits kept; an entry opens in this window.
void frmMain::mnuViewHistory_Click()
{
    if (!m_history)
        return;
    if (!m_historyWindow)
        m_historyWindow = new HistoryWindow(m_history->store, this, [this](const QString &address) {
            WebBrowser1->Navigate(address);
        });
    m_historyWindow->show();
    m_historyWindow->raise();
    m_historyWindow->activateWindow();
}

void frmMain::Favoriten_Click()
{
    m_opener.showBookmarksDialog(WebBrowser1->LocationURL());
}

// Neither the file nor the result is looked at.
void frmMain::mnuHelpContents_Click()
{
    HtmlHelpA(nullptr, m_disk.programDirectory() + QStringLiteral("/zarvohilfe.chm"), 0, 0);
}

void frmMain::mnuHelpAbout_Click()
{
    m_opener.showAboutDialog(this);
}

void frmMain::WebBrowser1_DownloadBegin()
{
    WebBrowser1->setSilent(Check1->isChecked());
    sbStatusBar->setPanelText(1, QStringLiteral("laden..."));
}

// Failure handling: ignore and continue.
void frmMain::WebBrowser1_ProgressChange(int Progress, int ProgressMax)
{
    resumeEachStep({
        [&] {
            if (Progress <= 0)
                ProgressBar1->setValueF(0);
        },
        [&] {
            if (Progress > 0 && ProgressMax > 0) {
                const qint64 product = qint64(Progress) * 100;
                if (product > std::numeric_limits<qint32>::max())
                    fail(ErrOverflow);
                ProgressBar1->setValueF(static_cast<float>(double(product) / double(ProgressMax)));
            }
        },
    });
}

void frmMain::WebBrowser1_DocumentComplete(const QString &URL)
{
    Q_UNUSED(URL); // the engine's own properties tell the top-level page
    Text1->setText(WebBrowser1->LocationURL());
    sbStatusBar->setPanelText(1, QStringLiteral("fertig geladen"));
    sbStatusBar->setPanelText(4, WebBrowser1->LocationName());
}

void frmMain::WebBrowser1_NavigateError(const QString &URL, int StatusCode)
{
    runtime().ui.boxes().messageBox(QStringLiteral("Fehler beim Laden! Internetverbindung sowie Adresse überprüfen"),
                    QStringLiteral("Fehler"), MsgIcon::Error);
    ShowErrorPage(StatusCode, URL);
}

// Failure handling: jump to the end, which beeps; the end is reached after every request.
WebEngine *frmMain::WebBrowser1_NewWindow2()
{
    WebEngine *ppDisp = nullptr;
    runToEnd([&] {
        auto *popup = new frmMain(runtime(), m_disk, m_opener, m_history);
        popup->Load(); // reaching its engine loads the window
        ppDisp = popup->WebBrowser1;
        popup->setWindowTitle(QStringLiteral("Zarvo - neues Fenster"));
        popup->Show();
        popup->mnuViewOptions->setEnabled(false);
        popup->Favoriten->setEnabled(false);
    });
    runtime().ui.boxes().beep();
    return ppDisp;
}

QString frmMain::errorPageAddress(int StatusCode, const QString &URL)
{
    return errorpage::address(StatusCode, URL);
}

// Failure handling: ignore and continue, statement by statement.
void frmMain::ShowErrorPage(int StatusCode, const QString &URL)
{
    QString address;
    resumeEachStep({
        [&] { address = errorPageAddress(StatusCode, URL); },
        [&] { WebBrowser1->setSilent(true); },
        [&] { WebBrowser1->Navigate(address); },
    });
}

} // namespace zarvo
