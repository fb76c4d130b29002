#include "program.h"

#include "application.h"
#include "chrome/downloadswindow.h"
#include "qtengine/qtwebengine.h"

#include <QApplication>

namespace zarvo {

Program::Program(QApplication &app)
{
    application::setUp(app);
    setDefaultWebEngineFactory([this](QWidget *parent) -> WebEngine * { return new QtWebEngine(m_engine, parent); });
    m_engine.downloads().started = showInDownloadsWindow;
    m_engine.notifications().setMainWindow([]() -> QWidget * { return WindowList::Count() > 0 ? WindowList::Item(0) : nullptr; });
}

Program::~Program()
{
    tearDown();
}

void Program::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    DownloadsWindow::dispose(); // before the profile: its rows watch the profile's downloads
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setDefaultWebEngineFactory(nullptr);
}

} // namespace zarvo
