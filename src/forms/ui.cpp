#include "ui.h"

#include "core/appinfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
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

int plainBox(const bool &ended, QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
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
        *stopFurther = box.checkBox()->isChecked() || ended;
    return answer;
}

// Once the session ended, a dialog does not open: it answers at once as if cancelled, and a
// page asks for nothing more.
template<class Result, class Show>
Result unlessEnded(bool ended, Result cancelled, Show show, bool *stopFurther = nullptr)
{
    if (!ended)
        return show();
    if (stopFurther)
        *stopFurther = true;
    return cancelled;
}

QString showOpen(QWidget *parent, const QString &fileName)
{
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

std::optional<QString> showPrompt(const bool &ended, QWidget *parent, const QString &origin, const QString &text,
                                  const QString &defaultValue, bool *stopFurther)
{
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
    for (QWidget *w : std::initializer_list<QWidget *>{label, edit, stop, buttons})
        column->addWidget(w);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (stopFurther)
        *stopFurther = stop->isChecked() || ended;
    if (!accepted)
        return std::nullopt;
    return edit->text();
}

std::optional<LoginAnswer> showLogin(const bool &ended, QWidget *parent, const QString &host, const QString &realm, bool proxy,
                                     bool *stopFurther)
{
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
    QCheckBox *stop = nullptr;
    if (stopFurther) {
        stop = new QCheckBox(kStopDialogs, &dialog);
        form->addRow(stop);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (stopFurther)
        *stopFurther = stop->isChecked() || ended;
    if (!accepted)
        return std::nullopt;
    return LoginAnswer{user->text(), password->text()};
}

// A box with two buttons of its own; true for the first. The second is the default and the
// answer of Esc, so that a hasty key never says yes.
bool twoButtonBox(const bool &ended, QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                  const QString &yesText, const QString &noText, bool *stopFurther = nullptr)
{
    QMessageBox box(icon, title.isEmpty() ? appinfo::title() : title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    auto *yes = box.addButton(yesText, QMessageBox::YesRole);
    auto *no = box.addButton(noText, QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    if (stopFurther)
        box.setCheckBox(new QCheckBox(kStopDialogs, &box));
    box.exec();
    if (stopFurther)
        *stopFurther = box.checkBox()->isChecked() || ended;
    return box.clickedButton() == yes;
}

bool showCertificate(const bool &ended, QWidget *parent, const QString &host, const QString &description)
{
    return twoButtonBox(ended, parent, QMessageBox::Warning, QStringLiteral("Sicherheitswarnung"),
                        QStringLiteral("Das Zertifikat von %1 ist nicht vertrauenswürdig:\n%2\n\n"
                                       "Die Verbindung ist nicht sicher. Trotzdem fortfahren?")
                            .arg(host, description),
                        QStringLiteral("Trotzdem fortfahren"), QStringLiteral("Abbrechen"));
}

std::optional<int> showClientCertificates(QWidget *parent, const QString &host, const QStringList &subjects)
{
    // The window, and the dialog with it, may close while the dialog waits.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Zertifikat auswählen"));
    auto *column = new QVBoxLayout(dialog);
    auto *label = new QLabel(dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(QStringLiteral("%1 verlangt ein Zertifikat zur Anmeldung. Bitte wählen Sie eines:").arg(host));
    auto *list = new QListWidget(dialog);
    list->addItems(subjects);
    list->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(dialog);
    auto *choose = buttons->addButton(QStringLiteral("Auswählen"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Kein Zertifikat"), QDialogButtonBox::RejectRole);
    choose->setEnabled(!subjects.isEmpty());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
    for (QWidget *w : std::initializer_list<QWidget *>{label, list, buttons})
        column->addWidget(w);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    std::optional<int> answer;
    if (dialog && accepted && list->currentRow() >= 0)
        answer = list->currentRow();
    delete dialog.data();
    return answer;
}

// The Qt facilities ask their owner's state whether the session has ended, at the time of
// each call and again once a box has closed.
class QtBoxes final : public Boxes
{
public:
    explicit QtBoxes(const bool &ended)
        : m_ended(ended)
    {
    }

    void messageBox(const QString &text, const QString &title, MsgIcon icon) override
    {
        unlessEnded(m_ended, 0, [&] {
            return plainBox(m_ended, nullptr, toQt(icon), title, text, QMessageBox::Ok, QMessageBox::Ok);
        });
    }

    bool question(const QString &text, const QString &title) override
    {
        return unlessEnded(m_ended, false, [&] {
            return twoButtonBox(m_ended, nullptr, QMessageBox::Question, title, text, QStringLiteral("Ja"),
                                QStringLiteral("Nein"));
        });
    }

    void beep() override { QApplication::beep(); }

private:
    const bool &m_ended;
};

class QtFileDialogs final : public FileDialogs
{
public:
    explicit QtFileDialogs(const bool &ended)
        : m_ended(ended)
    {
    }

    QString openFileName(QWidget *parent, const QString &fileName) override
    {
        return unlessEnded(m_ended, fileName, [&] { return showOpen(parent, fileName); });
    }

    QString saveFileName(QWidget *parent, const QString &suggestedPath) override
    {
        return unlessEnded(m_ended, QString(), [&] {
            return QFileDialog::getSaveFileName(parent, QStringLiteral("Datei speichern unter"), suggestedPath);
        });
    }

    bool printDialog(QWidget *parent, QPrinter *printer) override
    {
        return unlessEnded(m_ended, false, [&] {
            QPrintDialog dialog(printer, parent);
            return dialog.exec() == QDialog::Accepted;
        });
    }

private:
    const bool &m_ended;
};

class QtPageDialogs final : public PageDialogs
{
public:
    explicit QtPageDialogs(const bool &ended)
        : m_ended(ended)
    {
    }

    void alert(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) override
    {
        const auto show = [&] {
            return plainBox(m_ended, parent, QMessageBox::Information, QStringLiteral("Meldung von ") + origin, text,
                            QMessageBox::Ok, QMessageBox::Ok, stopFurther);
        };
        unlessEnded(m_ended, 0, show, stopFurther);
    }

    bool confirm(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) override
    {
        const auto show = [&] {
            return plainBox(m_ended, parent, QMessageBox::Question, QStringLiteral("Frage von ") + origin, text,
                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, stopFurther)
                == QMessageBox::Ok;
        };
        return unlessEnded(m_ended, false, show, stopFurther);
    }

    bool leavePage(QWidget *parent, bool *stopFurther) override
    {
        const auto show = [&] {
            const bool leave = twoButtonBox(
                m_ended, parent, QMessageBox::Question, QString(),
                QStringLiteral("Diese Seite verlassen? Eingegebene Daten gehen möglicherweise verloren."),
                QStringLiteral("Verlassen"), QStringLiteral("Bleiben"), stopFurther);
            return leave || m_ended; // a box closed because the session ends keeps nothing
        };
        return unlessEnded(m_ended, true, show, stopFurther);
    }

    std::optional<QString> prompt(QWidget *parent, const QString &origin, const QString &text,
                                  const QString &defaultValue, bool *stopFurther) override
    {
        const auto show = [&] { return showPrompt(m_ended, parent, origin, text, defaultValue, stopFurther); };
        return unlessEnded(m_ended, std::optional<QString>(), show, stopFurther);
    }

    std::optional<LoginAnswer> login(QWidget *parent, const QString &host, const QString &realm, bool proxy,
                                     bool *stopFurther) override
    {
        const auto show = [&] { return showLogin(m_ended, parent, host, realm, proxy, stopFurther); };
        return unlessEnded(m_ended, std::optional<LoginAnswer>(), show, stopFurther);
    }

    bool acceptCertificate(QWidget *parent, const QString &host, const QString &description) override
    {
        return unlessEnded(m_ended, false, [&] { return showCertificate(m_ended, parent, host, description); });
    }

    std::optional<int> chooseClientCertificate(QWidget *parent, const QString &host,
                                               const QStringList &subjects) override
    {
        return unlessEnded(m_ended, std::optional<int>(),
                           [&] { return showClientCertificates(parent, host, subjects); });
    }

    void scriptError(QWidget *parent, const QString &source, int line, const QString &message) override
    {
        unlessEnded(m_ended, 0, [&] {
            return plainBox(
                m_ended, parent, QMessageBox::Warning, QStringLiteral("Skriptfehler"),
                QStringLiteral("Auf dieser Seite ist ein Skriptfehler aufgetreten.\n\nZeile: %1\nFehler: %2\nQuelle: %3")
                    .arg(line)
                    .arg(message, source),
                QMessageBox::Ok, QMessageBox::Ok);
        });
    }

private:
    const bool &m_ended;
};

class QtEventPump final : public EventPump
{
public:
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
};

class QtClock final : public Clock
{
public:
    QtClock() { m_timer.start(); }
    double clockSeconds() override { return m_timer.nsecsElapsed() / 1e9; }

private:
    QElapsedTimer m_timer;
};

} // namespace

struct UiFacilities::Qt
{
    explicit Qt(const bool &ended)
        : boxes(ended)
        , fileDialogs(ended)
        , pageDialogs(ended)
    {
    }

    QtBoxes boxes;
    QtFileDialogs fileDialogs;
    QtPageDialogs pageDialogs;
    QtEventPump eventPump;
    QtClock clock;
};

// What the accessors hand out: each call goes to the facility installed at its time.
struct UiFacilities::Forwarding final : Ui
{
    explicit Forwarding(UiFacilities &owner)
        : owner(owner)
    {
    }

    template<class Facility>
    Facility &to(Facility &qt)
    {
        return owner.m_installed ? static_cast<Facility &>(*owner.m_installed) : qt;
    }
    Boxes &boxes() { return to<Boxes>(owner.m_qt->boxes); }
    FileDialogs &files() { return to<FileDialogs>(owner.m_qt->fileDialogs); }
    PageDialogs &pages() { return to<PageDialogs>(owner.m_qt->pageDialogs); }

    void messageBox(const QString &text, const QString &title, MsgIcon icon) override
    {
        boxes().messageBox(text, title, icon);
    }
    bool question(const QString &text, const QString &title) override { return boxes().question(text, title); }
    void beep() override { boxes().beep(); }

    QString openFileName(QWidget *parent, const QString &fileName) override
    {
        return files().openFileName(parent, fileName);
    }
    QString saveFileName(QWidget *parent, const QString &suggestedPath) override
    {
        return files().saveFileName(parent, suggestedPath);
    }
    bool printDialog(QWidget *parent, QPrinter *printer) override { return files().printDialog(parent, printer); }

    void alert(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) override
    {
        pages().alert(parent, origin, text, stopFurther);
    }
    bool confirm(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) override
    {
        return pages().confirm(parent, origin, text, stopFurther);
    }
    bool leavePage(QWidget *parent, bool *stopFurther) override { return pages().leavePage(parent, stopFurther); }
    std::optional<QString> prompt(QWidget *parent, const QString &origin, const QString &text,
                                  const QString &defaultValue, bool *stopFurther) override
    {
        return pages().prompt(parent, origin, text, defaultValue, stopFurther);
    }
    std::optional<LoginAnswer> login(QWidget *parent, const QString &host, const QString &realm, bool proxy,
                                     bool *stopFurther) override
    {
        return pages().login(parent, host, realm, proxy, stopFurther);
    }
    bool acceptCertificate(QWidget *parent, const QString &host, const QString &description) override
    {
        return pages().acceptCertificate(parent, host, description);
    }
    std::optional<int> chooseClientCertificate(QWidget *parent, const QString &host,
                                               const QStringList &subjects) override
    {
        return pages().chooseClientCertificate(parent, host, subjects);
    }
    void scriptError(QWidget *parent, const QString &source, int line, const QString &message) override
    {
        pages().scriptError(parent, source, line, message);
    }

    void pumpEvents(int maxWaitMs) override { to<EventPump>(owner.m_qt->eventPump).pumpEvents(maxWaitMs); }
    double clockSeconds() override { return to<Clock>(owner.m_qt->clock).clockSeconds(); }

    UiFacilities &owner;
};

UiFacilities::UiFacilities()
    : m_qt(std::make_unique<Qt>(m_dialogsEnded))
    , m_forwarding(std::make_unique<Forwarding>(*this))
{
}

UiFacilities::~UiFacilities() = default;

QtFacilities UiFacilities::qtFacilities()
{
    return {m_qt->boxes, m_qt->fileDialogs, m_qt->pageDialogs, m_qt->eventPump, m_qt->clock};
}

Boxes &UiFacilities::boxes() { return *m_forwarding; }
FileDialogs &UiFacilities::fileDialogs() { return *m_forwarding; }
PageDialogs &UiFacilities::pageDialogs() { return *m_forwarding; }
EventPump &UiFacilities::eventPump() { return *m_forwarding; }
Clock &UiFacilities::monotonicClock() { return *m_forwarding; }

void UiFacilities::setUi(Ui *replacement)
{
    m_installed = replacement;
}

void UiFacilities::endDialogs(bool end)
{
    m_dialogsEnded = end;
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

} // namespace zarvo
