#include "frmBrowser.h"

#include "chrome/browsertools.h"
#include "chrome/addresscompletion.h"
#include "chrome/browsinghistory.h"
#include "core/failure.h"
#include "forms/twips.h"
#include "engine/webengine.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace zarvo {

using layout::Kind;
using Row = layout::Row<frmBrowser>;
using layout::bottomTwips;
using layout::setHeightTwips;
using layout::setWidthTwips;

namespace {
constexpr int kButtonWidthPx = 31;
constexpr int kButtonHeightPx = 30;
constexpr int kImageSizePx = 24;
constexpr int kTimerIntervalMs = 5;

const QString kBusyCaption = QStringLiteral("Bearbeiten...");

layout::Made toolbar(forms::Runtime &, QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(kImageSizePx, kImageSizePx));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return {bar, bar};
}

// Each button's own step; a failing one (no page in that direction) is passed over.
void step(const std::function<void()> &what)
{
    resumeEachStep({what});
}
} // namespace

const std::vector<frmBrowser::ToolbarButton> &frmBrowser::buttonTable()
{
    // Left to right; each shows only its image.
    static const std::vector<ToolbarButton> table = {
        {QStringLiteral("Back"), QStringLiteral("Zurück"), QStringLiteral("go-previous"),
         QStringLiteral(":/images/toolbar/back.png"), [](frmBrowser &w) { step([&] { w.brwWebBrowser->GoBack(); }); }},
        {QStringLiteral("Forward"), QStringLiteral("Weiter"), QStringLiteral("go-next"),
         QStringLiteral(":/images/toolbar/forward.png"), [](frmBrowser &w) { step([&] { w.brwWebBrowser->GoForward(); }); }},
        {QStringLiteral("Stop"), QStringLiteral("Anhalten"), QStringLiteral("process-stop"),
         QStringLiteral(":/images/toolbar/stop.png"),
         [](frmBrowser &w) {
             resumeEachStep({
                 [&] { w.timTimer->stop(); },
                 [&] { w.brwWebBrowser->Stop(); },
                 [&] { w.setWindowTitle(w.brwWebBrowser->LocationName()); },
             });
         }},
        {QStringLiteral("Refresh"), QStringLiteral("Aktualisieren"), QStringLiteral("view-refresh"),
         QStringLiteral(":/images/toolbar/refresh.png"), [](frmBrowser &w) { step([&] { w.brwWebBrowser->Refresh(); }); }},
        {QStringLiteral("Home"), QStringLiteral("Startseite"), QStringLiteral("go-home"),
         QStringLiteral(":/images/toolbar/home.png"), [](frmBrowser &w) { step([&] { w.brwWebBrowser->GoHome(); }); }},
        {QStringLiteral("Search"), QStringLiteral("Durchsuchen"), QStringLiteral("system-search"),
         QStringLiteral(":/images/toolbar/search.png"), [](frmBrowser &w) { step([&] { w.brwWebBrowser->GoSearch(); }); }},
    };
    return table;
}

const std::vector<Row> &frmBrowser::controlTable()
{
    static const std::vector<Row> table = {
        Row({QStringLiteral("tbToolBar"), Kind::Custom, {}, 0, 0, 10335, 540, {}, {}, {}, toolbar}, &frmBrowser::tbToolBar)
            .on(&QToolBar::actionTriggered, &frmBrowser::tbToolBar_ButtonClick)
            .with([](frmBrowser &w) { w.buildToolbar(); }),
        Row({QStringLiteral("picAddress"), Kind::Frame, {}, 0, 540, 10335, 675, {}, {}, {}}, &frmBrowser::picAddress),
        Row({QStringLiteral("brwWebBrowser"), Kind::Custom, {}, 50, 1215, 5393, 3734, {}, {}, {}, layout::engineView},
            &frmBrowser::brwWebBrowser)
            .on(&WebEngine::loadFinished, &frmBrowser::brwWebBrowser_DownloadComplete)
            .with([](frmBrowser &w) { w.brwWebBrowser->widget()->setAccessibleName(QStringLiteral("Seite")); }),
    };
    return table;
}

