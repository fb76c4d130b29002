#include "frmBrowser.h"

#include "browser/frmFind.h"
#include "browser/pagezoom.h"
#include "platform/browserkeys.h"
#include "platform/failure.h"
#include "platform/twips.h"
#include "platform/webengine.h"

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

using layout::Control;
using layout::Kind;

namespace {
constexpr int kButtonWidthPx = 31;
constexpr int kButtonHeightPx = 30;
constexpr int kImageSizePx = 24;
constexpr int kTimerIntervalMs = 5;

const QString kBusyCaption = QStringLiteral("Bearbeiten...");

const Control &row(const std::vector<Control> &table, const QString &name)
{
    for (const Control &c : table) {
        if (c.name == name)
            return c;
    }
    fail(ErrObjectNotSet);
}

// A size the control cannot take (negative, when the window is made very small) is refused,
// and the control keeps the size it had.
void setWidthTwips(QWidget *widget, int widthTwips)
{
    if (widthTwips < 0)
        fail(ErrInvalidProperty);
    widget->resize(twips::px(widthTwips), widget->height());
}

void setHeightTwips(QWidget *widget, int heightTwips)
{
    if (heightTwips < 0)
        fail(ErrInvalidProperty);
    widget->resize(widget->width(), twips::px(heightTwips));
}

int bottomTwips(const QWidget *widget)
{
    return twips::fromPx(widget->y()) + twips::fromPx(widget->height());
}
} // namespace

const std::vector<frmBrowser::ToolbarButton> &frmBrowser::buttonTable()
{
    // Left to right; each shows only its image.
    static const std::vector<ToolbarButton> table = {
        {QStringLiteral("Back"), QStringLiteral("Zurück"), QStringLiteral("go-previous"),
         QStringLiteral(":/images/toolbar/back.png")},
        {QStringLiteral("Forward"), QStringLiteral("Weiter"), QStringLiteral("go-next"),
         QStringLiteral(":/images/toolbar/forward.png")},
        {QStringLiteral("Stop"), QStringLiteral("Anhalten"), QStringLiteral("process-stop"),
         QStringLiteral(":/images/toolbar/stop.png")},
        {QStringLiteral("Refresh"), QStringLiteral("Aktualisieren"), QStringLiteral("view-refresh"),
         QStringLiteral(":/images/toolbar/refresh.png")},
        {QStringLiteral("Home"), QStringLiteral("Startseite"), QStringLiteral("go-home"),
         QStringLiteral(":/images/toolbar/home.png")},
        {QStringLiteral("Search"), QStringLiteral("Durchsuchen"), QStringLiteral("system-search"),
         QStringLiteral(":/images/toolbar/search.png")},
    };
    return table;
}

const std::vector<Control> &frmBrowser::controlTable()
{
    // The toolbar and the engine are built by the window itself at the places given here.
    static const std::vector<Control> table = {
        {QStringLiteral("tbToolBar"), Kind::Frame, {}, 0, 0, 10335, 540, {}, {}, {}},
        {QStringLiteral("picAddress"), Kind::Frame, {}, 0, 540, 10335, 675, {}, {}, {}},
        {QStringLiteral("brwWebBrowser"), Kind::Frame, {}, 50, 1215, 5393, 3734, {}, {}, {}},
    };
    return table;
}

const std::vector<Control> &frmBrowser::addressTable()
{
    static const std::vector<Control> table = {
        {QStringLiteral("lblAddress"), Kind::Label, QStringLiteral("&Adresse:"), 45, 60, 3075, 255, {}, {}, {}},
        {QStringLiteral("cboAddress"), Kind::ComboBox, {}, 45, 300, 3795, 315, {}, {}, {}},
    };
    return table;
}

