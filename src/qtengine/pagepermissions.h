#pragma once
// A page's questions to the user: a site asks to show notifications, to use the location, the
// microphone or the camera, to share the screen or to lock the mouse pointer. Each question
// shows in a bar over the top edge of the page ("… möchte Ihren Standort verwenden." with
// "Zulassen" and "Ablehnen"), one at a time, the others waiting behind it; the page stays
// usable meanwhile. The user's answer holds for the site and feature (engine/sitepermissions.h);
// an answer kept from before is given at once, with no question. A silent page asks nothing
// and is refused at once. A question still open when the page navigates away or goes is
// answered "Ablehnen", and that answer is not kept.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <optional>

#include "engine/sitepermissions.h"

class QLabel;
class QPushButton;

namespace zarvo {

class QtEnginePage;

namespace pagepermissions {
// The feature a site asks for, as the answers are kept.
SiteFeature siteFeature(QWebEnginePage::Feature feature);
// Where the machine has nothing to give for the feature (no location source that works): why,
// else nullopt.
std::optional<QString> unavailable(QWebEnginePage::Feature feature);
} // namespace pagepermissions

// The bar over the top edge of the page that asks one question.
class PermissionBar final : public QFrame
{
    Q_OBJECT
public:
    explicit PermissionBar(QWidget *view);

    QLabel *lblQuestion;
    QPushButton *cmdAllow;
    QPushButton *cmdDeny;

    void ask(const QString &question);

signals:
    void answered(bool allowed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};

class PagePermissions final : public QObject
{
    Q_OBJECT
public:
    explicit PagePermissions(QtEnginePage *page);
    ~PagePermissions() override;

    // The engine asks; the answer comes from the event loop, not from inside the engine.
    void request(const QUrl &origin, QWebEnginePage::Feature feature);
    // The engine no longer needs the answer.
    void cancel(const QUrl &origin, QWebEnginePage::Feature feature);
    // Esc in the window: "Ablehnen" for the question shown; false when none is shown.
    bool declineShown();
    // The page navigates away or goes: every open question is answered "Ablehnen", not kept.
    void declineAll();

    // The question shown, empty when none is; how many wait, the one shown included.
    QString shownQuestion() const;
    int pending() const { return int(m_queue.size()); }
    PermissionBar *bar() const { return m_bar; }

private:
    struct Question
    {
        QUrl origin;
        QWebEnginePage::Feature feature;
    };

    void decide(const Question &question);
    void answerShown(bool allowed);
    void showNext();

    QtEnginePage *m_page;
    QList<Question> m_queue; // the first is shown
    QPointer<PermissionBar> m_bar; // lives in the view, which may go first
};

} // namespace zarvo
