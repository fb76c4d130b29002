#include "Form1.h"

#include "chrome/windows.h"
#include "core/failure.h"
#include "forms/ui.h"
#include "engine/webengine.h"
#include "files/startaddressfile.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace zarvo {

using layout::FontSpec;
using layout::Kind;
using Row = layout::Row<Form1>;

namespace {
constexpr auto clicked = &QAbstractButton::clicked;
} // namespace

const std::vector<Row> &Form1::controlTable()
{
    // In the order of the tab key.
    static const std::vector<Row> table = {
        Row({QStringLiteral("Label1"), Kind::Label, QStringLiteral("Startseite eingeben :"), 360, 120, 7575, 255, {}, {}, {}},
            &Form1::Label1),
        Row({QStringLiteral("Text1"), Kind::TextBox, {}, 360, 360, 8175, 375, {}, {}, {}}, &Form1::Text1)
            .with([](Form1 &w) { w.Text1->setFocus(); }),
        Row({QStringLiteral("Command1"), Kind::Button, QStringLiteral("OK"), 8880, 360, 1095, 375,
             {QStringLiteral("Comic Sans MS"), 12, false}, {}, {}},
            &Form1::Command1)
            .on(clicked, &Form1::Command1_Click),
        Row({QStringLiteral("Command2"), Kind::Button, QStringLiteral("Abbrechen"), 8880, 960, 1095, 375,
             {QStringLiteral("Comic Sans MS"), 8.25, false}, {}, {}},
            &Form1::Command2)
            .on(clicked, &Form1::Command2_Click),
        Row({QStringLiteral("Command3"), Kind::Button, QStringLiteral("aktuelle Seite übernehmen"), 360, 960, 4575, 375,
             {}, {}, {}},
            &Form1::Command3)
            .on(clicked, &Form1::Command3_Click),
    };
    return table;
}

Form1::Form1(forms::Runtime &runtime, const core::FileLayer &disk)
    : Form(runtime)
    , m_startAddressFile(disk)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Startadresse ändern"));
    // A tool window keeps the dialog out of the taskbar; fixed border, close box only.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(layout::dialogFont());
    layout::make(*this, client(), controlTable());
    setFixedClientSize(10200, 1560);
}

// Failure handling: jump to the end, which shows the number.
void Form1::Command1_Click()
{
    QPointer<Form1> self(this);
    const int failure = runToEnd([&] {
        if (Text1->text().isEmpty()) {
            runtime().ui.boxes().messageBox(QStringLiteral("Bitte eine Adresse eingeben oder auf Abbrechen klicken"),
                            QStringLiteral("Achtung"), MsgIcon::Warning);
            return;
        }
        const QString address = Text1->text();
        if (!m_startAddressFile.SaveStartAddress(address)) {
            runtime().ui.boxes().messageBox(QStringLiteral("Speichern fehlgeschlagen!"), QStringLiteral("Fehler"), MsgIcon::Error);
            return;
        }
        runtime().ui.boxes().messageBox(QStringLiteral("Einstellungen gespeichert. Änderung möglicherweise erst nach einem "
                                       "Browser-Neustart aktiv"),
                        QStringLiteral("Adresse geändert."), MsgIcon::Information);
        // The box waits for the user; the dialog may have been closed meanwhile.
        StartupWindow *main = windows::startupWindow();
        if (!main)
            fail(ErrObjectNotSet);
        main->setStartAddress(address);
        main->engine()->Navigate(address);
        if (self)
            self->Unload();
    });
    if (failure != 0)
        runtime().ui.boxes().messageBox(QStringLiteral("Fehler ist aufgetreten: Fehlernummer: ") + QString::number(failure),
                        QStringLiteral("Fehler!"), MsgIcon::Error);
}

void Form1::Command2_Click()
{
    Unload();
}

// The address is the one taken when the dialog was last opened.
void Form1::Command3_Click()
{
    Text1->setText(Tag);
}

} // namespace zarvo
