#include "pagepermissions.h"

#include "enginepage.h"
#include "forms/ui.h"

#include <QEvent>
#include <QGeoPositionInfoSource>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>

namespace zarvo {
namespace pagepermissions {

SiteFeature siteFeature(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return SiteFeature::Notifications;
    case QWebEnginePage::Geolocation:
        return SiteFeature::Location;
    case QWebEnginePage::MediaAudioCapture:
        return SiteFeature::Microphone;
    case QWebEnginePage::MediaVideoCapture:
        return SiteFeature::Camera;
    case QWebEnginePage::MediaAudioVideoCapture:
        return SiteFeature::CameraAndMicrophone;
    case QWebEnginePage::MouseLock:
        return SiteFeature::MouseLock;
    case QWebEnginePage::DesktopVideoCapture:
        return SiteFeature::Screen;
    case QWebEnginePage::DesktopAudioVideoCapture:
        return SiteFeature::ScreenWithSound;
    }
    return SiteFeature::Notifications;
}

std::optional<QString> unavailable(QWebEnginePage::Feature feature)
{
    // The engine finds the location through Qt Positioning, and asks first: without a source
    // the user would allow something the page then cannot get. A source that cannot work
    // (the GeoClue plugin with no GeoClue service to talk to) says so as it is made.
    if (feature == QWebEnginePage::Geolocation) {
        std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
        if (!source)
            return QStringLiteral("keine Standortquelle");
        if (source->error() != QGeoPositionInfoSource::NoError)
            return QStringLiteral("die Standortquelle %1 arbeitet nicht").arg(source->sourceName());
    }
    return std::nullopt;
}

} // namespace pagepermissions

namespace {
const QString kTitle = QStringLiteral("Website-Berechtigungen");

SitePermissions *store()
{
    return SitePermissions::find();
}

void tell(const QString &message)
{
    if (!message.isEmpty())
        boxes().messageBox(message, kTitle, MsgIcon::Warning);
}
} // namespace

PermissionBar::PermissionBar(QWidget *view)
    : QFrame(view)
{
    setObjectName(QStringLiteral("permissionBar"));
    setAccessibleName(kTitle);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc4));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    lblQuestion = new QLabel(this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setTextFormat(Qt::PlainText);
    lblQuestion->setWordWrap(true);
    cmdAllow = new QPushButton(QStringLiteral("Zulassen"), this);
    cmdAllow->setObjectName(QStringLiteral("cmdAllow"));
    cmdDeny = new QPushButton(QStringLiteral("Ablehnen"), this);
    cmdDeny->setObjectName(QStringLiteral("cmdDeny"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(lblQuestion, 1);
    row->addWidget(cmdAllow);
    row->addWidget(cmdDeny);
    connect(cmdAllow, &QPushButton::clicked, this, [this] { emit answered(true); });
    connect(cmdDeny, &QPushButton::clicked, this, [this] { emit answered(false); });
    view->installEventFilter(this);
    hide();
}

void PermissionBar::ask(const QString &question)
{
    lblQuestion->setText(question);
    place();
    show();
    raise();
}

void PermissionBar::place()
{
    if (QWidget *view = parentWidget()) {
        const int width = view->width();
        setGeometry(0, 0, width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    }
}

bool PermissionBar::eventFilter(QObject *watched, QEvent *event)
{
    // The view sizes the page to itself and may put a new page surface over the bar.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        place();
        if (isVisible())
            raise();
    }
    return QFrame::eventFilter(watched, event);
}

PagePermissions::PagePermissions(QtEnginePage *page)
    : QObject(page)
    , m_page(page)
{
}

PagePermissions::~PagePermissions()
{
    delete m_bar.data();
}

void PagePermissions::request(const QUrl &origin, QWebEnginePage::Feature feature)
{
    // Answered from the event loop, where a message box cannot upset the engine; a page that
    // goes meanwhile takes its request along.
    QMetaObject::invokeMethod(this, [this, origin, feature] { decide({origin, feature}); }, Qt::QueuedConnection);
}

void PagePermissions::decide(const Question &question)
{
    if (m_page->silent()) {
        m_page->answerPermission(question.origin, question.feature, false);
        return;
    }
    if (pagepermissions::unavailable(question.feature)) {
        m_page->answerPermission(question.origin, question.feature, false);
        return;
    }
    if (SitePermissions *answers = store()) {
        tell(answers->load());
        const auto kept = answers->answer(sitepermissions::siteOf(question.origin),
                                          pagepermissions::siteFeature(question.feature));
        if (kept) {
            m_page->answerPermission(question.origin, question.feature, *kept);
            return;
        }
    }
    for (const Question &waiting : std::as_const(m_queue))
        if (waiting.origin == question.origin && waiting.feature == question.feature)
            return; // one answer answers both
    m_queue.append(question);
    if (m_queue.size() == 1)
        showNext();
}

void PagePermissions::cancel(const QUrl &origin, QWebEnginePage::Feature feature)
{
    const bool shown = !m_queue.isEmpty() && m_queue.constFirst().origin == origin && m_queue.constFirst().feature == feature;
    m_queue.removeIf([&](const Question &q) { return q.origin == origin && q.feature == feature; });
    if (shown)
        showNext();
}

bool PagePermissions::declineShown()
{
    if (m_queue.isEmpty() || !m_bar || !m_bar->isVisible())
        return false;
    answerShown(false);
    return true;
}

void PagePermissions::declineAll()
{
    const QList<Question> open = std::exchange(m_queue, {});
    if (m_bar)
        m_bar->hide();
    for (const Question &q : open)
        m_page->answerPermission(q.origin, q.feature, false);
}

QString PagePermissions::shownQuestion() const
{
    return m_bar && m_bar->isVisible() ? m_bar->lblQuestion->text() : QString();
}

void PagePermissions::answerShown(bool allowed)
{
    if (m_queue.isEmpty())
        return;
    const Question question = m_queue.takeFirst();
    // Kept first, so that the engine's own memory of the answer follows what is kept.
    QString problem;
    if (SitePermissions *answers = store())
        problem = answers->remember(sitepermissions::siteOf(question.origin),
                                    pagepermissions::siteFeature(question.feature), allowed);
    m_page->answerPermission(question.origin, question.feature, allowed);
    showNext();
    // Told from the event loop, not inside the click on the bar, which may go with its window
    // while the box is open.
    if (!problem.isEmpty())
        QTimer::singleShot(0, [problem] { tell(problem); });
}

void PagePermissions::showNext()
{
    if (m_queue.isEmpty()) {
        if (m_bar)
            m_bar->hide();
        return;
    }
    if (!m_bar) {
        QWidget *view = QWebEngineView::forPage(m_page);
        if (!view)
            return; // asked again once a view shows the page
        m_bar = new PermissionBar(view);
        connect(m_bar, &PermissionBar::answered, this, &PagePermissions::answerShown);
    }
    const Question &next = m_queue.constFirst();
    m_bar->ask(sitepermissions::question(sitepermissions::siteForQuestion(next.origin),
                                         pagepermissions::siteFeature(next.feature)));
}

} // namespace zarvo