frmBrowser::frmBrowser()
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QString());
    setWindowIcon(QIcon(QStringLiteral(":/images/zarvo.png")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setFont(layout::dialogFont());

    QWidget *area = client();
    const auto &table = controlTable();

    tbToolBar = new QToolBar(area);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    buildToolbar();
    const Control &toolbarRow = row(table, QStringLiteral("tbToolBar"));
    layout::place(tbToolBar, toolbarRow.left, toolbarRow.top, toolbarRow.width, toolbarRow.height);

    picAddress = qobject_cast<QFrame *>(layout::build(area, {row(table, QStringLiteral("picAddress"))}).value(
        QStringLiteral("picAddress")));
    const auto inside = layout::build(picAddress, addressTable());
    lblAddress = qobject_cast<QLabel *>(inside[QStringLiteral("lblAddress")]);
    cboAddress = qobject_cast<QComboBox *>(inside[QStringLiteral("cboAddress")]);
    lblAddress->setBuddy(cboAddress);
    // The box offers its list, but completes nothing: what the user types is opened as typed.
    cboAddress->setCompleter(nullptr);

    brwWebBrowser = createWebEngine(area);
    QWidget *view = brwWebBrowser->widget();
    view->setObjectName(QStringLiteral("brwWebBrowser"));
    const Control &engineRow = row(table, QStringLiteral("brwWebBrowser"));
    layout::place(view, engineRow.left, engineRow.top, engineRow.width, engineRow.height);

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(kTimerIntervalMs);

    QWidget::setTabOrder(cboAddress, view);

    setClientSize(10335, 8745);
    placeClientAt(2145, 1290);
    area->installEventFilter(this);
    // Keys reach the box itself, which has the focus and hands them on to its edit field.
    cboAddress->installEventFilter(this);
    wire();
    wireKeys();
}

void frmBrowser::buildToolbar()
{
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    tbToolBar->setIconSize(QSize(kImageSizePx, kImageSizePx));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolbarButton &b : buttonTable()) {
        // A missing icon theme, or one without this icon, falls back to our own artwork, so
        // that no button is ever blank.
        QAction *action = tbToolBar->addAction(QIcon::fromTheme(b.themeIcon, QIcon(b.ownIcon)), QString());
        action->setObjectName(b.Key);
        action->setData(b.Key);
        action->setToolTip(b.toolTip);
        if (QWidget *button = tbToolBar->widgetForAction(action))
            button->setFixedSize(kButtonWidthPx, kButtonHeightPx);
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

void frmBrowser::wire()
{
    connect(tbToolBar, &QToolBar::actionTriggered, this,
            [this](QAction *Button) { dispatch([&] { tbToolBar_ButtonClick(Button); }); });
    // Picking an entry of the list, by mouse or by the arrow keys.
    connect(cboAddress, &QComboBox::activated, this, [this] { dispatch([&] { cboAddress_Click(); }); });
    connect(timTimer, &QTimer::timeout, this, [this] { dispatch([&] { timTimer_Timer(); }); });
    connect(brwWebBrowser, &WebEngine::DownloadComplete, this,
            [this] { dispatch([&] { brwWebBrowser_DownloadComplete(); }); });
}

// The browser keys press the toolbar buttons that do the same.
void frmBrowser::wireKeys()
{
    auto press = [this](const char *key) {
        return [this, key] { tbToolBar_ButtonClick(Buttons(QString::fromLatin1(key))); };
    };
    browserkeys::Handlers keys;
    keys.reload = press("Refresh");
    keys.back = press("Back");
    keys.forward = press("Forward");
    keys.home = press("Home");
    keys.focusAddress = [this] { FocusAddress_Key(); };
    keys.stop = press("Stop");
    // The zoom level shows for a moment in the caption, where the page title is.
    zoom = new PageZoom(
        brwWebBrowser, [this] { return windowTitle(); }, [this](const QString &text) { setWindowTitle(text); }, this);
    zoom->watchWheel(brwWebBrowser->widget());
    keys.zoomIn = [this] { zoom->zoomIn(); };
    keys.zoomOut = [this] { zoom->zoomOut(); };
    keys.zoomReset = [this] { zoom->reset(); };
    keys.find = [this] { Find_Key(); };
    keys.findNext = [this] { FindAgain_Key(false); };
    keys.findPrevious = [this] { FindAgain_Key(true); };
    browserkeys::install(this, keys);

    // Names for screen readers: the toolbar buttons show only their images. Tab reaches them too,
    // so that each command is there without a mouse.
    for (QAction *action : tbToolBar->actions()) {
        if (QWidget *button = tbToolBar->widgetForAction(action)) {
            button->setAccessibleName(action->toolTip());
            button->setFocusPolicy(Qt::TabFocus);
        }
    }
    // The box itself is read by its text and labelled by "&Adresse:"; its edit field is named.
    cboAddress->setAccessibleName(QStringLiteral("Adresse"));
    if (QLineEdit *edit = cboAddress->lineEdit())
        edit->setAccessibleName(QStringLiteral("Adresse"));
    brwWebBrowser->widget()->setAccessibleName(QStringLiteral("Seite"));
}

// Failure handling: none.
void frmBrowser::FocusAddress_Key()
{
    cboAddress->setFocus(Qt::ShortcutFocusReason);
    if (QLineEdit *edit = cboAddress->lineEdit())
        edit->selectAll();
}

// Failure handling: none.
void frmBrowser::Find_Key()
{
    if (!findWindow)
        findWindow = new frmFind(brwWebBrowser, this);
    findWindow->openFind();
}

// Failure handling: none. Without a text to look for, the window opens to ask for one.
void frmBrowser::FindAgain_Key(bool backward)
{
    if (!findWindow)
        return Find_Key();
    findWindow->findAgain(backward);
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

// Failure handling: none.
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

// Failure handling: none.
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
    if (key == QLatin1String("Back")) {
        resumeEachStep({[&] { brwWebBrowser->GoBack(); }});
    } else if (key == QLatin1String("Forward")) {
        resumeEachStep({[&] { brwWebBrowser->GoForward(); }});
    } else if (key == QLatin1String("Refresh")) {
        resumeEachStep({[&] { brwWebBrowser->Refresh(); }});
    } else if (key == QLatin1String("Home")) {
        resumeEachStep({[&] { brwWebBrowser->GoHome(); }});
    } else if (key == QLatin1String("Search")) {
        resumeEachStep({[&] { brwWebBrowser->GoSearch(); }});
    } else if (key == QLatin1String("Stop")) {
        resumeEachStep({
            [&] { timTimer->stop(); },
            [&] { brwWebBrowser->Stop(); },
            [&] { setWindowTitle(brwWebBrowser->LocationName()); },
        });
    }
}

} // namespace zarvo
