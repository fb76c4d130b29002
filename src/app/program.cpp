#include "program.h"

#include "application.h"
#include "chrome/frmDownloads.h"
#include "qtengine/engineprofile.h"

#include <QApplication>

namespace zarvo {

Program::Program(QApplication &app)
{
    application::setUp(app);
    m_links.opener = &m_windows;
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
    frmDownloads::dispose(); // before the profile: its rows watch the profile's downloads
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engineprofile::release();
}

} // namespace zarvo
