#pragma once
// The engine's profile, shared by every page of the process: persistent and named, stored
// under the user's data folder; private when another instance holds it. Downloads ask where to
// save. Home and search page addresses are the engine's settings.

#include <QString>
#include <memory>

class QLockFile;

namespace zarvo {
struct DownloadPolicy;
namespace core {
class FileLayer;
}
}
class QWebEngineProfile;
class QWebEngineUrlSchemeHandler;

namespace zarvo {
class FileDialogs;
}

namespace zarvo::engineprofile {

// A new profile that serves inline pages through inlinePages. lock is taken for the stored
// profile; when another instance holds it, the profile is a private one.
// Its downloads follow policy and ask where to save through dialogs; both must outlive it.
std::unique_ptr<QWebEngineProfile> create(QLockFile &lock, QWebEngineUrlSchemeHandler &inlinePages,
                                          const DownloadPolicy &policy, FileDialogs &dialogs);
// The lock file that guards the stored profile.
QString lockFileName();

// Home and search page addresses, kept in the engine's settings store.
// Without a home page set, the start page in the program's folder of disk.
QString homePage(const core::FileLayer &disk);
QString searchPage();

} // namespace zarvo::engineprofile
