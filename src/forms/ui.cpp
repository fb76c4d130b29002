#include "ui.h"

#include "core/appinfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace zarvo {
namespace {

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

const QString kStopDialogs = QStringLiteral("Keine weiteren Dialoge von dieser Seite anzeigen");

bool &ended()
{
    static bool flag = false;
    return flag;
}

int plainBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
             bool *stopFurther = nullptr)
{
    QMessageBox box(icon, title.isEmpty() ? appinfo::title() : title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    if (stopFurther)
        box.setCheckBox(new QCheckBox(kStopDialogs, &box));
    const int answer = box.exec();
    // A box closed because the session ends asks the page for nothing more either.
    if (stopFurther)
        *stopFurther = box.checkBox()->isChecked() || ended();
    return answer;
}

class QtUi final : public Ui
{
public:
    void messageBox(const QString &text, const QString &title, MsgIcon icon) override
    {
        if (ended())
            return;
        plainBox(nullptr, toQt(icon), title, text, QMessageBox::Ok, QMessageBox::Ok);
    }

    void beep() override { QApplication::beep(); }

    QString openFileName(QWidget *parent, const QString &fileName) override
    {
        if (ended())
            return fileName;
        // The window keeps its dialog, and with it the folder and the name last chosen.
        static const QString kName = QStringLiteral("dlgCommonDialog");
        QFileDialog *dialog = parent ? parent->findChild<QFileDialog *>(kName, Qt::FindDirectChildrenOnly) : nullptr;
        std::unique_ptr<QFileDialog> ownDialog;
        if (!dialog) {
            dialog = new QFileDialog(parent);
            dialog->setObjectName(kName);
            if (!parent)
                ownDialog.reset(dialog);
            // Any name: one that names no file goes on like any other.
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
        }
        if (!fileName.isEmpty())
            dialog->selectFile(fileName);
        // The window, and its dialog with it, may be closed while the dialog waits.
        const QPointer<QFileDialog> open(dialog);
        if (dialog->exec() != QDialog::Accepted || !open || open->selectedFiles().isEmpty())
            return fileName;
        return open->selectedFiles().constFirst();
    }

    QString saveFileName(QWidget *parent, const QString &suggestedPath) override
    {
        if (ended())
            return {};
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Datei speichern unter"), suggestedPath);
    }

    bool printDialog(QWidget *parent, QPrinter *printer) override
    {
        if (ended())
            return false;
        QPrintDialog dialog(printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    void alert(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) override
    {
        if (ended()) {
            if (stopFurther)
                *stopFurther = true;
            return;
        }
        plainBox(parent, QMessageBox::Information, QStringLiteral("Meldung von ") + origin, text,
                 QMessageBox::Ok, QMessageBox::Ok, stopFurther);
    }

    bool confirm(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) override
    {
        if (ended()) {
            if (stopFurther)
                *stopFurther = true;
            return false;
        }
        return plainBox(parent, QMessageBox::Question, QStringLiteral("Frage von ") + origin, text,
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, stopFurther)
            == QMessageBox::Ok;
    }

    std::optional<QString> prompt(QWidget *parent, const QString &origin, const QString &text,
                                  const QString &defaultValue, bool *stopFurther) override
    {
        if (ended()) {
            if (stopFurther)
                *stopFurther = true;
            return std::nullopt;
        }
        QDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("Eingabe für ") + origin);
        auto *column = new QVBoxLayout(&dialog);
        auto *label = new QLabel(&dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setText(text);
        auto *edit = new QLineEdit(defaultValue, &dialog);
        auto *stop = new QCheckBox(kStopDialogs, &dialog);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(edit), static_cast<QWidget *>(stop),
                           static_cast<QWidget *>(buttons)})
            column->addWidget(w);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        if (stopFurther)
            *stopFurther = stop->isChecked() || ended();
        if (!accepted)
            return std::nullopt;
        return edit->text();
    }

    std::optional<LoginAnswer> login(QWidget *parent, const QString &host, const QString &realm,
                                     bool proxy) override
    {
        if (ended())
            return std::nullopt;
        QDialog dialog(parent);
        dialog.setWindowTitle(proxy ? QStringLiteral("Anmeldung am Proxy") : QStringLiteral("Anmeldung"));
        auto *form = new QFormLayout(&dialog);
        auto *info = new QLabel(&dialog);
        info->setTextFormat(Qt::PlainText);
        info->setWordWrap(true);
        info->setText(QStringLiteral("%1 verlangt einen Benutzernamen und ein Kennwort.\nBereich: %2")
                          .arg(host, realm));
        form->addRow(info);
        auto *user = new QLineEdit(&dialog);
        auto *password = new QLineEdit(&dialog);
        password->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Benutzername:"), user);
        form->addRow(QStringLiteral("Kennwort:"), password);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return LoginAnswer{user->text(), password->text()};
    }

    bool acceptCertificate(QWidget *parent, const QString &host, const QString &description) override
    {
        if (ended())
            return false;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Sicherheitswarnung"),
                        QStringLiteral("Das Zertifikat von %1 ist nicht vertrauenswürdig:\n%2\n\n"
                                       "Die Verbindung ist nicht sicher. Trotzdem fortfahren?")
                            .arg(host, description),
                        QMessageBox::NoButton, parent);
        box.setTextFormat(Qt::PlainText);
        auto *proceed = box.addButton(QStringLiteral("Trotzdem fortfahren"), QMessageBox::AcceptRole);
        auto *cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == proceed;
    }

    void scriptError(QWidget *parent, const QString &source, int line, const QString &message) override
    {
        if (ended())
            return;
        plainBox(parent, QMessageBox::Warning, QStringLiteral("Skriptfehler"),
                 QStringLiteral("Auf dieser Seite ist ein Skriptfehler aufgetreten.\n\nZeile: %1\nFehler: %2\nQuelle: %3")
                     .arg(line)
                     .arg(message, source),
                 QMessageBox::Ok, QMessageBox::Ok);
    }

    void pumpEvents(int maxWaitMs) override
    {
        QCoreApplication::sendPostedEvents();
        if (maxWaitMs > 0) {
            // Wake up at the latest after maxWaitMs even when nothing happens.
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(maxWaitMs);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    double clockSeconds() override
    {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.nsecsElapsed() / 1e9;
    }
};

template<class Facility>
Facility *&installed()
{
    static Facility *facility = nullptr;
    return facility;
}

template<class Facility>
Facility &facility()
{
    Facility *f = installed<Facility>();
    return f ? *f : static_cast<Facility &>(qtUi());
}

} // namespace

Ui &qtUi()
{
    static QtUi instance;
    return instance;
}

Boxes &boxes() { return facility<Boxes>(); }
FileDialogs &fileDialogs() { return facility<FileDialogs>(); }
PageDialogs &pageDialogs() { return facility<PageDialogs>(); }
EventPump &eventPump() { return facility<EventPump>(); }
Clock &monotonicClock() { return facility<Clock>(); }

void setBoxes(Boxes *replacement) { installed<Boxes>() = replacement; }
void setFileDialogs(FileDialogs *replacement) { installed<FileDialogs>() = replacement; }
void setPageDialogs(PageDialogs *replacement) { installed<PageDialogs>() = replacement; }
void setEventPump(EventPump *replacement) { installed<EventPump>() = replacement; }
void setClock(Clock *replacement) { installed<Clock>() = replacement; }

void setUi(Ui *replacement)
{
    setBoxes(replacement);
    setFileDialogs(replacement);
    setPageDialogs(replacement);
    setEventPump(replacement);
    setClock(replacement);
}

void endDialogs(bool end)
{
    ended() = end;
    if (!end)
        return;
    // Each closes its own nested event loop; the handler that opened it goes on once control
    // comes back to it, with the answer "cancelled".
    while (QWidget *popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
}

bool dialogsEnded()
{
    return ended();
}

} // namespace zarvo
