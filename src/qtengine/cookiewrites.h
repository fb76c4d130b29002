#pragma once
// The engine writes its cookie file 30 s after a change to a lasting cookie, and once more as
// the profile ends. It ends the profile's network context on a thread of its own, later than
// the profile's deletion; when the program's end stops the engine before that thread has got
// there, the last write never happens and the cookies set since the previous one are lost
// (seen in about 1 end in 10 with many windows closing at once). So the profile ends here:
// deleted, then the event loop runs until the cookie file has changed since the last change
// the engine reported, a few seconds at most.

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <sys/types.h>

class QNetworkCookie;
class QWebEngineProfile;

namespace zarvo {

class CookieWrites : public QObject
{
public:
    // Watches the lasting cookies of profile, which keeps its cookies in storageFolder.
    void watch(QWebEngineProfile &profile, const QString &storageFolder);
    // Deletes profile and waits until its cookie file holds what changed last, at most bound.
    // Returns false when the bound ran out.
    bool endProfile(std::unique_ptr<QWebEngineProfile> &profile,
                    std::chrono::milliseconds bound = std::chrono::seconds(3));

private:
    struct FileState
    {
        bool exists = false;
        ino_t inode = 0;
        off_t size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileState &) const = default;
    };
    FileState fileState() const;
    void changed(const QNetworkCookie &cookie);

    QString m_file;
    bool m_unwritten = false; // a change since the file was last seen to change
    FileState m_atLastChange;
};

} // namespace zarvo
