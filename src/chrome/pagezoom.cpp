/*
 * Moves the page zoom along a fixed list of steps and borrows the title's place to show the new
 * level. The keys' functions and Ctrl+wheel all end in apply(), which sets the factor, saves the
 * title and starts the timer that writes it back.
 */
#include "pagezoom.h"

#include "core/failure.h"
#include "engine/webengine.h"

#include <QChildEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

namespace zarvo {

PageZoom::PageZoom(WebEngine *engine, std::function<QString()> read, std::function<void(const QString &)> write,
                   QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_read(std::move(read))
    , m_write(std::move(write))
    , m_restore(new QTimer(this))
{
    m_restore->setSingleShot(true);
    m_restore->setInterval(kShowMs);
    connect(m_restore, &QTimer::timeout, this, [this] {
        // A page that came meanwhile has put its own title there already.
        if (m_read() == m_shown)
            m_write(m_saved);
        emit titleRestored();
    });
}

const QList<int> &PageZoom::steps()
{
    static const QList<int> list = {25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};
    return list;
}

QString PageZoom::levelText(int percent)
{
    return QStringLiteral("Zoom: %1 %").arg(percent);
}

int PageZoom::percent() const
{
    // Rounded, not cut off: a factor slightly below 0.67 would otherwise read as 66, and zoomIn()
    // would pick 67 again.
    return m_engine ? int(std::lround(m_engine->zoomFactor() * 100)) : 100;
}

void PageZoom::zoomIn()
{
    // The level need not be a step: from 105 this goes to 110, and zoomOut() to 100. At 500 it
    // applies 500 again, which still shows the level.
    const int now = percent();
    for (int step : steps()) {
        if (step > now)
            return apply(step);
    }
    apply(steps().last());
}

void PageZoom::zoomOut()
{
    const int now = percent();
    for (auto it = steps().crbegin(); it != steps().crend(); ++it) {
        if (*it < now)
            return apply(*it);
    }
    apply(steps().first());
}

void PageZoom::reset()
{
    apply(100);
}

void PageZoom::apply(int percent)
{
    if (!m_engine)
        fail(ErrObjectNotSet);
    m_engine->setZoomFactor(percent / 100.0);
    // On a second zoom within the 1500 ms the place still holds the level text; saving that would
    // lose the real title.
    if (!m_restore->isActive() || m_read() != m_shown)
        m_saved = m_read();
    m_shown = levelText(percent);
    m_write(m_shown);
    m_restore->start();
}

void PageZoom::watchWheel(QWidget *view)
{
    view->installEventFilter(this);
    for (QWidget *child : view->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool PageZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Children added later get the filter too, and through it report their own.
        static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0)
                dispatch([&] { delta > 0 ? zoomIn() : zoomOut(); });
            // Ctrl+wheel is consumed even without vertical movement, so the page does not handle
            // it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zarvo
