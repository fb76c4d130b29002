#include "sitepermissions.h"

#include "core/failure.h"
#include "core/filelayer.h"

#include <QDir>
#include <QFileInfo>

namespace zarvo {
namespace sitepermissions {
namespace {

// Each feature once: its word in the file, its name in the list, its question, and whether it
// shows the screen to the site.
struct FeatureText
{
    SiteFeature feature;
    const char *key;
    const char *name;
    const char *question; // %1: the site
    bool screen;
};
constexpr FeatureText kFeatures[] = {
    {SiteFeature::Notifications, "notifications", "Benachrichtigungen", "%1 möchte Benachrichtigungen anzeigen.", false},
    {SiteFeature::Location, "location", "Standort", "%1 möchte Ihren Standort verwenden.", false},
    {SiteFeature::Microphone, "microphone", "Mikrofon", "%1 möchte Ihr Mikrofon verwenden.", false},
    {SiteFeature::Camera, "camera", "Kamera", "%1 möchte Ihre Kamera verwenden.", false},
    {SiteFeature::CameraAndMicrophone, "camera+microphone", "Kamera und Mikrofon",
     "%1 möchte Ihre Kamera und Ihr Mikrofon verwenden.", false},
    {SiteFeature::Screen, "screen", "Bildschirm freigeben", "%1 möchte Ihren Bildschirm freigeben.", true},
    {SiteFeature::ScreenWithSound, "screen+sound", "Bildschirm mit Ton freigeben",
     "%1 möchte Ihren Bildschirm mit Ton freigeben.", true},
    {SiteFeature::MouseLock, "mouselock", "Mauszeiger festhalten", "%1 möchte den Mauszeiger ausblenden und festhalten.",
     false},
};

const FeatureText *textOf(SiteFeature feature)
{
    for (const FeatureText &f : kFeatures)
        if (f.feature == feature)
            return &f;
    return nullptr;
}

} // namespace

QString question(const QString &site, SiteFeature feature)
{
    const FeatureText *f = textOf(feature);
    return f ? QString::fromUtf8(f->question).arg(site) : QString();
}

bool sharesScreen(SiteFeature feature)
{
    const FeatureText *f = textOf(feature);
    return f && f->screen;
}

bool grantMayBeKept(SiteFeature feature)
{
    return !sharesScreen(feature);
}

QString featureName(SiteFeature feature)
{
    const FeatureText *f = textOf(feature);
    return f ? QString::fromUtf8(f->name) : QString();
}

QString featureKey(SiteFeature feature)
{
    const FeatureText *f = textOf(feature);
    return f ? QString::fromLatin1(f->key) : QString();
}

std::optional<SiteFeature> featureFromKey(const QString &key)
{
    for (const FeatureText &f : kFeatures)
        if (key == QLatin1String(f.key))
            return f.feature;
    return std::nullopt;
}

} // namespace sitepermissions

namespace {
const QString kAllowed = QStringLiteral("zugelassen");
const QString kDenied = QStringLiteral("abgelehnt");
const QByteArray kHeader = "# ZARVOBrowser mini: Website-Berechtigungen (Website, Funktion, Antwort; durch Tabulatoren getrennt)\n";
} // namespace

void SitePermissions::setFileName(const QString &fileName)
{
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    m_loaded = false;
    m_entries.clear();
}

QByteArray SitePermissions::format(const QList<Entry> &entries, const QList<QByteArray> &foreign)
{
    QByteArray text = kHeader;
    for (const Entry &e : entries) {
        text += e.site.toUtf8() + '\t' + sitepermissions::featureKey(e.feature).toUtf8() + '\t'
            + (e.allowed ? kAllowed : kDenied).toUtf8() + '\n';
    }
    for (const QByteArray &line : foreign)
        text += line + '\n';
    return text;
}

QList<SitePermissions::Entry> SitePermissions::parse(const QByteArray &text, QList<int> *damaged,
                                                     QList<QByteArray> *foreign)
{
    QList<Entry> entries;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.trimmed().isEmpty() || raw.startsWith('#'))
            continue;
        const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        const bool threeFields = fields.size() == 3 && !fields[1].isEmpty();
        const Site site = threeFields ? Site::fromKey(fields[0]) : Site();
        const bool answerReads = threeFields && (fields[2] == kAllowed || fields[2] == kDenied);
        const auto feature = threeFields ? sitepermissions::featureFromKey(fields[1]) : std::nullopt;
        if (!site.isValid() || !answerReads) {
            if (damaged)
                damaged->append(i + 1);
            continue;
        }
        if (!feature) {
            // A feature of a later version: its answer stays in the file for that version.
            if (foreign && !foreign->contains(raw))
                foreign->append(raw);
            continue;
        }
        const Entry entry{site.key(), *feature, fields[2] == kAllowed};
        // A later line for the same site and feature is the one that holds.
        entries.removeIf([&](const Entry &e) { return e.site == entry.site && e.feature == entry.feature; });
        entries.append(entry);
    }
    return entries;
}

