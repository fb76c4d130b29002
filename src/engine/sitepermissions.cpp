#include "sitepermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zarvo {
namespace sitepermissions {

QString siteOf(const QUrl &address)
{
    if (!address.isValid() || address.host().isEmpty() || address.scheme().isEmpty())
        return QString();
    QString host = address.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    QString site = address.scheme().toLower() + QStringLiteral("://") + host;
    if (address.port() != -1)
        site += QLatin1Char(':') + QString::number(address.port());
    return site;
}

QString siteForQuestion(const QUrl &address)
{
    if (address.host().isEmpty())
        return address.toString();
    QString site = address.host();
    if (address.port() != -1)
        site += QLatin1Char(':') + QString::number(address.port());
    return site;
}

QString question(const QString &site, SiteFeature feature)
{
    switch (feature) {
    case SiteFeature::Notifications:
        return QStringLiteral("%1 möchte Benachrichtigungen anzeigen.").arg(site);
    case SiteFeature::Location:
        return QStringLiteral("%1 möchte Ihren Standort verwenden.").arg(site);
    case SiteFeature::Microphone:
        return QStringLiteral("%1 möchte Ihr Mikrofon verwenden.").arg(site);
    case SiteFeature::Camera:
        return QStringLiteral("%1 möchte Ihre Kamera verwenden.").arg(site);
    case SiteFeature::CameraAndMicrophone:
        return QStringLiteral("%1 möchte Ihre Kamera und Ihr Mikrofon verwenden.").arg(site);
    case SiteFeature::Screen:
        return QStringLiteral("%1 möchte Ihren Bildschirm freigeben.").arg(site);
    case SiteFeature::ScreenWithSound:
        return QStringLiteral("%1 möchte Ihren Bildschirm mit Ton freigeben.").arg(site);
    case SiteFeature::MouseLock:
        return QStringLiteral("%1 möchte den Mauszeiger ausblenden und festhalten.").arg(site);
    }
    return QString();
}

QString featureName(SiteFeature feature)
{
    switch (feature) {
    case SiteFeature::Notifications:
        return QStringLiteral("Benachrichtigungen");
    case SiteFeature::Location:
        return QStringLiteral("Standort");
    case SiteFeature::Microphone:
        return QStringLiteral("Mikrofon");
    case SiteFeature::Camera:
        return QStringLiteral("Kamera");
    case SiteFeature::CameraAndMicrophone:
        return QStringLiteral("Kamera und Mikrofon");
    case SiteFeature::Screen:
        return QStringLiteral("Bildschirm freigeben");
    case SiteFeature::ScreenWithSound:
        return QStringLiteral("Bildschirm mit Ton freigeben");
    case SiteFeature::MouseLock:
        return QStringLiteral("Mauszeiger festhalten");
    }
    return QString();
}

namespace {
struct Key
{
    SiteFeature feature;
    const char *key;
};
constexpr Key kKeys[] = {
    {SiteFeature::Notifications, "notifications"}, {SiteFeature::Location, "location"},
    {SiteFeature::Microphone, "microphone"},       {SiteFeature::Camera, "camera"},
    {SiteFeature::CameraAndMicrophone, "camera+microphone"}, {SiteFeature::Screen, "screen"},
    {SiteFeature::ScreenWithSound, "screen+sound"}, {SiteFeature::MouseLock, "mouselock"},
};
} // namespace

QString featureKey(SiteFeature feature)
{
    for (const Key &k : kKeys)
        if (k.feature == feature)
            return QString::fromLatin1(k.key);
    return QString();
}

std::optional<SiteFeature> featureFromKey(const QString &key)
{
    for (const Key &k : kKeys)
        if (key == QLatin1String(k.key))
            return k.feature;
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

QByteArray SitePermissions::format(const QList<Entry> &entries)
{
    QByteArray text = kHeader;
    for (const Entry &e : entries) {
        text += e.site.toUtf8() + '\t' + sitepermissions::featureKey(e.feature).toUtf8() + '\t'
            + (e.allowed ? kAllowed : kDenied).toUtf8() + '\n';
    }
    return text;
}

QList<SitePermissions::Entry> SitePermissions::parse(const QByteArray &text, QList<int> *damaged)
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
        const auto feature = fields.size() == 3 ? sitepermissions::featureFromKey(fields[1]) : std::nullopt;
        const bool answerReads = fields.size() == 3 && (fields[2] == kAllowed || fields[2] == kDenied);
        const bool siteReads = fields.size() == 3 && !fields[0].isEmpty()
            && sitepermissions::siteOf(QUrl(fields[0], QUrl::StrictMode)) == fields[0];
        if (!feature || !answerReads || !siteReads) {
            if (damaged)
                damaged->append(i + 1);
            continue;
        }
        const Entry entry{fields[0], *feature, fields[2] == kAllowed};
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
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName))
        return QString();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // Writing over a file that could not be read would lose its answers.
        const QString why = file.errorString();
        m_fileName.clear();
        return QStringLiteral("Die gespeicherten Website-Berechtigungen konnten nicht gelesen werden (%1: %2). "
                              "Antworten, die Sie jetzt geben, gelten, bis das Programm endet.")
            .arg(QDir::toNativeSeparators(file.fileName()), why);
    }
    const QByteArray text = file.readAll();
    file.close();
    QList<int> damaged;
    m_entries = parse(text, &damaged);
    if (damaged.isEmpty())
        return QString();
    // The damaged file is kept as it is, beside the one that will be written.
    const QString copy = m_fileName + QStringLiteral(".defekt");
    QFile::remove(copy);
    const bool kept = QFile::copy(m_fileName, copy);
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
        if (e.site == site && e.feature == feature)
            return e.allowed;
    return std::nullopt;
}

QString SitePermissions::remember(const QString &site, SiteFeature feature, bool allowed)
{
    load();
    if (site.isEmpty())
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
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    QString why;
    if (!file.open(QIODevice::WriteOnly))
        why = file.errorString();
    else if (file.write(format(m_entries)) < 0 || !file.commit())
        why = file.errorString();
    if (why.isEmpty())
        return QString();
    return QStringLiteral("Die Website-Berechtigungen konnten nicht gespeichert werden (%1: %2). "
                          "Die Änderung gilt, bis das Programm endet.")
        .arg(QDir::toNativeSeparators(m_fileName), why);
}

} // namespace zarvo
