#include "frmSplash.h"

#include "platform/appinfo.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace zarvo {

using layout::Control;
using layout::FontSpec;
using layout::Kind;

const std::vector<Control> &frmSplash::controlTable()
{
    // Inside fraMainFrame. Labels "sized to their text" keep their box as the least size.
    static const FontSpec arial825{QStringLiteral("Arial"), 8.25, false};
    static const std::vector<Control> table = {
        {QStringLiteral("lblProductName"), Kind::Label, {}, 360, 360, 2430, 1245, {QStringLiteral("Arial"), 32.25, true}, {}, {}},
        {QStringLiteral("Image1"), Kind::Picture, {}, 240, 1800, 2295, 1695, {}, {}, QStringLiteral(":/images/picture-left.jpg")},
        {QStringLiteral("lblPlatform"), Kind::Label, QStringLiteral("ab Windows 95"), 5565, 2400, 1440, 240, {QStringLiteral("Arial"), 9.75, true}, {}, {}},
        {QStringLiteral("lblVersion"), Kind::Label, {}, 6120, 2760, 885, 285, {QStringLiteral("Arial"), 12, true}, {}, {}},
        {QStringLiteral("lblCopyright"), Kind::Label, QStringLiteral("Copyright"), 4680, 3120, 2415, 255, arial825, {}, {}},
        {QStringLiteral("lblCopyrightText"), Kind::Label, QStringLiteral("© 2026 Zarvo-Team"), 5640, 3120, 1695, 255, {}, {}, {}},
        {QStringLiteral("lblCompany"), Kind::Label, QStringLiteral("Firma:"), 4710, 3480, 2415, 255, arial825, {}, {}},
        {QStringLiteral("lblCompanyText"), Kind::Label, QStringLiteral("Zarvo Software"), 5760, 3480, 1575, 735, {}, {}, {}},
        {QStringLiteral("lblWarning"), Kind::Label, {}, 300, 3720, 6855, 195, arial825, {}, {}},
    };
    return table;
}

frmSplash::frmSplash()
{
    setObjectName(QStringLiteral("frmSplash"));
    // Not kept on top: the boxes that the start-up shows while it is up must come over it.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFont(layout::dialogFont());
    setAttribute(Qt::WA_ShowWithoutActivating);

    fraMainFrame = new QFrame(client());
    fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    fraMainFrame->setFrameShape(QFrame::Box);
    layout::place(fraMainFrame, 45, -15, 7860, 4590);
    const auto w = layout::build(fraMainFrame, controlTable());
    lblProductName = qobject_cast<QLabel *>(w[QStringLiteral("lblProductName")]);
    Image1 = qobject_cast<QLabel *>(w[QStringLiteral("Image1")]);
    lblPlatform = qobject_cast<QLabel *>(w[QStringLiteral("lblPlatform")]);
    lblVersion = qobject_cast<QLabel *>(w[QStringLiteral("lblVersion")]);
    lblCopyright = qobject_cast<QLabel *>(w[QStringLiteral("lblCopyright")]);
    lblCopyrightText = qobject_cast<QLabel *>(w[QStringLiteral("lblCopyrightText")]);
    lblCompany = qobject_cast<QLabel *>(w[QStringLiteral("lblCompany")]);
    lblCompanyText = qobject_cast<QLabel *>(w[QStringLiteral("lblCompanyText")]);
    lblWarning = qobject_cast<QLabel *>(w[QStringLiteral("lblWarning")]);
    lblPlatform->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);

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
