#include "frmMain.h"

#include "errorpage.h"
#include "chrome/browsertools.h"
#include "help/helpviewer.h"
#include "core/appinfo.h"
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

using layout::FontSpec;
using layout::Kind;
using Row = layout::Row<frmMain>;
using Menu = layout::MenuRow<frmMain>;

namespace {
const FontSpec kComic12{QStringLiteral("Comic Sans MS"), 12, false};
const FontSpec kSans12{QStringLiteral("MS Sans Serif"), 12, false};
const FontSpec kSerif825{QStringLiteral("MS Serif"), 8.25, false};
const FontSpec kSerif675{QStringLiteral("MS Serif"), 6.75, false};
constexpr auto clicked = &QAbstractButton::clicked;
constexpr auto triggered = &QAction::triggered;

const QString kMissingStartFile =
    QStringLiteral("Datei mit Startadresse nicht gefunden. Bitte neu anlegen unter Ansicht - Optionen");

// The status bar: the state of the page, the date, the time and the page's title.
layout::Made statusBar(QWidget *parent)
{
    auto *bar = new StatusBar({{StatusBar::PanelKind::Text, 1440, true},
                               {StatusBar::PanelKind::Date, 1440, false},
                               {StatusBar::PanelKind::Time, 1440, false},
                               {StatusBar::PanelKind::Text, 1440, true}},
                              parent);
    return {bar, bar};
}
} // namespace

const std::vector<Row> &frmMain::controlTable()
{
    // In the order of the tab key.
    static const std::vector<Row> table = {
        Row({QStringLiteral("sbStatusBar"), Kind::Custom, {}, 0, 9855, 15195, 435, {}, {}, {}, statusBar},
            &frmMain::sbStatusBar),
        Row({QStringLiteral("WebBrowser1"), Kind::Custom, {}, 120, 960, 15015, 8775, {}, {}, {}, layout::engineView},
            &frmMain::WebBrowser1)
            .on(&WebEngine::loadStarted, &frmMain::WebBrowser1_DownloadBegin)
            .on(&WebEngine::ProgressChange, &frmMain::WebBrowser1_ProgressChange)
            .on(&WebEngine::DocumentComplete, &frmMain::WebBrowser1_DocumentComplete)
            .on(&WebEngine::NavigateError, &frmMain::WebBrowser1_NavigateError)
            .with([](frmMain &w) {
                w.WebBrowser1->setNewWindowHandler([&w] {
                    WebEngine *ppDisp = nullptr;
                    dispatch([&] { ppDisp = w.WebBrowser1_NewWindow2(); });
                    return ppDisp;
                });
                w.WebBrowser1->widget()->setAccessibleName(QStringLiteral("Seite"));
            }),
        Row({QStringLiteral("Label1"), Kind::Label, QStringLiteral("Adresse"), 2520, 240, 975, 375, kComic12, {}, {}},
            &frmMain::Label1),
        Row({QStringLiteral("Text1"), Kind::TextBox, {}, 3600, 240, 6015, 375, kSans12,
             QStringLiteral("Internetadresse hier eingeben"), {}},
            &frmMain::Text1)
            .on(&QLineEdit::returnPressed,
                [](frmMain &w) {
                    int key = 13;
                    w.Text1_KeyPress(key);
                })
            .with([](frmMain &w) { w.Text1->setAccessibleName(w.Label1->text()); }),
        Row({QStringLiteral("Command1"), Kind::Button, QStringLiteral("OK"), 9720, 240, 855, 375, kComic12, {}, {}},
            &frmMain::Command1)
            .on(clicked, &frmMain::Command1_Click),
        Row({QStringLiteral("Command4"), Kind::Button, QStringLiteral("Startseite"), 13320, 480, 1815, 375, {}, {}, {}},
            &frmMain::Command4)
            .on(clicked, &frmMain::Command4_Click),
        Row({QStringLiteral("Command5"), Kind::Button, QStringLiteral("Seite in 2. Fenster  öffnen"), 13320, 0, 1815, 495,
             {}, QStringLiteral("Seite in einem neuen Fenster mit aktivierten Dialogfeldern zeigen"), {}},
            &frmMain::Command5)
            .on(clicked, &frmMain::Command5_Click),
        Row({QStringLiteral("Command6"), Kind::PictureButton, QStringLiteral("Zurück"), 120, 120, 855, 735, kSerif825, {},
             QStringLiteral(":/images/back.png")},
            &frmMain::Command6)
            .on(clicked, &frmMain::Command6_Click)
            .with([](frmMain &w) { w.Command6->setFocusPolicy(Qt::StrongFocus); }),
        Row({QStringLiteral("Command7"), Kind::PictureButton, QStringLiteral("Aktualisieren"), 1200, 120, 975, 735,
             kSerif675, {}, QStringLiteral(":/images/globe.png")},
            &frmMain::Command7)
            .on(clicked, &frmMain::Command7_Click)
            .with([](frmMain &w) { w.Command7->setFocusPolicy(Qt::StrongFocus); }),
        // Lies on the status bar, in front of it.
        Row({QStringLiteral("ProgressBar1"), Kind::Custom, {}, 2040, 9960, 1455, 255, {}, {}, {}, layout::progressBar},
            &frmMain::ProgressBar1)
            .with([](frmMain &w) { w.ProgressBar1->raise(); }),
        Row({QStringLiteral("Command2"), Kind::Button, QStringLiteral("Internet Explorer-Startseite"), 11520, 480, 1335,
             375, kSerif675, {}, {}},
            &frmMain::Command2)
            .on(clicked, &frmMain::Command2_Click),
        // The box lies in front of its label, and is named by it for screen readers.
        Row({QStringLiteral("Check1"), Kind::CheckBox, {}, 11520, 120, 255, 255, {}, {}, {}}, &frmMain::Check1)
            .with([](frmMain &w) {
                w.Check1->setChecked(true);
                w.Check1->raise();
                w.Check1->setAccessibleName(w.Label5->text());
            }),
        Row({QStringLiteral("Label5"), Kind::Label, QStringLiteral("Keine Fehlermeldungen"), 11760, 120, 1455, 255,
             kSerif675, {}, {}},
            &frmMain::Label5),
    };
    return table;
}

