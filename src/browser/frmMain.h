#pragma once
// The main browser window: the start-up main window and every pop-up main window.

#include "chrome/windows.h"
#include "forms/forms.h"
#include "forms/layout.h"

#include <QPointer>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zarvo {
namespace core {
class FileLayer;
}

class CommonDialog;
class BrowserTools;
class ProgressBar;
class StatusBar;
class WebEngine;
struct BrowsingHistory;

class frmMain : public Form, public StartupWindow
{
    Q_OBJECT
public:
    // disk holds the start address file and the program's folder (with the help file); opener
    // makes the windows the buttons and menus open; history is where the window keeps the
    // pages it shows (none: it keeps none). Its pop-up windows get the same.
    frmMain(forms::Runtime &runtime, const core::FileLayer &disk, WindowOpener &opener, BrowsingHistory *history = nullptr);

    // The window's start address; empty until the load handler reads it.
    QString Startadresse;

    StatusBar *sbStatusBar = nullptr;
    WebEngine *WebBrowser1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QToolButton *Command6 = nullptr;
    QToolButton *Command7 = nullptr;
    ProgressBar *ProgressBar1 = nullptr;
    QPushButton *Command2 = nullptr;
    QCheckBox *Check1 = nullptr;
    QLabel *Label5 = nullptr;
    CommonDialog *dlgCommonDialog = nullptr;

    QAction *mnuFile = nullptr, *mnuFilePrint = nullptr, *offnen = nullptr, *mnuFileBar4 = nullptr,
            *mnuFileMRU = nullptr, *mnuFileBar6 = nullptr, *mnuFileExit = nullptr;
    QAction *mnuView = nullptr, *mnuViewBar2 = nullptr, *mnuViewRefresh = nullptr, *mnuViewOptions = nullptr,
            *mnuViewBrowser = nullptr, *mnuViewPermissions = nullptr, *mnuViewHistory = nullptr;
    QAction *Favoriten = nullptr;
    QAction *mnuHelp = nullptr, *mnuHelpContents = nullptr, *mnuHelpBar1 = nullptr, *mnuHelpAbout = nullptr;

    // The window: its controls in the order of the tab key, and its menu bar.
    static const std::vector<layout::Row<frmMain>> &controlTable();
    static const std::vector<layout::MenuRow<frmMain>> &menuTable();

    // Composes the error page address for a failed navigation.
    static QString errorPageAddress(int StatusCode, const QString &URL);

    bool FileExists(const QString &FileName) const;

    // As the start address and bookmarks dialogs see the start-up main window.
    void setStartAddress(const QString &address) override { Startadresse = address; }
    WebEngine *engine() override { return WebBrowser1; }

    // Commands
    void Command1_Click();
    void Text1_KeyPress(int &KeyAscii);
    void Command6_Click();
    void Command7_Click();
    void mnuViewRefresh_Click();
    void Command4_Click();
    void Command2_Click();
    void Command5_Click();
    void mnuFilePrint_Click();
    void offnen_Click();
    void mnuFileMRU_Click();
    void mnuFileExit_Click();
    void mnuViewOptions_Click();
    void mnuViewBrowser_Click();
    void mnuViewPermissions_Click();
    void mnuViewHistory_Click();
    void Favoriten_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();

    // Engine events
    void WebBrowser1_DownloadBegin();
    void WebBrowser1_ProgressChange(int Progress, int ProgressMax);
    void WebBrowser1_DocumentComplete(const QString &URL);
    void WebBrowser1_NavigateError(const QString &URL, int StatusCode);
    WebEngine *WebBrowser1_NewWindow2(); // the engine that takes the request, or nullptr

    void ShowErrorPage(int StatusCode, const QString &URL);

    // Keys without a button of their own
    void Forward_Key();

    // The browser keys, the zoom and the "Suchen" window.
    BrowserTools *tools = nullptr;
    BrowsingHistory *history() const { return m_history; }

protected:
    void Form_Load() override;
    void queryUnload(bool &cancel) override;
    void Form_Unload(int &Cancel) override;

private:
    const core::FileLayer &m_disk;
    WindowOpener &m_opener;
    BrowsingHistory *m_history;
    QPointer<QWidget> m_historyWindow;
};

} // namespace zarvo
