#pragma once
// The sites' questions of one browser window: a page asks to show notifications, use the
// location, the microphone or the camera, share the screen or lock the mouse pointer, and the
// window asks the user in a bar over the top edge of the page ("… möchte Ihren Standort
// verwenden." with "Zulassen" and "Ablehnen"), one question at a time, the others waiting
// behind it; the page stays usable meanwhile.
//
// A page chooses what it asks and when, so the bar is built to resist it: its buttons take no
// click and no key until the double-click interval (at least half a second) after a question
// appears, so that a click aimed at the page never answers what appeared under it; the focus
// stays where the user put it (F6 moves into the bar, Tab between its buttons, Esc dismisses);
// a screen share is granted for the one request only, and while it may run the window says so.
// The questions belong to the page, not to a widget: shown over the page on the whole screen
// while it is there, and back over the window's page after.

#include "forms/ui.h"

#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;

namespace zarvo {

class PermissionRequest;
class SitePermissions;
class WebEngine;

// The bar that asks one question.
class QuestionBar final : public QFrame
{
    Q_OBJECT
public:
    explicit QuestionBar(QWidget *parent);

    QLabel *questionLabel() const { return m_question; }
    QPushButton *allowButton() const { return m_allow; }
    QPushButton *denyButton() const { return m_deny; }

    // Shows the question, its buttons unarmed for armDelayMs; announces it to a screen reader.
    void ask(const QString &question, int armDelayMs);
    // Whether the buttons take a click.
    bool isArmed() const;

signals:
    void answered(bool allowed);

private:
    QLabel *m_question;
    QPushButton *m_allow;
    QPushButton *m_deny;
    int m_asked = 0; // counts the questions, so that an old arming does not arm a new one
};

class SiteQuestions final : public QObject
{
    Q_OBJECT
public:
    static const QString kSharingText; // "Bildschirm wird geteilt"

    // answers may be null (nothing kept, every request asked). A store that cannot be read or
    // written is told in a box of boxes.
    SiteQuestions(WebEngine *engine, SitePermissions *answers, Boxes &boxes, QObject *parent);
    ~SiteQuestions() override;

    // How long a new question's buttons take no click: the double-click interval, at least 500 ms.
    static int armDelayMs();

    // Esc: the question shown is dismissed: this request is refused and nothing is kept. False
    // when none is shown.
    bool dismiss();
    // F6: the focus into the bar, on "Ablehnen"; false when no question is shown or the focus is
    // there already.
    bool focusBar();

    // The question shown, empty when none is; how many wait, the one shown included.
    QString shownQuestion() const;
    int pending() const;
    QuestionBar *bar() const { return m_bar; }
    // The line that says that the page may share the screen, while it may.
    QLabel *sharingLine() const { return m_sharing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(PermissionRequest *request);
    void answerShown(bool allowed, bool keep);
    void showNext();
    void hideBar();
    void documentLeft();
    void showSharing();
    void place();
    // Where the bar and the line live: over the window's page, or over the page on the whole
    // screen while it is there.
    QWidget *pageWidget() const;
    QWidget *hostWidget() const;
    void watch(QWidget *page);

    QPointer<WebEngine> m_engine;
    SitePermissions *m_answers;
    Boxes &m_boxes;
    QList<QPointer<PermissionRequest>> m_queue; // the first is shown
    QPointer<QuestionBar> m_bar;
    QPointer<QLabel> m_sharing;
    QPointer<QWidget> m_watched;
};

} // namespace zarvo
