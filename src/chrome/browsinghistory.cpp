#include "browsinghistory.h"

#include "engine/webengine.h"
#include "history/historystore.h"

#include <QUrl>

namespace zarvo {

HistoryRecorder::HistoryRecorder(WebEngine *engine, HistoryStore &store, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_store(&store)
{
    connect(engine, &WebEngine::loadStarted, this, [this] { m_failed = false; });
    connect(engine, &WebEngine::NavigateError, this, [this] { m_failed = true; });
    connect(engine, &WebEngine::loadFinished, this, &HistoryRecorder::finished);
    connect(engine, &WebEngine::TitleChange, this, [this](const QString &title) {
        if (m_store && m_engine && !m_recorded.isEmpty() && m_engine->LocationURL() == m_recorded)
            m_store->setTitle(m_recorded, title);
    });
}

bool HistoryRecorder::keeps(const QString &address)
{
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
}

void HistoryRecorder::finished()
{
    if (!m_engine || !m_store)
        return;
    const QString address = m_engine->LocationURL();
    if (m_failed || !keeps(address)) {
        m_recorded.clear();
        return;
    }
    m_recorded = address;
    m_store->recordVisit(address, m_engine->LocationName());
}

} // namespace zarvo
