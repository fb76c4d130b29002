#include "helpcontext.h"

#include "chmarchive.h"
#include "contents.h"
#include "engine/htmlpage.h"
#include "helpviewer.h"
#include "qtengine/urlschemes.h"

#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <optional>

namespace zarvo {
namespace {

bool hasByteOrderMark(const QByteArray &page)
{
    return page.startsWith("\xEF\xBB\xBF") || page.startsWith("\xFF\xFE") || page.startsWith("\xFE\xFF");
}

// The content type a page is served with: its own character set when it declares one (or
// carries a byte order mark), Windows-1252 when it does not.
QByteArray htmlContentType(const QByteArray &page)
{
    if (hasByteOrderMark(page))
        return QByteArrayLiteral("text/html");
    const QByteArray declared = helpfile::declaredCharset(page);
    return QByteArrayLiteral("text/html;charset=") + (declared.isEmpty() ? QByteArrayLiteral("windows-1252") : declared);
}

QByteArray contentType(const QString &path, const QByteArray &data)
{
    if (helpfile::isPage(path))
        return htmlContentType(data);
    const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QByteArrayLiteral("application/octet-stream") : type.name().toLatin1();
}

} // namespace

void registerHelpScheme()
{
    // Secure and local: pages from the network cannot reach into the help file; a help page may
    // load the pictures and style sheets of its own file.
    urlschemes::registerLocalScheme(kHelpScheme, QWebEngineUrlScheme::SecureScheme);
}

QByteArray noticePage(const QString &heading, const QString &detail)
{
    htmlpage::Page page;
    page.doctype = true;
    page.utf8 = true;
    page.title = heading;
    page.bodyAttributes = QStringLiteral("style=\"font-family:sans-serif;margin:24px\"");
    page.body = QStringLiteral("<h3>") + htmlpage::escaped(heading) + QStringLiteral("</h3><p>") + detail
        + QStringLiteral("</p>");
    return htmlpage::html(page).toUtf8();
}

void HelpPages::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const std::shared_ptr<helpfile::Archive> archive = m_archives.value(url.host());
    if (!archive) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    const std::optional<QByteArray> data = archive->read(path);
    if (!data) {
        if (!helpfile::isPage(path)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        urlschemes::reply(job, "text/html;charset=utf-8",
                          noticePage(QStringLiteral("Hilfethema nicht gefunden"),
                                     QStringLiteral("Die Seite „%1“ ist in der Hilfedatei nicht enthalten.")
                                         .arg(htmlpage::escaped(path))));
        return;
    }
    urlschemes::reply(job, contentType(path, *data), *data);
}

HelpContext::HelpContext() = default;

HelpContext::~HelpContext()
{
    // The window's page goes before the profile it belongs to.
    delete m_viewer.data();
}

QWebEngineProfile *HelpContext::profile()
{
    if (!m_profile) {
        m_profile = std::make_unique<QWebEngineProfile>();
        m_profile->installUrlSchemeHandler(kHelpScheme, &m_pages);
    }
    return m_profile.get();
}

HelpViewer *HelpContext::viewer() const
{
    return m_viewer;
}

HelpViewer *HelpContext::openViewer(QWidget *owner)
{
    if (!m_viewer)
        m_viewer = new HelpViewer(*this, owner);
    return m_viewer;
}

HelpContext *helpContext()
{
    return HelpContext::find();
}

} // namespace zarvo
