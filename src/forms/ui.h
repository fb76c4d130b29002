#pragma once
// What the windows ask of the user interface beyond their own controls, one interface per
// facility: message boxes and the beep, the common dialogs, the engine's own dialogs, one pass
// of the event pump, and the clock. A test installs a double of them all.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace zarvo {

enum class MsgIcon { None, Information, Warning, Error };

struct LoginAnswer
{
    QString user;
    QString password;
};

// Modal boxes: a message with one OK button, a yes/no question; and the beep.
class Boxes
{
public:
    virtual ~Boxes() = default;
    // An empty title stands for the application title.
    virtual void messageBox(const QString &text, const QString &title, MsgIcon icon) = 0;
    // A question with "Ja" and "Nein"; true for "Ja". Once the session has ended: "Nein".
    virtual bool question(const QString &text, const QString &title) = 0;
    virtual void beep() = 0;
};

// The common dialogs: opening, saving, printing.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The open-file dialog of the window parent (one per window, kept between openings), over
    // all files and holding fileName; a name typed that names no file is taken as well. Returns
    // the name it holds when closed: the one chosen, or fileName when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &fileName) = 0;
    // Where to save a download; empty means the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &suggestedPath) = 0;
    // The print dialog for printer; true when the user chose to print.
    virtual bool printDialog(QWidget *parent, QPrinter *printer) = 0;
};

// The engine's own dialogs for a page. Texts from the page are shown as plain text; the user
// may tick that the page shows no further dialogs (stopFurther).
class PageDialogs
{
public:
    virtual ~PageDialogs() = default;
    virtual void alert(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) = 0;
    virtual bool confirm(QWidget *parent, const QString &origin, const QString &text, bool *stopFurther) = 0;
    // A page with unsaved input is to be left (another address, closing its window): "Verlassen"
    // (true) or "Bleiben". Once the session has ended: "Verlassen". A page may ask this itself
    // (its confirm dialog with the engine's own text) as often as it likes, so the user may stop
    // it like the others.
    virtual bool leavePage(QWidget *parent, bool *stopFurther) = 0;
    virtual std::optional<QString> prompt(QWidget *parent, const QString &origin, const QString &text,
                                          const QString &defaultValue, bool *stopFurther) = 0;
    // A page that asks for logins in a loop is stopped by the same tick as its other dialogs.
    virtual std::optional<LoginAnswer> login(QWidget *parent, const QString &host, const QString &realm,
                                             bool proxy, bool *stopFurther = nullptr) = 0;
    virtual bool acceptCertificate(QWidget *parent, const QString &host, const QString &description) = 0;
    // The server host asks for a certificate of the user's: the position in subjects of the one
    // chosen, or nullopt for "Kein Zertifikat" (also when the dialog closes otherwise).
    virtual std::optional<int> chooseClientCertificate(QWidget *parent, const QString &host,
                                                       const QStringList &subjects) = 0;
    virtual void scriptError(QWidget *parent, const QString &source, int line, const QString &message) = 0;
};

class EventPump
{
public:
    virtual ~EventPump() = default;
    // One pass over pending events; waits at most maxWaitMs for one when none is pending.
    virtual void pumpEvents(int maxWaitMs) = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;
    // A monotonic clock in seconds, with fractions.
    virtual double clockSeconds() = 0;
};

// All five facilities in one, for a test double that records them all.
class Ui : public Boxes, public FileDialogs, public PageDialogs, public EventPump, public Clock
{
};

// The Qt implementation of each facility, for tests that want to forward to it.
struct QtFacilities
{
    Boxes &boxes;
    FileDialogs &fileDialogs;
    PageDialogs &pageDialogs;
    EventPump &eventPump;
    Clock &clock;
};

// The facilities of one program: the Qt ones, the one a test installed, and whether the session
// has ended for dialogs. The window runtime (forms.h) holds them; objects that ask the user are
// handed the facility they use.
class UiFacilities
{
public:
    UiFacilities();
    ~UiFacilities();
    UiFacilities(const UiFacilities &) = delete;
    UiFacilities &operator=(const UiFacilities &) = delete;

    // Each facility as installed: the Qt one unless a test installed another. The reference
    // stays good for the facilities' life and follows what is installed at the time of a call,
    // so an object may keep it.
    Boxes &boxes();
    FileDialogs &fileDialogs();
    PageDialogs &pageDialogs();
    EventPump &eventPump();
    Clock &monotonicClock();

    // Installs one implementation of every facility (tests); nullptr returns to the Qt ones.
    void setUi(Ui *replacement);
    QtFacilities qtFacilities();

    // The session ends (a stop request, a log-off): every dialog of the Qt implementation that
    // is open closes as if cancelled (message boxes, the common dialogs, the engine's page
    // dialogs, and open menus), and none opens any more: each answers at once as if cancelled.
    // So no handler waits for a user who is gone. Tests that end several sessions in one
    // process call it with false to let dialogs show again.
    void endDialogs(bool ended = true);
    bool dialogsEnded() const { return m_dialogsEnded; }

    struct Qt;
    struct Forwarding;

private:
    Ui *m_installed = nullptr;
    bool m_dialogsEnded = false;
    std::unique_ptr<Qt> m_qt;
    std::unique_ptr<Forwarding> m_forwarding;
};

} // namespace zarvo
