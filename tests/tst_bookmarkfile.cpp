// The bookmark file lesezch.brw: entries to bytes and back, where it lives, and reads that fail.

#include "core/filelayer.h"
#include "core/failure.h"
#include "files/bookmarkfile.h"
#include "support/floormain.h"
#include "support/testfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace zarvo;
using namespace zarvo::test;

namespace {

QString bookmarkPath(const TestFolders &env)
{
    return env.programDir() + QStringLiteral("/lesezch.brw");
}

} // namespace

class tst_bookmarkfile : public QObject
{
    Q_OBJECT

private slots:
    // Bytes to entries, and (where the bytes are in the written form) entries back to the
    // same bytes.
    void bytesBothWays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("asWritten");

        QTest::newRow("a, b, c") << QByteArray("a\r\nb\r\nc\r\n") << QStringList{"a", "b", "c"} << true;
        QTest::newRow("no final terminator") << QByteArray("a\r\nb\r\nc") << QStringList{"a", "b", "c"} << false;
        QTest::newRow("final CR LF adds no entry") << QByteArray("a\r\n") << QStringList{"a"} << true;
        QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r") << QStringList{"a", "b"} << false;
        QTest::newRow("CR then CR LF") << QByteArray("\r\r\n") << QStringList{"", ""} << false;
        QTest::newRow("line feeds only: one entry") << QByteArray("a\nb\nc\n") << QStringList{"a\nb\nc\n"} << false;
        QTest::newRow("line feed before CR LF") << QByteArray("a\n\r\nb") << QStringList{"a\n", "b"} << false;
        QTest::newRow("blank line in the middle") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"} << true;
        QTest::newRow("one empty entry") << QByteArray("\r\n") << QStringList{""} << true;
        QTest::newRow("blanks kept") << QByteArray("  a  \r\n\tb \r\n") << QStringList{"  a  ", "\tb "} << true;
        QTest::newRow("Windows-1252") << QByteArray("http://m\xfcller.de/\x80\r\n\x9f\xe4\r\n")
                                      << QStringList{QStringLiteral("http://müller.de/€"), QStringLiteral("Ÿä")} << true;
        QTest::newRow("zero byte inside") << QByteArray("a\0b\r\n", 5)
                                          << QStringList{QStringLiteral("a") + QChar(0) + QStringLiteral("b")} << true;
        QTest::newRow("zero bytes") << QByteArray() << QStringList{} << true;
    }
    void bytesBothWays()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        QFETCH(bool, asWritten);
        QCOMPARE(bookmarks::parseEntries(bytes), entries);
        if (asWritten)
            QCOMPARE(bookmarks::formatEntries(entries), bytes);
        QCOMPARE(bookmarks::parseEntries(bookmarks::formatEntries(entries)), entries.isEmpty() ? QStringList{} : entries);
    }

    void characterOutsideTheCodePage()
    {
        QCOMPARE(bookmarks::formatEntries({QStringLiteral("http://例え.jp/")}), QByteArray("http://??.jp/\r\n"));
    }

    // The file lives in the program's directory, whatever the current directory.
    void fileInTheProgramDirectory()
    {
        TestFolders env;
        const bookmarks::BookmarkFile file(env.disk());
        QCOMPARE(file.BookmarkFilePath(), bookmarkPath(env));
        file.WriteBookmarkFile({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QCOMPARE(TestFolders::readFile(bookmarkPath(env)), QByteArray("a\r\nb\r\nc\r\n"));
        QVERIFY(!QFile::exists(env.cwd() + QStringLiteral("/lesezch.brw")));

        QStringList list{QStringLiteral("before")};
        file.ReadBookmarkFile(list);
        QCOMPARE(list, (QStringList{"before", "a", "b", "c"}));

        // An empty list leaves the file there, with zero bytes.
        file.WriteBookmarkFile({});
        QVERIFY(QFile::exists(bookmarkPath(env)));
        QCOMPARE(QFileInfo(bookmarkPath(env)).size(), 0);
        QCOMPARE(QDir(env.programDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"lesezch.brw"});
    }

    void readFailureAppendsNothing_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<int>("number");
        QTest::newRow("no file") << "missing" << int(ErrFileNotFound);
        QTest::newRow("a directory in its place") << "directory" << int(ErrPathAccess);
        QTest::newRow("no program directory") << "nodir" << int(ErrFileNotFound);
    }
    void readFailureAppendsNothing()
    {
        QFETCH(QString, obstacle);
        QFETCH(int, number);
        TestFolders env;
        if (obstacle == QLatin1String("directory"))
            QVERIFY(QDir(env.programDir()).mkdir(QStringLiteral("lesezch.brw")));
        if (obstacle == QLatin1String("nodir"))
            env.disk().setProgramDirectory(env.programDir() + QStringLiteral("/gone"));
        QStringList list{QStringLiteral("before")};
        QCOMPARE(runToEnd([&] { bookmarks::BookmarkFile(test::disk()).ReadBookmarkFile(list); }), number);
        QCOMPARE(list, QStringList{"before"});
    }

    // The file is read piece by piece; a line end that falls between two pieces is still one.
    void lineEndsBetweenReads()
    {
        TestFolders env;
        for (int at = 65530; at <= 65540; ++at) {
            const QByteArray head(at, 'a');
            TestFolders::writeFile(bookmarkPath(env), head + "\r\nb\rc\n\r\n");
            QStringList got;
            bookmarks::BookmarkFile(test::disk()).ReadBookmarkFile(got);
            QCOMPARE(got, (QStringList{QString::fromLatin1(head), "b", "c\n"}));
        }
    }
};

ZARVO_CORE_TEST_MAIN(tst_bookmarkfile)
#include "tst_bookmarkfile.moc"
