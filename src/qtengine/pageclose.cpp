#include "pageclose.h"

#include "enginepage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace zarvo::pageclose {

bool ask(QtEnginePage &page, const std::function<bool()> &sessionEnded)
{
    if (sessionEnded() || page.url().isEmpty())
        return true;
    const QPointer<QtEnginePage> alive(&page);
    enum class Answer { None, Close, Stay } answer = Answer::None;
    QDeadlineTimer deadline(kMostWaitMs);
    QObject context;
    QObject::connect(&page, &QWebEnginePage::windowCloseRequested, &context, [&] { answer = Answer::Close; });
    // While the user thinks, the page is not waited for. Only an answer the user gave counts
    // the wait afresh: a page that raises the leave question itself, over and over, once the
    // user has stopped its dialogs, is answered each time without a box and must not hold the
    // window open.
    bool asking = false;
    QObject::connect(&page, &QtEnginePage::leaveAsked, &context, [&] {
        asking = true;
        deadline = QDeadlineTimer::Forever;
    });
    QObject::connect(&page, &QtEnginePage::leaveAnswered, &context, [&](bool leave) {
        if (!leave)
            answer = Answer::Stay;
        else if (std::exchange(asking, false))
            deadline = QDeadlineTimer(kMostWaitMs);
    });
    page.triggerAction(QWebEnginePage::RequestClose);
    // Clicks and keys wait until the page has answered; the end of the session does not.
    while (answer == Answer::None && alive && !deadline.hasExpired() && !sessionEnded()) {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(50);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    return answer != Answer::Stay;
}

} // namespace zarvo::pageclose