QString SitePermissions::load()
{
    if (m_loaded)
        return QString();
    m_loaded = true;
    m_entries.clear();
    m_foreign.clear();
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName))
        return QString();
    QByteArray text;
    if (const int failed = runToEnd([&] { text = m_disk.readAll(m_fileName); })) {
        // Writing over a file that could not be read would lose its answers.
        const QString name = std::exchange(m_fileName, QString());
        return QStringLiteral("Die gespeicherten Website-Berechtigungen konnten nicht gelesen werden (%1, Fehler %2). "
                              "Antworten, die Sie jetzt geben, gelten, bis das Programm endet.")
            .arg(QDir::toNativeSeparators(name))
            .arg(failed);
    }
    QList<int> damaged;
    m_entries = parse(text, &damaged, &m_foreign);
    if (damaged.isEmpty())
        return QString();
    // The damaged file is kept as it is, beside the one that will be written.
    const QString copy = m_fileName + QStringLiteral(".defekt");
    const bool kept = runToEnd([&] { m_disk.replaceAtomically(copy, text, core::FileLayer::Access::OwnerOnly); }) == 0;
    QStringList numbers;
    for (int line : damaged.mid(0, 5))
        numbers << QString::number(line);
    if (damaged.size() > 5)
        numbers << QStringLiteral("…");
    const QString lines = damaged.size() == 1 ? QStringLiteral("Zeile %1 ist").arg(numbers.constFirst())
                                              : QStringLiteral("die Zeilen %1 sind").arg(numbers.join(QStringLiteral(", ")));
    QString message = QStringLiteral("Die Datei mit den Website-Berechtigungen (%1) ist beschädigt: %2 nicht lesbar. "
                                     "Die lesbaren Antworten gelten weiter.")
                          .arg(QDir::toNativeSeparators(m_fileName), lines);
    if (kept) {
        message += QStringLiteral(" Die Datei ist unverändert als %1 aufbewahrt.").arg(QDir::toNativeSeparators(copy));
    } else {
        m_fileName.clear(); // without a copy, the file is not written over
        message += QStringLiteral(" Die Datei bleibt unverändert; neue Antworten gelten, bis das Programm endet.");
    }
    return message;
}

std::optional<bool> SitePermissions::answer(const QString &site, SiteFeature feature)
{
    load();
    for (const Entry &e : std::as_const(m_entries))
        if (e.site == site && e.feature == feature && (!e.allowed || sitepermissions::grantMayBeKept(feature)))
            return e.allowed;
    return std::nullopt;
}

QString SitePermissions::remember(const QString &site, SiteFeature feature, bool allowed)
{
    load();
    if (site.isEmpty() || (allowed && !sitepermissions::grantMayBeKept(feature)))
        return QString();
    m_entries.removeIf([&](const Entry &e) { return e.site == site && e.feature == feature; });
    m_entries.append({site, feature, allowed});
    return save();
}

QString SitePermissions::revoke(const QList<Entry> &entries)
{
    load();
    QList<Entry> removed;
    for (const Entry &e : std::as_const(m_entries))
        if (entries.contains(e))
            removed.append(e);
    if (removed.isEmpty())
        return QString();
    m_entries.removeIf([&](const Entry &e) { return removed.contains(e); });
    const QString problem = save();
    if (m_revoked)
        for (const Entry &e : std::as_const(removed))
            m_revoked(e);
    return problem;
}

QList<SitePermissions::Entry> SitePermissions::entries()
{
    load();
    return m_entries;
}

QString SitePermissions::save()
{
    if (m_fileName.isEmpty())
        return QString();
    const int failed = runToEnd([&] {
        QDir().mkpath(QFileInfo(m_fileName).absolutePath());
        m_disk.replaceAtomically(m_fileName, format(m_entries, m_foreign), core::FileLayer::Access::OwnerOnly);
    });
    if (!failed)
        return QString();
    return QStringLiteral("Die Website-Berechtigungen konnten nicht gespeichert werden (%1, Fehler %2). "
                          "Die Änderung gilt, bis das Programm endet.")
        .arg(QDir::toNativeSeparators(m_fileName))
        .arg(failed);
}

} // namespace zarvo
