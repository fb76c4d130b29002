// The kept answers to the sites' questions, without an engine: the file they live in, a damaged
// or unwritable file, and the questions' wording.

#include "core/filelayer.h"
#include "engine/sitepermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace zarvo;

namespace {
QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void write(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class tst_sitepermissions : public QObject
{
    Q_OBJECT

    const core::FileLayer m_disk; // the store's files, in the folders each case makes

private slots:
    // One site for asking, keeping and showing: what the user reads is never another site.
    void sites_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");     // kept in the file; empty: no site
        QTest::addColumn<QString>("display"); // named in the question
        QTest::newRow("port") << "http://127.0.0.1:8080/seite?x=1#a" << "http://127.0.0.1:8080" << "127.0.0.1:8080";
        QTest::newRow("no port") << "https://Example.org/" << "https://example.org" << "example.org";
        QTest::newRow("default port named") << "https://example.org:443/" << "https://example.org" << "example.org";
        QTest::newRow("IPv6 in brackets") << "http://[::1]:81/" << "http://[::1]:81" << "[::1]:81";
        QTest::newRow("no host") << "about:blank" << "" << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "" << "";
        QTest::newRow("umlaut name") << "http://bücher.de/" << "http://xn--bcher-kva.de" << "bücher.de";
        // A Cyrillic "а" among Latin letters, a Cyrillic spelling of "apple": ASCII.
        QTest::newRow("mixed scripts") << "https://\u0430pple.com/" << "https://xn--pple-43d.com" << "xn--pple-43d.com";
        QTest::newRow("look-alike") << "https://\u0430\u0440\u0440\u04cf\u0435.com/" << "https://xn--80ak6aa92e.com"
                                    << "xn--80ak6aa92e.com";
    }
    void sites()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QFETCH(QString, display);
        const Site site = Site::of(QUrl(address));
        QCOMPARE(site.isValid(), !key.isEmpty());
        QCOMPARE(site.key(), key);
        QCOMPARE(site.display(), display);
        if (site.isValid())
            QCOMPARE(Site::fromKey(key), site);
    }

    // Each feature has its question, its name in the list and its word in the file.
    void everyFeatureHasItsTexts()
    {
        QSet<QString> questions, names, keys;
        for (int i = 0; i <= int(SiteFeature::MouseLock); ++i) {
            const auto feature = SiteFeature(i);
            const QString question = sitepermissions::question(QStringLiteral("a.de"), feature);
            QVERIFY2(question.startsWith(QStringLiteral("a.de möchte ")) && question.endsWith(QLatin1Char('.')),
                     qPrintable(question));
            questions << question;
            names << sitepermissions::featureName(feature);
            keys << sitepermissions::featureKey(feature);
            QCOMPARE(sitepermissions::featureFromKey(sitepermissions::featureKey(feature)), std::optional<SiteFeature>(feature));
        }
        QCOMPARE(questions.size(), int(SiteFeature::MouseLock) + 1);
        QCOMPARE(names.size(), questions.size());
        QCOMPARE(keys.size(), questions.size());
        QCOMPARE(sitepermissions::question(QStringLiteral("127.0.0.1:8080"), SiteFeature::Location),
                 QStringLiteral("127.0.0.1:8080 möchte Ihren Standort verwenden."));
    }

