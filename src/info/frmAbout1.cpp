#include "frmAbout1.h"

#include "core/ansi.h"
#include "core/appinfo.h"
#include "core/failure.h"
#include "core/generalformat.h"
#include "core/launcher.h"
#include "core/registry.h"
#include "forms/twips.h"
#include "forms/ui.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>

namespace zarvo {

using layout::Kind;
using Row = layout::Row<frmAbout1>;

namespace {

const QString kUnavailable = QStringLiteral("System-Informationen sind augenblicklich nicht verfügbar.");
const QString kMsInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSharedToolsKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// A line of the form, in its colour; its row gives the place from one end point to the other
// (one pixel longer than their distance) and its width.
class LineShape final : public QWidget
{
public:
    LineShape(QWidget *parent, QColor color)
        : QWidget(parent)
        , m_color(color)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

layout::Made whiteLine(forms::Runtime &, QWidget *parent)
{
    auto *line = new LineShape(parent, QColor(255, 255, 255));
    return {line, line};
}

layout::Made greyLine(forms::Runtime &, QWidget *parent)
{
    auto *line = new LineShape(parent, QColor(128, 128, 128));
    return {line, line};
}

template<int i>
void lineElement(frmAbout1 &w, QObject *line)
{
    w.Line1[i] = static_cast<QWidget *>(line);
}

void wordWrap(QLabel *label)
{
    label->setWordWrap(true);
}

constexpr auto clicked = &QAbstractButton::clicked;

} // namespace

const std::vector<Row> &frmAbout1::controlTable()
{
    static const std::vector<Row> table = {
        // The picture box sizes itself to its 32 x 32 icon and keeps its sunken border.
        Row({QStringLiteral("picIcon"), Kind::Picture, {}, 240, 240, 540, 540, {}, {}, QStringLiteral(":/images/zarvo.png")},
            &frmAbout1::picIcon)
            .with([](frmAbout1 &w) {
                w.picIcon->setScaledContents(false);
                w.picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                w.picIcon->setLineWidth(2);
                w.picIcon->setAlignment(Qt::AlignCenter);
                // Through QIcon, so that a scaled screen gets the sharper drawing where there is one.
                w.picIcon->setPixmap(QIcon(QStringLiteral(":/images/zarvo.png")).pixmap(QSize(32, 32)));
            }),
        Row({QStringLiteral("lblTitle"), Kind::Label, {}, 1680, 840, 3885, 480, {}, {}, {}}, &frmAbout1::lblTitle)
            .with([](frmAbout1 &w) {
                wordWrap(w.lblTitle);
                QPalette black = w.lblTitle->palette();
                black.setColor(QPalette::WindowText, Qt::black);
                w.lblTitle->setPalette(black);
            }),
        Row({QStringLiteral("lblVersion"), Kind::Label, {}, 1680, 1560, 3885, 225, {}, {}, {}}, &frmAbout1::lblVersion)
            .with([](frmAbout1 &w) { wordWrap(w.lblVersion); }),
        Row({QStringLiteral("Label3"), Kind::Label, QStringLiteral("kompakter Internetbrowser"), 1680, 2040, 3855, 855, {},
             {}, {}},
            &frmAbout1::Label3)
            .with([](frmAbout1 &w) { wordWrap(w.Label3); }),
        Row({QStringLiteral("Label1"), Kind::Label, QStringLiteral("© 2026 Zarvo Software"), 5880, 1440, 1215, 615, {}, {},
             {}},
            &frmAbout1::Label1)
            .with([](frmAbout1 &w) { wordWrap(w.Label1); }),
        Row({QStringLiteral("Label2"), Kind::Label, QStringLiteral("Idee und Programmierung: Jonas Zarvowski"), 1560, 4080,
             4095, 255, {}, {}, {}},
            &frmAbout1::Label2)
            .with([](frmAbout1 &w) { wordWrap(w.Label2); }),
        Row({QStringLiteral("Image2"), Kind::Picture, {}, 5760, 240, 1335, 975, {}, {},
             QStringLiteral(":/images/picture-right.jpg")},
            &frmAbout1::Image2),
        Row({QStringLiteral("Image1"), Kind::Picture, {}, 0, 1080, 1455, 1095, {}, {},
             QStringLiteral(":/images/picture-left.jpg")},
            &frmAbout1::Image1),
        // Enter presses the focused button; elsewhere it presses cmdOK (keyPressEvent), Esc too.
        Row({QStringLiteral("cmdOK"), Kind::Button, QStringLiteral("&OK"), 5760, 3360, 1260, 345, {}, {}, {}},
            &frmAbout1::cmdOK)
            .on(clicked, &frmAbout1::cmdOK_Click)
            .with([](frmAbout1 &w) {
                w.cmdOK->setDefault(true);
                w.cmdOK->setAutoDefault(true);
                w.cmdOK->setFocus();
            }),
        Row({QStringLiteral("cmdSysInfo"), Kind::Button, QStringLiteral("&System-Info..."), 5760, 3840, 1245, 345, {}, {},
             {}},
            &frmAbout1::cmdSysInfo)
            .on(clicked, &frmAbout1::cmdSysInfo_Click)
            .with([](frmAbout1 &w) { w.cmdSysInfo->setAutoDefault(true); }),
        // The separator: the grey line lies on the upper row of the white one, an etched line.
        Row({QStringLiteral("Line1_0"), Kind::Custom, {}, 720, 3120, 5565, 30, {}, {}, {}, whiteLine}, lineElement<0>),
        Row({QStringLiteral("Line1_1"), Kind::Custom, {}, 720, 3120, 5580, 15, {}, {}, {}, greyLine}, lineElement<1>),
    };
    return table;
}

frmAbout1::frmAbout1(forms::Runtime &runtime, registry::Registry &registry, Launcher &launcher)
    : Form(runtime)
    , m_registry(registry)
    , m_launcher(launcher)
{
    setObjectName(QStringLiteral("frmAbout1"));
    // A fixed dialog frame with a close box only. As a dialog owned by its main window it
    // gets no button of its own in the taskbar.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(layout::dialogFont());
    layout::make(*this, client(), controlTable());
    setFixedClientSize(7380, 4365);
    placeClientAt(2340, 1935);
}

void frmAbout1::Form_Load()
{
    setWindowTitle(appinfo::title() + QStringLiteral("-Info"));
    lblVersion->setText(appinfo::versionText());
    lblTitle->setText(appinfo::title());
}

void frmAbout1::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOK->click();
        event->accept();
        return;
    default:
        Form::keyPressEvent(event);
    }
}

