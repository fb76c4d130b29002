#include "program.h"

#include "application.h"
#include "chrome/downloadswindow.h"
#include "core/failure.h"
#include "files/bookmarkfile.h"
#include "forms/ui.h"
#include "qtengine/qtwebengine.h"

#include <QApplication>
#include <QFileInfo>
#include <QWebEngineProfile>

namespace zarvo {

namespace {
// A private profile (a second instance) keeps its history in memory, as it keeps its answers.
QString historyFolder(QtEngineContext &engine)
{
    QWebEngineProfile *profile = engine.profile();
    return profile->isOffTheRecord() ? QString() : profile->persistentStoragePath();
}

QStringList bookmarkAddresses(const core::FileLayer &disk)
{
    QStringList entries;
    runToEnd([&] { bookmarks::BookmarkFile(disk).ReadBookmarkFile(entries); });
    return entries;
}
} // namespace

Program::Program(QApplication &app)
    : m_engine(m_disk, {m_forms.ui.pageDialogs(), m_forms.ui.fileDialogs(), [this] { return m_forms.sessionEnded(); }})
    , m_history([this] { return historyFolder(m_engine); })
    , m_browsing{m_history, [this] { return bookmarkAddresses(m_disk); }}
{
    application::setUp(app, m_forms, &m_browsing);
    QObject::connect(&m_history, &HistoryStore::damaged, [this](const QString &keptAs) {
        m_forms.ui.boxes().messageBox(QStringLiteral("Der Verlauf war beschädigt. Er wurde als „%1“ beiseitegelegt, ein neuer Verlauf "
                                          "wurde angelegt.")
                               .arg(QFileInfo(keptAs).fileName()),
                           QStringLiteral("Verlauf"), MsgIcon::Warning);
    });
    m_forms.setDefaultWebEngineFactory([this](QWidget *parent) -> WebEngine * { return new QtWebEngine(m_engine, parent); });
    m_engine.downloads().started = showInDownloadsWindow;
    m_engine.notifications().setMainWindow([this]() -> QWidget * {
        return WindowList::Count(m_forms) > 0 ? WindowList::Item(m_forms, 0) : nullptr;
    });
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
    m_forms.setDefaultWebEngineFactory(nullptr);
}

} // namespace zarvo
