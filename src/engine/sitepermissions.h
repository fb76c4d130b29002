#pragma once
// The user's answers to the questions of web sites (may this site show notifications, use the
// location, the microphone, ...): one answer per site (scheme, host and port) and feature,
// kept for the profile in a small text file of the program's in the profile's storage folder,
// until the user removes it in "Website-Berechtigungen…". A private profile keeps them in
// memory only. Problems with the file are told in German and cost nothing else: the readable
// answers of a damaged file go on holding, and a copy of it is kept beside it; an answer that
// cannot be written holds until the program ends. The file is the user's alone (mode 0600);
// lines of a later version, for features this one does not know, are kept as they are.
// Allowing a site to share the screen holds for that one request: it is never kept, and such
// an answer in the file is passed over; a refusal is kept like any other.

#include "site.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {
namespace core {
class FileLayer;
}

// What a site asks for.
enum class SiteFeature {
    Notifications,
    Location,
    Microphone,
    Camera,
    CameraAndMicrophone,
    Screen,
    ScreenWithSound,
    MouseLock,
};

namespace sitepermissions {
// "127.0.0.1:8080 möchte Ihren Standort verwenden."
QString question(const QString &site, SiteFeature feature);
// Whether the site would see the screen (with sound or without).
bool sharesScreen(SiteFeature feature);
// Whether a "Zulassen" may be kept for the site: not for sharing the screen, which a site could
// otherwise start again at any click without anyone asking.
bool grantMayBeKept(SiteFeature feature);
// What the dialog lists: "Standort", "Kamera und Mikrofon", ...
QString featureName(SiteFeature feature);
// The word in the file, and back.
QString featureKey(SiteFeature feature);
std::optional<SiteFeature> featureFromKey(const QString &key);
} // namespace sitepermissions

class SitePermissions
{
public:
    static constexpr const char *kFileName = "website-berechtigungen.txt";

    struct Entry
    {
        QString site;
        SiteFeature feature;
        bool allowed;
        bool operator==(const Entry &) const = default;
    };

    // The file is read and written through disk.
    explicit SitePermissions(const core::FileLayer &disk)
        : m_disk(disk)
    {
    }

    // The file the answers live in; empty keeps them in memory only. A new file is read on
    // first use.
    void setFileName(const QString &fileName);
    QString fileName() const { return m_fileName; }

    // Reads the file once (later calls do nothing): an empty text when it went well, else the
    // German message that says what went wrong (told once: a later call returns empty).
    QString load();

    // The answer kept for site and feature, if any.
    std::optional<bool> answer(const QString &site, SiteFeature feature);
    // Keeps an answer (replacing one kept before) and writes the file; the German message when
    // it could not be written, empty when it was.
    QString remember(const QString &site, SiteFeature feature, bool allowed);
    // Forgets these answers and writes the file, as remember() does.
    QString revoke(const QList<Entry> &entries);
    // Runs for each answer revoked, so that the engine forgets it too.
    void setRevokedHandler(std::function<void(const Entry &)> handler) { m_revoked = std::move(handler); }
    // Every answer, in the order given.
    QList<Entry> entries();

    // The file's text for a list of answers (and the lines of a later version kept), and the
    // answers of a file's text; lines that do not read go to damaged (their numbers, from 1),
    // well-formed lines for a feature this version does not know to foreign.
    static QByteArray format(const QList<Entry> &entries, const QList<QByteArray> &foreign = {});
    static QList<Entry> parse(const QByteArray &text, QList<int> *damaged, QList<QByteArray> *foreign = nullptr);

private:
    QString save();

    const core::FileLayer &m_disk;
    QString m_fileName;
    bool m_loaded = false;
    QList<Entry> m_entries;
    QList<QByteArray> m_foreign;
    std::function<void(const Entry &)> m_revoked;
};

} // namespace zarvo