    // Answers survive a new start: another store on the same file knows them; removed, they
    // are gone there too.
    void answersAreKeptInTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("profil/website-berechtigungen.txt"));
        QList<SitePermissions::Entry> revoked;
        {
            SitePermissions store(m_disk);
            store.setRevokedHandler([&](const SitePermissions::Entry &e) { revoked << e; });
            store.setFileName(file);
            QCOMPARE(store.load(), QString());
            QCOMPARE(store.remember(QStringLiteral("http://a.de"), SiteFeature::Camera, true), QString());
            QCOMPARE(store.remember(QStringLiteral("http://b.de:81"), SiteFeature::Location, false), QString());
            QCOMPARE(store.remember(QStringLiteral("http://a.de"), SiteFeature::Camera, false), QString()); // replaces
        }
        {
            SitePermissions store(m_disk);
            store.setFileName(file);
            QCOMPARE(store.entries(), (QList<SitePermissions::Entry>{{"http://b.de:81", SiteFeature::Location, false},
                                                                      {"http://a.de", SiteFeature::Camera, false}}));
            QCOMPARE(store.answer(QStringLiteral("http://a.de"), SiteFeature::Camera), std::optional<bool>(false));
            QCOMPARE(store.answer(QStringLiteral("http://a.de"), SiteFeature::Microphone), std::optional<bool>());
            QCOMPARE(store.answer(QStringLiteral("https://a.de"), SiteFeature::Camera), std::optional<bool>());
            store.setRevokedHandler([&](const SitePermissions::Entry &e) { revoked << e; });
            QCOMPARE(store.revoke({{"http://a.de", SiteFeature::Camera, false}}), QString());
        }
        QCOMPARE(revoked, (QList<SitePermissions::Entry>{{"http://a.de", SiteFeature::Camera, false}}));
        SitePermissions again(m_disk);
        again.setFileName(file);
        QCOMPARE(again.entries(), (QList<SitePermissions::Entry>{{"http://b.de:81", SiteFeature::Location, false}}));
        QVERIFY(!QFile::exists(file + QStringLiteral(".defekt")));
    }

    // A damaged file: a German message naming the file and the lines; the readable answers
    // hold, the file is kept unchanged beside the one written next.
    void aDamagedFileLosesNothingElse()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("website-berechtigungen.txt"));
        const QByteArray damaged = "# Kopf\n"
                                   "http://a.de\tcamera\tzugelassen\n"
                                   "http://b.de\tkamera\tzugelassen\n"          // a later version's feature
                                   "http://c.de/pfad\tcamera\tabgelehnt\n"      // not a site
                                   "\xff\xfe kaputt\n"
                                   "http://d.de\tlocation\tabgelehnt\r\n";
        write(file, damaged);
        {
            SitePermissions store(m_disk);
            store.setFileName(file);
            const QString message = store.load();
            QVERIFY2(message.contains(QStringLiteral("beschädigt")) && message.contains(QDir::toNativeSeparators(file))
                         && message.contains(QLatin1String("die Zeilen 4, 5 sind")),
                     qPrintable(message));
            QCOMPARE(store.load(), QString()); // told once
            QCOMPARE(store.entries(), (QList<SitePermissions::Entry>{{"http://a.de", SiteFeature::Camera, true},
                                                                      {"http://d.de", SiteFeature::Location, false}}));
            QCOMPARE(readAll(file + QStringLiteral(".defekt")), damaged);
            QCOMPARE(store.remember(QStringLiteral("http://e.de"), SiteFeature::MouseLock, true), QString());
        } // one store at a time, as in a program
        SitePermissions again(m_disk);
        again.setFileName(file);
        QCOMPARE(again.load(), QString());
        QCOMPARE(again.entries().size(), 3);
        QCOMPARE(readAll(file + QStringLiteral(".defekt")), damaged);
        // The line of a later version is still there for it.
        QVERIFY(readAll(file).contains("http://b.de\tkamera\tzugelassen\n"));
    }

    // Sharing the screen is allowed for one request at a time: "Zulassen" is never kept, and
    // one found in the file is passed over; a refusal is kept like any other.
    void screenGrantsAreNeverKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("website-berechtigungen.txt"));
        write(file, "http://a.de\tscreen\tzugelassen\nhttp://a.de\tscreen+sound\tzugelassen\n"
                    "http://b.de\tscreen\tabgelehnt\n");
        SitePermissions store(m_disk);
        store.setFileName(file);
        QCOMPARE(store.load(), QString());
        QCOMPARE(store.answer(QStringLiteral("http://a.de"), SiteFeature::Screen), std::optional<bool>());
        QCOMPARE(store.answer(QStringLiteral("http://a.de"), SiteFeature::ScreenWithSound), std::optional<bool>());
        QCOMPARE(store.answer(QStringLiteral("http://b.de"), SiteFeature::Screen), std::optional<bool>(false));
        QCOMPARE(store.remember(QStringLiteral("http://c.de"), SiteFeature::Screen, true), QString());
        QCOMPARE(store.answer(QStringLiteral("http://c.de"), SiteFeature::Screen), std::optional<bool>());
        QVERIFY(!readAll(file).contains("http://c.de"));
        QCOMPARE(store.remember(QStringLiteral("http://c.de"), SiteFeature::Screen, false), QString());
        QCOMPARE(store.answer(QStringLiteral("http://c.de"), SiteFeature::Screen), std::optional<bool>(false));
        QVERIFY(!sitepermissions::grantMayBeKept(SiteFeature::Screen));
        QVERIFY(sitepermissions::grantMayBeKept(SiteFeature::Camera));
    }

    // Which sites may use the camera is the user's own business: the file is readable by its
    // owner only, also one that an earlier version left open to others.
    void theFileIsTheUsersAlone_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("file open to others") << true;
    }
    void theFileIsTheUsersAlone()
    {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("website-berechtigungen.txt"));
        if (existing) {
            write(file, "http://a.de\tcamera\tabgelehnt\n");
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        SitePermissions store(m_disk);
        store.setFileName(file);
        QCOMPARE(store.remember(QStringLiteral("http://b.de"), SiteFeature::Camera, true), QString());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(store.entries().size(), existing ? 2 : 1);
    }

    // A pipe in the file's place is not read (it would wait for a writer for ever), and not
    // written over.
    void aPipeDoesNotHang()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("website-berechtigungen.txt"));
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        SitePermissions store(m_disk);
        store.setFileName(file);
        const QString message = store.load();
        QVERIFY2(message.contains(QLatin1String("konnten nicht gelesen werden")), qPrintable(message));
        QCOMPARE(store.remember(QStringLiteral("http://a.de"), SiteFeature::Camera, false), QString());
        QVERIFY(QFileInfo(file).isFile() == false);
    }

    // A file that cannot be read is left alone: the answers given meanwhile hold until the end.
    void anUnreadableFileIsNotWrittenOver()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("website-berechtigungen.txt"));
        QVERIFY(QDir().mkpath(file)); // a folder where the file should be
        SitePermissions store(m_disk);
        store.setFileName(file);
        const QString message = store.load();
        QVERIFY2(message.contains(QLatin1String("konnten nicht gelesen werden")), qPrintable(message));
        QCOMPARE(store.remember(QStringLiteral("http://a.de"), SiteFeature::Camera, true), QString());
        QCOMPARE(store.answer(QStringLiteral("http://a.de"), SiteFeature::Camera), std::optional<bool>(true));
        QVERIFY(QFileInfo(file).isDir());
    }

    // A file that cannot be written: the message says so, the answer holds until the end.
    void anUnwritableFileIsTold()
    {
        QTemporaryDir dir;
        write(dir.filePath(QStringLiteral("datei")), "keine Mappe");
        const QString file = dir.filePath(QStringLiteral("datei/website-berechtigungen.txt"));
        SitePermissions store(m_disk);
        store.setFileName(file);
        QCOMPARE(store.load(), QString());
        const QString message = store.remember(QStringLiteral("http://a.de"), SiteFeature::Camera, true);
        QVERIFY2(message.contains(QLatin1String("konnten nicht gespeichert werden"))
                     && message.contains(QDir::toNativeSeparators(file)),
                 qPrintable(message));
        QCOMPARE(store.answer(QStringLiteral("http://a.de"), SiteFeature::Camera), std::optional<bool>(true));
    }

    // A private profile keeps its answers in memory only.
    void withoutAFileAnswersLiveInMemory()
    {
        SitePermissions store(m_disk);
        QCOMPARE(store.remember(QStringLiteral("http://a.de"), SiteFeature::Notifications, true), QString());
        QCOMPARE(store.answer(QStringLiteral("http://a.de"), SiteFeature::Notifications), std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(tst_sitepermissions)
#include "tst_sitepermissions.moc"
