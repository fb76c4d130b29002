#include "frmMain.h"

#include "engine/webengine.h"
#include "forms/controls.h"
#include "forms/layout.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// The main window's controls and menus.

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

// The status bar: the state of the page, the date, the time and the page's title.
layout::Made statusBar(forms::Runtime &, QWidget *parent)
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
        Menu({QStringLiteral("mnuViewPermissions"), QStringLiteral("Website-&Berechtigungen…"), 1},
             &frmMain::mnuViewPermissions)
            .on(triggered, &frmMain::mnuViewPermissions_Click),
        Menu({QStringLiteral("mnuViewHistory"), QStringLiteral("&Verlauf…"), 1}, &frmMain::mnuViewHistory)
            .on(triggered, &frmMain::mnuViewHistory_Click),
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

} // namespace zarvo
