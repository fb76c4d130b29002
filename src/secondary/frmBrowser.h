#pragma once
// The secondary browser window: a simpler, resizable browser window with a toolbar, an address
// box with a drop-down list, and the page title (or "Bearbeiten..." while busy) as its caption.

#include "forms/forms.h"
#include "forms/layout.h"

#include <QPointer>
#include <QString>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QTimer;
class QToolBar;

namespace zarvo {

class WebEngine;
class BrowserTools;
struct BrowsingHistory;

class frmBrowser : public Form
{
    Q_OBJECT
public:
    // history: where the window keeps the pages it shows (none: it keeps none).
    explicit frmBrowser(forms::Runtime &runtime, BrowsingHistory *history = nullptr);

    // The address the window opens when it loads; read once by the load handler, so it must be
    // set before the window is loaded.
    QString StartingAddress;

    QToolBar *tbToolBar = nullptr;
    QFrame *picAddress = nullptr;
    QLabel *lblAddress = nullptr;
    QComboBox *cboAddress = nullptr;
    WebEngine *brwWebBrowser = nullptr;
    QTimer *timTimer = nullptr;

    struct ToolbarButton
    {
        QString Key;
        QString toolTip;
        QString themeIcon; // freedesktop icon name
        QString ownIcon;   // our own artwork, used when the icon theme has no such icon
        void (*press)(frmBrowser &); // what the button does, after the timer has started
    };
    static const std::vector<ToolbarButton> &buttonTable();
    // The client area's controls, and those inside picAddress.
    static const std::vector<layout::Row<frmBrowser>> &controlTable();
    static const std::vector<layout::Row<frmBrowser>> &addressTable();

    // The toolbar button with the given key, or nullptr.
    QAction *Buttons(const QString &Key) const;

    void Form_Resize();
    void cboAddress_Click();
    void cboAddress_KeyPress(int &KeyAscii);
    void timTimer_Timer();
    void brwWebBrowser_DownloadComplete();
    void tbToolBar_ButtonClick(QAction *Button);

    // The browser keys, the zoom and the "Suchen" window.
    BrowserTools *tools = nullptr;
    BrowsingHistory *history() const { return m_history; }

protected:
    void Form_Load() override;
    void queryUnload(bool &cancel) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BrowsingHistory *m_history;
    void buildToolbar();
    void dockTopControls();
};

} // namespace zarvo
