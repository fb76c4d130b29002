#include "frmSplash.h"

#include "core/appinfo.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace zarvo {

using layout::FontSpec;
using layout::Kind;
using Row = layout::Row<frmSplash>;

namespace {
void alignRight(QLabel *label)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
}
} // namespace

const std::vector<Row> &frmSplash::frameTable()
{
    static const std::vector<Row> table = {
        Row({QStringLiteral("fraMainFrame"), Kind::Frame, {}, 45, -15, 7860, 4590, {}, {}, {}}, &frmSplash::fraMainFrame)
            .with([](frmSplash &w) { w.fraMainFrame->setFrameShape(QFrame::Box); }),
    };
    return table;
}

const std::vector<Row> &frmSplash::controlTable()
{
    // Inside fraMainFrame. Labels "sized to their text" keep their box as the least size.
    static const FontSpec arial825{QStringLiteral("Arial"), 8.25, false};
    static const std::vector<Row> table = {
        Row({QStringLiteral("lblProductName"), Kind::Label, {}, 360, 360, 2430, 1245, {QStringLiteral("Arial"), 32.25, true},
             {}, {}},
            &frmSplash::lblProductName),
        Row({QStringLiteral("Image1"), Kind::Picture, {}, 240, 1800, 2295, 1695, {}, {},
             QStringLiteral(":/images/picture-left.jpg")},
            &frmSplash::Image1),
        Row({QStringLiteral("lblPlatform"), Kind::Label, QStringLiteral("ab Windows 95"), 5565, 2400, 1440, 240,
             {QStringLiteral("Arial"), 9.75, true}, {}, {}},
            &frmSplash::lblPlatform)
            .with([](frmSplash &w) { alignRight(w.lblPlatform); }),
        Row({QStringLiteral("lblVersion"), Kind::Label, {}, 6120, 2760, 885, 285, {QStringLiteral("Arial"), 12, true}, {},
             {}},
            &frmSplash::lblVersion)
            .with([](frmSplash &w) { alignRight(w.lblVersion); }),
        Row({QStringLiteral("lblCopyright"), Kind::Label, QStringLiteral("Copyright"), 4680, 3120, 2415, 255, arial825, {},
             {}},
            &frmSplash::lblCopyright),
        Row({QStringLiteral("lblCopyrightText"), Kind::Label, QStringLiteral("© 2026 Zarvo-Team"), 5640, 3120, 1695, 255, {},
             {}, {}},
            &frmSplash::lblCopyrightText),
        Row({QStringLiteral("lblCompany"), Kind::Label, QStringLiteral("Firma:"), 4710, 3480, 2415, 255, arial825, {}, {}},
            &frmSplash::lblCompany),
        Row({QStringLiteral("lblCompanyText"), Kind::Label, QStringLiteral("Zarvo Software"), 5760, 3480, 1575, 735, {}, {},
             {}},
            &frmSplash::lblCompanyText),
        Row({QStringLiteral("lblWarning"), Kind::Label, {}, 300, 3720, 6855, 195, arial825, {}, {}}, &frmSplash::lblWarning),
    };
    return table;
}

frmSplash::frmSplash(forms::Runtime &runtime)
    : Form(runtime)
{
    setObjectName(QStringLiteral("frmSplash"));
    // Not kept on top: the boxes that the start-up shows while it is up must come over it.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFont(layout::dialogFont());
    setAttribute(Qt::WA_ShowWithoutActivating);
    layout::make(*this, client(), frameTable());
    layout::make(*this, fraMainFrame, controlTable());
    setFixedClientSize(7950, 4710);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
}

void frmSplash::Form_Load()
{
    lblVersion->setText(appinfo::versionText());
    lblProductName->setText(appinfo::title());
    // Labels sized to their text take the size of their text: the title grows to the right,
    // the right-aligned labels keep their right edge.
    lblProductName->resize(lblProductName->sizeHint());
    for (QLabel *label : {lblVersion, lblPlatform}) {
        const int need = label->sizeHint().width();
        if (need > label->width())
            label->setGeometry(label->geometry().right() - need + 1, label->y(), need, label->height());
    }
}

void frmSplash::closeEvent(QCloseEvent *event)
{
    // The splash screen offers no way to close it; only the start-up module unloads it.
    if (isLoaded() && !isUnloading())
        event->ignore();
    else
        event->accept();
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

} // namespace zarvo
