#pragma once
// What the Qt WebEngine engines of the program share for its whole life: the store of inline
// pages, the profile that serves them and the presenter of the profile's notifications. Members are made in their order and go in the
// reverse one: the profile (which stores cookies and other data as it goes) before its lock
// and before the inline pages it serves. Every page must be gone before the context goes.

#include "engine/downloads.h"
#include "cookiewrites.h"
#include "engine/sitepermissions.h"
#include "inlinepages.h"
#include "notifications.h"

#include "forms/ui.h"

#include <QList>
#include <QLockFile>
#include <QPointer>
#include <functional>
#include <memory>

class QWebEngineProfile;

namespace zarvo {

class QtEnginePage;

// What the engines ask of the user interface: the page's own dialogs, the print and save
// dialogs, and whether the session has ended (a closing page is then asked nothing). Each must
// outlive the context.
struct EngineUi
{
    PageDialogs &pageDialogs;
    FileDialogs &fileDialogs;
    std::function<bool()> sessionEnded;
};

class QtEngineContext
{
public:
    // The profile's files and the program's own are read and written through disk; the pages
    // ask the user through ui.
    QtEngineContext(const core::FileLayer &disk, EngineUi ui);
    ~QtEngineContext();
    QtEngineContext(const QtEngineContext &) = delete;
    QtEngineContext &operator=(const QtEngineContext &) = delete;

    // Made on first use: the engine starts with the first page, not with the program.
    QWebEngineProfile *profile();
    InlinePages &inlinePages() { return m_inlinePages; }
    // What the profile does with its downloads.
    DownloadPolicy &downloads() { return m_downloads; }
    // The user's answers to the sites' questions, kept in the profile's storage folder (in
    // memory only for a private profile).
    SitePermissions &sitePermissions() { return m_sitePermissions; }
    // The pages of the profile join as they are made; a removed answer is forgotten by the
    // engine through one of them.
    void addPage(QtEnginePage *page);
    // Where the profile's notifications go.
    Notifications &notifications() { return m_notifications; }
    const core::FileLayer &disk() const { return m_disk; }
    const EngineUi &ui() const { return m_ui; }

private:
    void forget(const SitePermissions::Entry &entry);

    const core::FileLayer &m_disk;
    EngineUi m_ui;
    InlinePages m_inlinePages;
    DownloadPolicy m_downloads;
    SitePermissions m_sitePermissions;
    QList<QPointer<QtEnginePage>> m_pages;
    Notifications m_notifications; // the profile's presenter: it outlives the profile
    CookieWrites m_cookieWrites; // ends the profile
    std::unique_ptr<QLockFile> m_profileLock;
    std::unique_ptr<QWebEngineProfile> m_profile;
};

} // namespace zarvo
