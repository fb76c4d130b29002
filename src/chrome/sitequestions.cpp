#include "sitequestions.h"

#include "core/failure.h"
#include "engine/permissionrequest.h"
#include "engine/sitepermissions.h"
#include "engine/webengine.h"
#include "forms/ui.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>

namespace zarvo {
namespace {
const QString kTitle = QStringLiteral("Website-Berechtigungen");

void tell(Boxes &boxes, const QString &message)
{
    if (!message.isEmpty())
        boxes.messageBox(message, kTitle, MsgIcon::Warning);
}

bool sameQuestion(const PermissionRequest *a, const PermissionRequest *b)
{
    return a && b && a->feature() == b->feature() && a->site() == b->site();
}

// Moves a widget into host as it is, shown or hidden (a widget given a new parent hides).
void keepIn(QWidget *widget, QWidget *host)
{
    if (widget->parentWidget() == host)
        return;
    const bool shown = !widget->isHidden();
    widget->setParent(host);
    widget->setVisible(shown);
}
} // namespace

QuestionBar::QuestionBar(QWidget *parent)
    : QFrame(parent)
    , m_question(new QLabel(this))
    , m_allow(new QPushButton(QStringLiteral("Zulassen"), this))
    , m_deny(new QPushButton(QStringLiteral("Ablehnen"), this))
{
    setObjectName(QStringLiteral("questionBar"));
    setAccessibleName(QStringLiteral("Frage der Website"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc4));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    m_question->setObjectName(QStringLiteral("questionText"));
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    m_allow->setObjectName(QStringLiteral("allowButton"));
    m_deny->setObjectName(QStringLiteral("denyButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(m_question, 1);
    row->addWidget(m_allow);
    row->addWidget(m_deny);
    connect(m_allow, &QPushButton::clicked, this, [this] { emit answered(true); });
    connect(m_deny, &QPushButton::clicked, this, [this] { emit answered(false); });
    hide();
}

void QuestionBar::ask(const QString &question, int armDelayMs)
{
    m_question->setText(question);
    setAccessibleDescription(question);
    // A disabled button takes neither a click nor a key, and a press that began before it was
    // enabled does not end in a click on it.
    m_allow->setEnabled(false);
    m_deny->setEnabled(false);
    const int asked = ++m_asked;
    QTimer::singleShot(armDelayMs, this, [this, asked] {
        if (asked != m_asked)
            return;
        m_allow->setEnabled(true);
        m_deny->setEnabled(true);
    });
    show();
    raise();
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

bool QuestionBar::isArmed() const
{
    return m_allow->isEnabled();
}

const QString SiteQuestions::kSharingText = QStringLiteral("Bildschirm wird geteilt");

SiteQuestions::SiteQuestions(WebEngine *engine, SitePermissions *answers, Boxes &boxes, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_answers(answers)
    , m_boxes(boxes)
{
    connect(engine, &WebEngine::permissionRequested, this, &SiteQuestions::take);
    connect(engine, &WebEngine::documentLeft, this, &SiteQuestions::documentLeft);
    connect(engine, &WebEngine::fullScreenChanged, this, [this] { place(); });
    watch(engine->widget());
}

SiteQuestions::~SiteQuestions()
{
    // The window goes: its page's questions are refused, nothing kept.
    const QList<QPointer<PermissionRequest>> open = std::exchange(m_queue, {});
    for (const QPointer<PermissionRequest> &request : open)
        if (request)
            request->answer(false, false);
    delete m_bar.data();
    delete m_sharing.data();
}

int SiteQuestions::armDelayMs()
{
    return qMax(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 500);
}

void SiteQuestions::take(PermissionRequest *request)
{
    if (!request || !request->isOpen())
        return;
    // A silent window asks nothing; an origin without a host has no site to name.
    if (!m_engine || m_engine->Silent() || !request->site().isValid()) {
        request->answer(false, false);
        return;
    }
    if (m_answers) {
        tell(m_boxes, m_answers->load());
        if (const auto kept = m_answers->answer(request->site().key(), request->feature())) {
            request->answer(*kept, true);
            return;
        }
    }
    m_queue.append(request);
    connect(request, &PermissionRequest::ended, this, [this] {
        const bool shownEnded = !m_queue.isEmpty() && (!m_queue.constFirst() || !m_queue.constFirst()->isOpen());
        m_queue.removeIf([](const QPointer<PermissionRequest> &r) { return !r || !r->isOpen(); });
        if (shownEnded)
            showNext();
    });
    if (m_queue.size() == 1)
        showNext();
}

void SiteQuestions::answerShown(bool allowed, bool keep)
{
    if (m_queue.isEmpty())
        return;
    const QPointer<PermissionRequest> shown = m_queue.constFirst();
    if (!shown)
        return;
    const SiteFeature feature = shown->feature();
    keep = keep && (!allowed || sitepermissions::grantMayBeKept(feature));
    // Kept first, so that the engine, told to keep the answer, keeps what the file holds.
    QString problem;
    if (keep && m_answers)
        problem = m_answers->remember(shown->site().key(), feature, allowed);
    // The same question waiting behind it gets the same answer.
    const QList<QPointer<PermissionRequest>> waiting = m_queue;
    m_queue.removeIf([&](const QPointer<PermissionRequest> &r) { return !r || sameQuestion(r, shown); });
    for (const QPointer<PermissionRequest> &r : waiting)
        if (sameQuestion(r, shown))
            r->answer(allowed, keep);
    if (allowed && sitepermissions::sharesScreen(feature))
        showSharing();
    showNext();
    // Told from the event loop, not inside the click on the bar, which may go with its window
    // while the box is open.
    if (!problem.isEmpty())
        QTimer::singleShot(0, [boxes = &m_boxes, problem] { tell(*boxes, problem); });
}

void SiteQuestions::showNext()
{
    m_queue.removeIf([](const QPointer<PermissionRequest> &r) { return !r || !r->isOpen(); });
    if (m_queue.isEmpty()) {
        hideBar();
        return;
    }
    QWidget *host = hostWidget();
    if (!host)
        return; // asked once the page is in a window
    if (!m_bar) {
        m_bar = new QuestionBar(host);
        connect(m_bar, &QuestionBar::answered, this, [this](bool allowed) {
            dispatch([this, allowed] { answerShown(allowed, true); });
        });
    }
    const PermissionRequest *next = m_queue.constFirst();
    m_bar->ask(sitepermissions::question(next->site().display(), next->feature()), armDelayMs());
    place(); // the question's text decides the bar's height
}

void SiteQuestions::hideBar()
{
    if (!m_bar || m_bar->isHidden())
        return;
    const bool hadFocus = m_bar->isAncestorOf(QApplication::focusWidget());
    m_bar->hide();
    if (hadFocus && m_engine)
        m_engine->widget()->setFocus(Qt::OtherFocusReason);
}

bool SiteQuestions::dismiss()
{
    if (m_queue.isEmpty() || !m_bar || m_bar->isHidden())
        return false;
    answerShown(false, false);
    return true;
}

bool SiteQuestions::focusBar()
{
    if (!m_bar || m_bar->isHidden() || m_bar->isAncestorOf(QApplication::focusWidget()))
        return false;
    m_bar->denyButton()->setFocus(Qt::ShortcutFocusReason);
    // Unarmed, the button cannot take the focus yet; the bar holds it until it can.
    if (!m_bar->denyButton()->hasFocus()) {
        m_bar->setFocusPolicy(Qt::StrongFocus);
        m_bar->setFocus(Qt::ShortcutFocusReason);
    }
    return true;
}

QString SiteQuestions::shownQuestion() const
{
    return m_bar && !m_bar->isHidden() ? m_bar->questionLabel()->text() : QString();
}

int SiteQuestions::pending() const
{
    int n = 0;
    for (const QPointer<PermissionRequest> &r : m_queue)
        n += r && r->isOpen();
    return n;
}

void SiteQuestions::documentLeft()
{
    // What the engine has not refused yet is refused here: nothing of a document that went
    // shows over the next one.
    const QList<QPointer<PermissionRequest>> open = std::exchange(m_queue, {});
    for (const QPointer<PermissionRequest> &r : open)
        if (r)
            r->answer(false, false);
    hideBar();
    if (m_sharing)
        m_sharing->hide();
}

void SiteQuestions::showSharing()
{
    QWidget *host = hostWidget();
    if (!host)
        return;
    if (!m_sharing) {
        m_sharing = new QLabel(kSharingText, host);
        m_sharing->setObjectName(QStringLiteral("sharingLine"));
        m_sharing->setAccessibleName(kSharingText);
        m_sharing->setTextFormat(Qt::PlainText);
        m_sharing->setStyleSheet(QStringLiteral("QLabel { background: #b00020; color: white; padding: 3px 8px; }"));
    }
    place();
    m_sharing->show();
    m_sharing->raise();
    QAccessibleEvent announce(m_sharing.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

QWidget *SiteQuestions::pageWidget() const
{
    if (!m_engine)
        return nullptr;
    if (m_engine->isFullScreen() && m_engine->fullScreenWidget())
        return m_engine->fullScreenWidget();
    return m_engine->widget();
}

QWidget *SiteQuestions::hostWidget() const
{
    QWidget *page = pageWidget();
    if (!page)
        return nullptr;
    // Over a page in a window, the bar is a sibling of the page, so that it is part of the
    // window for the keyboard and for a screen reader; over the whole screen, the window itself.
    return page->isWindow() ? page : page->parentWidget();
}

void SiteQuestions::watch(QWidget *page)
{
    if (m_watched == page)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = page;
    if (page)
        page->installEventFilter(this);
}

void SiteQuestions::place()
{
    QWidget *page = pageWidget();
    QWidget *host = hostWidget();
    if (!page || !host)
        return;
    watch(page);
    const QRect area(page->mapTo(host, QPoint(0, 0)), page->size());
    int top = area.top();
    if (m_bar) {
        keepIn(m_bar, host);
        const int hint = m_bar->heightForWidth(area.width());
        m_bar->setGeometry(area.left(), top, area.width(), hint > 0 ? hint : m_bar->sizeHint().height());
        m_bar->raise();
        if (!m_bar->isHidden())
            top = m_bar->geometry().bottom() + 1;
    }
    if (m_sharing) {
        keepIn(m_sharing, host);
        m_sharing->adjustSize();
        m_sharing->move(area.right() - m_sharing->width() - 8, top + 4);
        m_sharing->raise();
    }
}

bool SiteQuestions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zarvo
