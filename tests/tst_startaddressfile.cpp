// The start address file StartSite.brw: what is read from its bytes, what is written, and
// where it is looked up.

#include "core/failure.h"
#include "files/startaddressfile.h"
#include "support/floormain.h"
#include "support/testfolders.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace zarvo;
using namespace zarvo::test;

namespace {

QString startSitePath(const TestFolders &env)
{
    return env.cwd() + QStringLiteral("/StartSite.brw");
}

} // namespace

class tst_startaddressfile : public QObject
{
    Q_OBJECT

private slots:
    // What a main window reads from the bytes of StartSite.brw.
    void readFirstField_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("failure");

        auto row = [](const char *name, const QByteArray &bytes, const QString &expected, int failure = 0) {
            QTest::newRow(name) << bytes << expected << failure;
        };
        row("as written", "http://example.com/\r\n", QStringLiteral("http://example.com/"));
        row("no line end", "http://example.com/", QStringLiteral("http://example.com/"));
        row("several lines", "http://first/\r\nhttp://second/\r\n", QStringLiteral("http://first/"));
        row("comma ends the field", "http://a/?x=1,2\r\n", QStringLiteral("http://a/?x=1"));
        row("leading blanks skipped", "   http://a/\r\n", QStringLiteral("http://a/"));
        row("trailing blanks kept", "http://a/  \r\n", QStringLiteral("http://a/  "));
        row("leading tab kept", "\thttp://a/\r\n", QStringLiteral("\thttp://a/"));
        row("quotes removed", "\"http://a/,b\"rest\r\n", QStringLiteral("http://a/,b"));
        row("blanks then quotes", "  \"http://a/\"\r\n", QStringLiteral("http://a/"));
        row("quote runs to the next quote", "\"a\r\nb\",c\r\n", QStringLiteral("a\r\nb"));
        row("unclosed quote ends with its line", "\"http://a/\r\nmore\r\n", QStringLiteral("http://a/"));
        row("lone CR ends the line", "http://a/\rhttp://b/", QStringLiteral("http://a/"));
        row("lone LF ends the line", "http://a/\nhttp://b/", QStringLiteral("http://a/"));
        row("empty first line", "\r\nhttp://a/\r\n", QStringLiteral(""));
        row("blanks only", "   \r\n", QStringLiteral(""));
        row("zero bytes inside", QByteArray("a\0b\r\n", 5), QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        row("Windows-1252", "http://m\xfcller.de/\x80\x9f\r\n", QStringLiteral("http://müller.de/€Ÿ"));
        row("zero bytes: no field", QByteArray(), QString(), ErrInputPastEnd);
    }
    void readFirstField()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(int, failure);
        TestFolders env;
        env.writeStartSite(bytes);
        QString read;
        QCOMPARE(runToEnd([&] { read = startaddress::StartAddressFile(test::disk()).ReadStartAddress(); }), failure);
        QCOMPARE(read, expected);
    }

    // What SaveStartAddress writes and whether it reads back equal.
    void saveReadsBack_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("plain") << QStringLiteral("http://example.com/a?b=c") << true
                               << QByteArray("http://example.com/a?b=c\r\n");
        QTest::newRow("Windows-1252") << QStringLiteral("http://müller.de/€") << true
                                      << QByteArray("http://m\xfcller.de/\x80\r\n");
        QTest::newRow("trailing blank") << QStringLiteral("http://a/ ") << true << QByteArray("http://a/ \r\n");
        QTest::newRow("comma") << QStringLiteral("http://a/?x=1,2") << false << QByteArray("http://a/?x=1,2\r\n");
        QTest::newRow("leading blanks") << QStringLiteral("  http://a/") << false << QByteArray("  http://a/\r\n");
        QTest::newRow("blanks only") << QStringLiteral("   ") << false << QByteArray("   \r\n");
        QTest::newRow("in quotes") << QStringLiteral("\"http://a/\"") << false << QByteArray("\"http://a/\"\r\n");
        QTest::newRow("line feed") << QStringLiteral("http://a/\nb") << false << QByteArray("http://a/\nb\r\n");
        QTest::newRow("carriage return") << QStringLiteral("http://a/\rb") << false << QByteArray("http://a/\rb\r\n");
        QTest::newRow("not in the code page") << QStringLiteral("http://例え.jp/") << false
                                              << QByteArray("http://??.jp/\r\n");
    }
    void saveReadsBack()
    {
        QFETCH(QString, address);
        QFETCH(bool, equal);
        QFETCH(QByteArray, bytes);
        TestFolders env;
        env.writeStartSite("http://old/\r\nsecond line\r\n");
        QCOMPARE(startaddress::StartAddressFile(test::disk()).SaveStartAddress(address), equal);
        QCOMPARE(TestFolders::readFile(startSitePath(env)), bytes);
    }

    void fileExists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("ordinary file") << "file" << "StartSite.brw" << true;
        QTest::newRow("read-only file") << "readonly" << "StartSite.brw" << true;
        QTest::newRow("empty file") << "empty" << "StartSite.brw" << true;
        QTest::newRow("hidden file") << "file" << ".StartSite.brw" << false;
        QTest::newRow("directory") << "dir" << "StartSite.brw" << false;
        QTest::newRow("missing") << "none" << "StartSite.brw" << false;
        QTest::newRow("dangling link") << "dangling" << "StartSite.brw" << false;
        QTest::newRow("empty name") << "none" << "" << false;
        QTest::newRow("invalid name") << "none" << QStringLiteral("Start") + QChar(0) + QStringLiteral("Site") << false;
    }
    void fileExists()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, found);
        TestFolders env;
        const QString path = env.cwd() + QLatin1Char('/') + name;
        if (kind == QLatin1String("file") || kind == QLatin1String("readonly"))
            TestFolders::writeFile(path, "http://a/\r\n");
        if (kind == QLatin1String("empty"))
            TestFolders::writeFile(path, QByteArray());
        if (kind == QLatin1String("readonly"))
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (kind == QLatin1String("dir"))
            QVERIFY(QDir(env.cwd()).mkdir(name));
        if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(env.cwd() + QStringLiteral("/nowhere"), path));
        QCOMPARE(startaddress::FileExists(name), found);
        // The name is looked up in the current directory, not in the program's.
        QDir::setCurrent(env.programDir());
        QVERIFY(!startaddress::FileExists(QStringLiteral("StartSite.brw")));
    }
};

ZARVO_CORE_TEST_MAIN(tst_startaddressfile)
#include "tst_startaddressfile.moc"
