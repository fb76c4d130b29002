#pragma once
// What the help viewer keeps for the program's whole life: the open help files it serves under
// its scheme, a profile of its own that keeps nothing on disk, and the one help window. The
// window goes first, then the profile, then the files it served.

#include "core/current.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWebEngineUrlSchemeHandler>
#include <memory>

class QWebEngineProfile;

namespace zarvo {

class HelpViewer;

namespace helpfile {
class Archive;
}

inline const QByteArray kHelpScheme = QByteArrayLiteral("zarvo-help");

// Registers the help's scheme; must run before the application object exists.
void registerHelpScheme();

// Serves the objects of the open help files; the host of an address names the file.
class HelpPages final : public QWebEngineUrlSchemeHandler
{
public:
    void put(const QString &host, std::shared_ptr<helpfile::Archive> archive) { m_archives.insert(host, std::move(archive)); }
    void drop(const QString &host) { m_archives.remove(host); }

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QHash<QString, std::shared_ptr<helpfile::Archive>> m_archives;
};

// A current one, as the help window is the one of its kind, opened through HtmlHelpA, which
// takes no context.
class HelpContext : public core::Current<HelpContext>
{
public:
    static constexpr const char *kKind = "help context";
    HelpContext();
    ~HelpContext();

    // Made on first use, with the first help window.
    QWebEngineProfile *profile();
    HelpPages &pages() { return m_pages; }
    // A host name no help file of this run had before.
    QString nextHost() { return QStringLiteral("h%1").arg(++m_hosts); }

    // The open help window, or nullptr; a new one when there is none.
    HelpViewer *viewer() const;
    HelpViewer *openViewer(QWidget *owner);

private:
    HelpPages m_pages;
    std::unique_ptr<QWebEngineProfile> m_profile;
    int m_hosts = 0;
    QPointer<HelpViewer> m_viewer; // closing the window deletes it
};

// The help context HtmlHelpA shows its files in: the program's own, while it exists.
HelpContext *helpContext();

// The HTML of the help's notices: heading as text, detail as HTML.
QByteArray noticePage(const QString &heading, const QString &detail);

} // namespace zarvo