const std::vector<Row> &frmBrowser::addressTable()
{
    static const std::vector<Row> table = {
        Row({QStringLiteral("lblAddress"), Kind::Label, QStringLiteral("&Adresse:"), 45, 60, 3075, 255, {}, {}, {}},
            &frmBrowser::lblAddress)
            .with([](frmBrowser &w) { w.lblAddress->setBuddy(w.cboAddress); }),
        // Picking an entry of the list, by mouse or by the arrow keys, opens it. The box offers its
        // list, but completes nothing: what the user types is opened as typed. Keys reach the box
        // itself, which has the focus and hands them on to its edit field. The box comes before
        // the page in the order of the tab key.
        Row({QStringLiteral("cboAddress"), Kind::ComboBox, {}, 45, 300, 3795, 315, {}, {}, {}}, &frmBrowser::cboAddress)
            .on(&QComboBox::activated, &frmBrowser::cboAddress_Click)
            .with([](frmBrowser &w) {
                w.cboAddress->setCompleter(nullptr);
                w.cboAddress->installEventFilter(&w);
                QWidget::setTabOrder(w.cboAddress, w.brwWebBrowser->widget());
                // Read by its text and labelled by "&Adresse:"; its edit field is named too.
                w.cboAddress->setAccessibleName(QStringLiteral("Adresse"));
                if (QLineEdit *edit = w.cboAddress->lineEdit())
                    edit->setAccessibleName(QStringLiteral("Adresse"));
            }),
    };
    return table;
}

frmBrowser::frmBrowser(forms::Runtime &runtime, BrowsingHistory *history)
    : Form(runtime)
    , m_history(history)
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QString());
    setWindowIcon(QIcon(QStringLiteral(":/images/zarvo.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setFont(layout::dialogFont());
    layout::make(*this, client(), controlTable());
    layout::make(*this, picAddress, addressTable());

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(kTimerIntervalMs);
    connect(timTimer, &QTimer::timeout, this, [this] { dispatch([&] { timTimer_Timer(); }); });

    setClientSize(10335, 8745);
    placeClientAt(2145, 1290);
    client()->installEventFilter(this);
    // The browser keys press the toolbar buttons that do the same; the zoom level shows for a
    // moment in the caption, where the page title is.
    auto press = [this](const char *key) {
        return [this, key] { tbToolBar_ButtonClick(Buttons(QString::fromLatin1(key))); };
    };
    tools = new BrowserTools(this, runtime.ui.boxes(), brwWebBrowser, cboAddress,
                             {[this] { return windowTitle(); }, [this](const QString &text) { setWindowTitle(text); }},
                             {press("Refresh"), press("Back"), press("Forward"), press("Home"), press("Stop")});
    if (m_history) {
        new HistoryRecorder(brwWebBrowser, m_history->store, this);
        // A click on an offered entry is a pick from the box's list.
        new AddressCompletion(cboAddress->lineEdit(), cboAddress, *m_history, [this] { dispatch([this] { cboAddress_Click(); }); });
    }
}

// The buttons of the toolbar's table, each with its key.
void frmBrowser::buildToolbar()
{
    for (const ToolbarButton &b : buttonTable()) {
        // A missing icon theme, or one without this icon, falls back to our own artwork, so
        // that no button is ever blank.
        QAction *action = tbToolBar->addAction(QIcon::fromTheme(b.themeIcon, QIcon(b.ownIcon)), QString());
        action->setObjectName(b.Key);
        action->setData(b.Key);
        action->setToolTip(b.toolTip);
        if (QWidget *button = tbToolBar->widgetForAction(action)) {
            button->setFixedSize(kButtonWidthPx, kButtonHeightPx);
            // Names for screen readers: the buttons show only their images. Tab reaches them
            // too, so that each command is there without a mouse.
            button->setAccessibleName(b.toolTip);
            button->setFocusPolicy(Qt::TabFocus);
        }
    }
}

QAction *frmBrowser::Buttons(const QString &Key) const
{
    for (QAction *action : tbToolBar->actions()) {
        if (action->data().toString() == Key)
            return action;
    }
    return nullptr;
}

bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == client() && event->type() == QEvent::Resize) {
        dockTopControls();
        if (isLoaded())
            dispatch([&] { Form_Resize(); });
    } else if (watched == cboAddress && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (!typed.isEmpty()) {
            int KeyAscii = typed.at(0).unicode();
            dispatch([&] { cboAddress_KeyPress(KeyAscii); });
            // Enter has done its work: the box has no use for it, and some Qt versions would
            // treat it as picking the matching list entry, opening the address twice.
            if (KeyAscii == 13)
                return true;
        }
    }
    return Form::eventFilter(watched, event);
}

