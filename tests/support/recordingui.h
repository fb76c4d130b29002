#pragma once
// A Ui that records what the program shows and answers it as the test says.

#include "forms/forms.h"
#include "forms/ui.h"
#include "support/runtime.h"

#include <QPrinter>
#include <QQueue>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace zarvo::test {

struct ShownBox
{
    QString text;
    QString title;
    MsgIcon icon;
};

class RecordingUi : public Ui
{
public:
    // Installed on runtime's facilities while it lives.
    explicit RecordingUi(forms::Runtime &runtime = test::runtime())
        : m_facilities(runtime.ui)
    {
        m_facilities.setUi(this);
    }
    ~RecordingUi() override { m_facilities.setUi(nullptr); }

    // Everything in the order it happened: "box:<text>", "beep", "open", "save", "print", ...
    QStringList events;
    QList<ShownBox> boxes;
    int beeps = 0;

    // Runs while the next box is open (once), e.g. to check what happened before it closed.
    std::function<void(const ShownBox &)> whileBoxOpen;
    // Answers of the open-file dialog: the name chosen, or nullopt (and when none is left) for a
    // cancel, which leaves the name the dialog holds.
    QQueue<std::optional<QString>> openAnswers;
    QQueue<QString> saveAnswers; // answers of the save dialog (downloads)
    bool printAnswer = false;
    QString printToPdf; // when set, the print dialog "chooses" a PDF file there
    bool confirmAnswer = true;
    // Answers to the question whether to leave a page, in turn: "Verlassen" (true) or
    // "Bleiben"; when none is left, "Verlassen".
    QQueue<bool> leaveAnswers;
    std::function<void()> whileLeaveAsked; // runs while the next leave question is open (once)
    bool questionAnswer = false; // "Ja" when true
    bool stopDialogs = false; // the user ticks "no further dialogs" in page dialogs
    bool certificateAnswer = false;
    std::optional<int> clientCertificateAnswer; // the position chosen; nullopt: "Kein Zertifikat"
    double fakeClock = -1; // < 0: the real clock
    double clockStep = 0.25; // how far the fake clock moves at each pump

    void messageBox(const QString &text, const QString &title, MsgIcon icon) override
    {
        record({text, title, icon}, QStringLiteral("box:"));
    }
    // Recorded as a box too ("question:<text>" among the events).
    bool question(const QString &text, const QString &title) override
    {
        record({text, title, MsgIcon::None}, QStringLiteral("question:"));
        return questionAnswer;
    }
    void beep() override
    {
        ++beeps;
        events.append(QStringLiteral("beep"));
    }
    QString openFileName(QWidget *, const QString &fileName) override
    {
        events.append(QStringLiteral("open:") + fileName);
        const std::optional<QString> answer = openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
        return answer.value_or(fileName);
    }
    QString saveFileName(QWidget *, const QString &suggested) override
    {
        events.append(QStringLiteral("save:") + suggested);
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    bool printDialog(QWidget *, QPrinter *printer) override
    {
        events.append(QStringLiteral("print"));
        if (!printToPdf.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printToPdf);
        }
        return printAnswer;
    }
    void alert(QWidget *, const QString &, const QString &text, bool *stopFurther) override
    {
        events.append(QStringLiteral("alert:") + text);
        *stopFurther = stopDialogs;
    }
    bool confirm(QWidget *, const QString &, const QString &text, bool *stopFurther) override
    {
        events.append(QStringLiteral("confirm:") + text);
        *stopFurther = stopDialogs;
        return confirmAnswer;
    }
    bool leavePage(QWidget *, bool *stopFurther) override
    {
        events.append(QStringLiteral("leave"));
        if (whileLeaveAsked)
            std::exchange(whileLeaveAsked, nullptr)();
        *stopFurther = stopDialogs;
        return leaveAnswers.isEmpty() || leaveAnswers.dequeue();
    }
    std::optional<QString> prompt(QWidget *, const QString &, const QString &text, const QString &,
                                  bool *stopFurther) override
    {
        events.append(QStringLiteral("prompt:") + text);
        *stopFurther = stopDialogs;
        return std::nullopt;
    }
    std::optional<LoginAnswer> login(QWidget *, const QString &host, const QString &, bool, bool *stopFurther) override
    {
        events.append(QStringLiteral("login:") + host);
        if (stopFurther)
            *stopFurther = stopDialogs;
        return std::nullopt;
    }
    bool acceptCertificate(QWidget *, const QString &host, const QString &) override
    {
        events.append(QStringLiteral("certificate:") + host);
        return certificateAnswer;
    }
    std::optional<int> chooseClientCertificate(QWidget *, const QString &host, const QStringList &subjects) override
    {
        events.append(QStringLiteral("clientcertificate:%1:%2").arg(host, subjects.join(QLatin1Char('|'))));
        return clientCertificateAnswer;
    }
    void scriptError(QWidget *, const QString &, int, const QString &message) override
    {
        events.append(QStringLiteral("scripterror:") + message);
    }
    void pumpEvents(int maxWaitMs) override
    {
        if (fakeClock >= 0) {
            fakeClock += clockStep;
            m_facilities.qtFacilities().eventPump.pumpEvents(0);
            return;
        }
        m_facilities.qtFacilities().eventPump.pumpEvents(qMin(maxWaitMs, 50));
    }
    double clockSeconds() override { return fakeClock >= 0 ? fakeClock : m_facilities.qtFacilities().clock.clockSeconds(); }

    void record(const ShownBox &box, const QString &event)
    {
        boxes.append(box);
        events.append(event + box.text);
        if (whileBoxOpen) {
            auto run = std::move(whileBoxOpen);
            whileBoxOpen = nullptr;
            run(box);
        }
    }

    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto &b : boxes)
            out.append(b.text);
        return out;
    }

private:
    UiFacilities &m_facilities;
};

} // namespace zarvo::test