void frmAbout1::cmdOK_Click()
{
    Unload();
}

void frmAbout1::cmdSysInfo_Click()
{
    StartSysInfo();
}

// Failure handling: jump to the end, which says that no tool can be started.
void frmAbout1::StartSysInfo()
{
    bool started = false;
    runToEnd([&] {
        const qint32 root = static_cast<qint32>(registry::HKEY_LOCAL_MACHINE);
        QString SysInfoPath;
        if (GetKeyValue(root, kMsInfoKey, QStringLiteral("PATH"), SysInfoPath)) {
            // The recorded command as it stands.
            launch::startCommand(m_launcher, SysInfoPath);
            started = true;
            return;
        }
        if (!GetKeyValue(root, kSharedToolsKey, QStringLiteral("MSINFO"), SysInfoPath))
            return;
        const QString program = SysInfoPath + QDir::separator() + QStringLiteral("MSINFO32.EXE");
        if (!QFileInfo(program).isFile())
            return;
        // A path of our own making: the whole of it names the program, blanks included.
        launch::startProgram(m_launcher, program);
        started = true;
    });
    if (!started)
        runtime().ui.boxes().messageBox(kUnavailable, appinfo::title(), MsgIcon::None);
}

// The failure for a value of zero bytes goes to the caller.
bool frmAbout1::GetKeyValue(const qint32 &KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal)
{
    using namespace registry;
    HKEY hKey = 0;
    bool opened = false;
    // Every way out, the raised failure included, leaves the key closed.
    const auto closeKey = qScopeGuard([&] {
        if (opened)
            m_registry.RegCloseKey(hKey);
    });
    auto failureExit = [&] {
        KeyVal.clear();
        return false;
    };

    // Read rights only: the lookup changes nothing, and a user who may not change the key
    // must still find the tool.
    if (m_registry.RegOpenKeyExA(KeyRoot, ansi::encode(KeyName).constData(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return failureExit();
    opened = true;

    constexpr DWORD kBufferSize = 1024;
    QByteArray buffer(kBufferSize, '\0');
    DWORD KeyValSize = kBufferSize;
    DWORD KeyValType = REG_NONE;
    if (m_registry.RegQueryValueExA(hKey, ansi::encode(SubKeyRef).constData(), nullptr, &KeyValType,
                                    reinterpret_cast<unsigned char *>(buffer.data()), &KeyValSize)
        != ERROR_SUCCESS)
        return failureExit();

    // The buffer as text, one character per byte. The last byte of the data is dropped when
    // it is the terminating zero.
    const QString tmpVal = ansi::decode(buffer);
    if (KeyValSize == 0)
        fail(ErrInvalidCall); // there is no last byte to look at
    const qsizetype length = tmpVal.at(KeyValSize - 1).unicode() == 0 ? KeyValSize - 1 : KeyValSize;

    switch (KeyValType) {
    case REG_SZ:
        KeyVal = tmpVal.left(length);
        break;
    case REG_DWORD: {
        // The bytes from the last to the first, each as two hexadecimal digits.
        for (qsizetype i = length - 1; i >= 0; --i)
            KeyVal += QStringLiteral("%1").arg(uchar(buffer.at(i)), 2, 16, QLatin1Char('0')).toUpper();
        KeyVal = format::general(QStringLiteral("&h") + KeyVal);
        break;
    }
    default:
        break; // KeyVal stays as it came in; the lookup still counts as done
    }
    return true;
}

} // namespace zarvo