const std::vector<Menu> &frmMain::menuTable()
{
    static const std::vector<Menu> table = {
        Menu({QStringLiteral("mnuFile"), QStringLiteral("&Datei"), 0}, &frmMain::mnuFile),
        Menu({QStringLiteral("mnuFilePrint"), QStringLiteral("&Drucken..."), 1, QKeySequence(Qt::CTRL | Qt::Key_P)},
             &frmMain::mnuFilePrint)
            .on(triggered, &frmMain::mnuFilePrint_Click),
        Menu({QStringLiteral("offnen"), QStringLiteral("Ö&ffnen"), 1}, &frmMain::offnen).on(triggered, &frmMain::offnen_Click),
        Menu({QStringLiteral("mnuFileBar4"), {}, 1, {}, true}, &frmMain::mnuFileBar4),
        Menu({QStringLiteral("mnuFileMRU"), QStringLiteral("&Stop (Laden beenden)"), 1}, &frmMain::mnuFileMRU)
            .on(triggered, &frmMain::mnuFileMRU_Click),
        Menu({QStringLiteral("mnuFileBar6"), {}, 1, {}, true}, &frmMain::mnuFileBar6),
        Menu({QStringLiteral("mnuFileExit"), QStringLiteral("&Beenden"), 1}, &frmMain::mnuFileExit)
            .on(triggered, &frmMain::mnuFileExit_Click),
        Menu({QStringLiteral("mnuView"), QStringLiteral("&Ansicht"), 0}, &frmMain::mnuView),
        Menu({QStringLiteral("mnuViewBar2"), {}, 1, {}, true}, &frmMain::mnuViewBar2),
        Menu({QStringLiteral("mnuViewRefresh"), QStringLiteral("&Aktualisieren"), 1}, &frmMain::mnuViewRefresh)
            .on(triggered, &frmMain::mnuViewRefresh_Click),
        Menu({QStringLiteral("mnuViewOptions"), QStringLiteral("&Optionen..."), 1}, &frmMain::mnuViewOptions)
            .on(triggered, &frmMain::mnuViewOptions_Click),
        Menu({QStringLiteral("mnuViewBrowser"), QStringLiteral("&weiteres Web Browser - Fenster"), 1},
             &frmMain::mnuViewBrowser)
            .on(triggered, &frmMain::mnuViewBrowser_Click),
        Menu({QStringLiteral("Favoriten"), QStringLiteral("&Favoriten"), 0}, &frmMain::Favoriten)
            .on(triggered, &frmMain::Favoriten_Click),
        Menu({QStringLiteral("mnuHelp"), QStringLiteral("&?"), 0}, &frmMain::mnuHelp),
        Menu({QStringLiteral("mnuHelpContents"), QStringLiteral("&Inhalt"), 1}, &frmMain::mnuHelpContents)
            .on(triggered, &frmMain::mnuHelpContents_Click),
        Menu({QStringLiteral("mnuHelpBar1"), {}, 1, {}, true}, &frmMain::mnuHelpBar1),
        Menu({QStringLiteral("mnuHelpAbout"), QStringLiteral("In&fo über ZARVOBrowser..."), 1}, &frmMain::mnuHelpAbout)
            .on(triggered, &frmMain::mnuHelpAbout_Click),
    };
    return table;
}

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ZARVOBrowser"));
    setWindowIcon(QIcon(QStringLiteral(":/images/zarvo.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(layout::dialogFont());
    layout::make(*this, client(), controlTable());
    layout::make(*this, menuBar(), menuTable());
    dlgCommonDialog = new CommonDialog(this);
    setFixedClientSize(15195, 10290);
    placeClientAt(45, 615);
    // The browser keys run the handlers of the buttons and menu entries that do the same; the
    // zoom level shows for a moment in the page title's panel.
    tools = new BrowserTools(this, WebBrowser1, Text1,
                             {[this] { return sbStatusBar->panelText(4); },
                              [this](const QString &text) { sbStatusBar->setPanelText(4, text); }},
                             {[this] { Command7_Click(); }, [this] { Command6_Click(); }, [this] { Forward_Key(); },
                              [this] { Command4_Click(); }, [this] { mnuFileMRU_Click(); }});
}

bool frmMain::FileExists(const QString &FileName) const
{
    return startaddress::FileExists(FileName);
}

void frmMain::Form_Load()
{
    if (FileExists(startaddress::kFileName)) {
        const int failure = runToEnd([&] { Startadresse = startaddress::ReadStartAddress(); });
        Text1->setText(QStringLiteral("http://"));
        if (failure != 0) {
            // An unreadable or empty file: say so, and open nothing.
            const QString why = failure == ErrInputPastEnd
                ? QStringLiteral("Die Datei mit der Startadresse (StartSite.brw) ist leer.")
                : QStringLiteral("Die Datei mit der Startadresse (StartSite.brw) konnte nicht gelesen werden.");
            boxes().messageBox(why + QStringLiteral(" Bitte neu anlegen unter Ansicht - Optionen. Fehlernummer: ")
                                + QString::number(failure),
                            QStringLiteral("Achtung"), MsgIcon::Warning);
            Startadresse.clear();
            return;
        }
        WebBrowser1->Navigate(Startadresse);
    } else {
        boxes().messageBox(kMissingStartFile, QStringLiteral("Achtung"), MsgIcon::Information);
        Text1->setText(QStringLiteral("http://"));
    }
}

// Failure handling: ignore and continue, statement by statement.
void frmMain::Form_Unload(int &Cancel)
{
    Q_UNUSED(Cancel); // closing is never refused
    int n = 0;
    resumeEachStep({[&] { n = WindowList::Count() - 1; }});
    for (int i = n; i >= 1; --i) {
        resumeEachStep({[&] {
            Form *window = WindowList::Item(i);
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
        boxes().beep();
}

// Failure handling: jump to the end, which beeps, as going back does.
void frmMain::Forward_Key()
{
    if (runToEnd([&] { WebBrowser1->GoForward(); }) != 0)
        boxes().beep();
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
    windows::opener().showSharedSecondaryWindow()->Navigate(Text1->text());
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
        boxes().messageBox(QStringLiteral("Fehler beim Öffnen der gewünschten Datei ") + QString::number(failure),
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
    windows::opener().showStartAddressDialog(WebBrowser1->LocationURL());
}

void frmMain::mnuViewBrowser_Click()
{
    windows::opener().openSecondaryWindow(Startadresse);
}

void frmMain::Favoriten_Click()
{
    windows::opener().showBookmarksDialog(WebBrowser1->LocationURL());
}

// Neither the file nor the result is looked at.
void frmMain::mnuHelpContents_Click()
{
    HtmlHelpA(nullptr, appinfo::programDirectory() + QStringLiteral("/zarvohilfe.chm"), 0, 0);
}

void frmMain::mnuHelpAbout_Click()
{
    windows::opener().showAboutDialog(this);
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
    boxes().messageBox(QStringLiteral("Fehler beim Laden! Internetverbindung sowie Adresse überprüfen"),
                    QStringLiteral("Fehler"), MsgIcon::Error);
    ShowErrorPage(StatusCode, URL);
}

// Failure handling: jump to the end, which beeps; the end is reached after every request.
WebEngine *frmMain::WebBrowser1_NewWindow2()
{
    WebEngine *ppDisp = nullptr;
    runToEnd([&] {
        auto *popup = new frmMain;
        popup->Load(); // reaching its engine loads the window
        ppDisp = popup->WebBrowser1;
        popup->setWindowTitle(QStringLiteral("Zarvo - neues Fenster"));
        popup->Show();
        popup->mnuViewOptions->setEnabled(false);
        popup->Favoriten->setEnabled(false);
    });
    boxes().beep();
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