// The toolbar and the address strip are docked to the top edge and follow the client width.
void frmBrowser::dockTopControls()
{
    const int width = client()->width();
    tbToolBar->setGeometry(0, tbToolBar->y(), width, tbToolBar->height());
    picAddress->setGeometry(0, picAddress->y(), width, picAddress->height());
}

// Failure handling: ignore and continue.
void frmBrowser::Form_Load()
{
    resumeEachStep({
        [&] { Show(); },
        [&] { tbToolBar->repaint(); },
        [&] { Form_Resize(); },
        [&] {
            const int top = twips::fromPx(lblAddress->y()) + twips::fromPx(lblAddress->height()) + 15;
            cboAddress->move(twips::px(50), twips::px(top));
        },
    });
    if (StartingAddress.isEmpty())
        return;
    resumeEachStep({
        [&] { cboAddress->setEditText(StartingAddress); },
        [&] { cboAddress->addItem(cboAddress->currentText()); },
        [&] { timTimer->start(); },
        [&] { brwWebBrowser->Navigate(StartingAddress); },
    });
}

// The page is asked whether it may go; its user may stay.
void frmBrowser::queryUnload(bool &cancel)
{
    if (!brwWebBrowser->mayClose())
        cancel = true;
}

// Failure handling: ignore and continue.
void frmBrowser::Form_Resize()
{
    const int innerWidth = twips::fromPx(client()->width());
    const int innerHeight = twips::fromPx(client()->height());
    QWidget *view = brwWebBrowser->widget();
    resumeEachStep({
        [&] { setWidthTwips(cboAddress, innerWidth - 100); },
        [&] { setWidthTwips(view, innerWidth - 100); },
        [&] { setHeightTwips(view, innerHeight - bottomTwips(picAddress) - 100); },
    });
}

void frmBrowser::cboAddress_Click()
{
    timTimer->start();
    brwWebBrowser->Navigate(cboAddress->currentText());
}

// Failure handling: ignore and continue.
void frmBrowser::cboAddress_KeyPress(int &KeyAscii)
{
    resumeEachStep({[&] {
        if (KeyAscii == 13)
            cboAddress_Click();
    }});
}

void frmBrowser::timTimer_Timer()
{
    if (!brwWebBrowser->Busy()) {
        timTimer->stop();
        setWindowTitle(brwWebBrowser->LocationName());
    } else {
        setWindowTitle(kBusyCaption);
    }
}

// Failure handling: ignore and continue.
void frmBrowser::brwWebBrowser_DownloadComplete()
{
    resumeEachStep({[&] { setWindowTitle(brwWebBrowser->LocationName()); }});
}

// Failure handling: ignore and continue. A failing GoBack or GoForward (no page in that
// direction) does nothing, not even a beep.
void frmBrowser::tbToolBar_ButtonClick(QAction *Button)
{
    resumeEachStep({[&] { timTimer->start(); }});
    const QString key = Button ? Button->data().toString() : QString();
    for (const ToolbarButton &b : buttonTable()) {
        if (b.Key == key)
            b.press(*this);
    }
}

} // namespace zarvo
