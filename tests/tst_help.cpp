// The help viewer on the real engine: the help file the build compiles, a fixture help file
// with pages in several character sets, and files that cannot be shown.

#include "browser/frmMain.h"
#include "help/chmarchive.h"
#include "help/contents.h"
#include "help/helpviewer.h"
#include "support/fakeengine.h"
#include "support/recordingui.h"
#include "support/pagescript.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

using namespace zarvo;
using namespace zarvo::test;

namespace {

constexpr int kLoadTimeout = 30000;

QString builtHelpFile()
{
#ifdef ZARVO_BUILT_HELP_FILE
    return QStringLiteral(ZARVO_BUILT_HELP_FILE);
#else
    return {};
#endif
}

QString runJs(QWebEngineView *view, const QString &script)
{
    return test::runJs(view->page(), script);
}

QString bodyText(QWebEngineView *view)
{
    return runJs(view, QStringLiteral("document.body ? document.body.innerText : ''"));
}

// Waits until the page shown holds text.
bool showsText(QWebEngineView *view, const QString &text)
{
    return zarvo::test::waitFor([&] { return bodyText(view).contains(text); }, kLoadTimeout);
}

HelpViewer *viewer()
{
    return HelpViewer::current();
}

} // namespace

class tst_help : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_fixtures;
    QString m_fixtureHelp;

    void writeFixture(const QString &name, const QByteArray &bytes, const QString &folder = {})
    {
        QFile f((folder.isEmpty() ? m_fixtures.path() : folder) + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Compiles a help file of the given pages (and project options) in folder; empty when
    // chmcmd is missing or fails.
    QString compileHelp(const QString &folder, const QStringList &pages, const QByteArray &options = {})
    {
        const QString chmcmd = QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
        if (chmcmd.isEmpty())
            return {};
        QByteArray project = "[OPTIONS]\r\nCompiled file=hilfe.chm\r\nTitle=Hilfe\r\n" + options + "\r\n[FILES]\r\n";
        for (const QString &page : pages) {
            writeFixture(page, "<html><head><title>" + page.toLatin1() + "</title></head><body>" + page.toLatin1() + "</body></html>",
                         folder);
            project += page.toLatin1() + "\r\n";
        }
        writeFixture(QStringLiteral("hilfe.hhp"), project, folder);
        QProcess build;
        build.setWorkingDirectory(folder);
        build.start(chmcmd, {QStringLiteral("hilfe.hhp")});
        if (!build.waitForFinished(60000) || build.exitCode() != 0)
            return {};
        return folder + QStringLiteral("/hilfe.chm");
    }

private slots:
    // A help file with one page per way of stating (or not stating) the character set. Each
    // says "Grüße aus Köln" in the bytes of its own character set.
    void initTestCase()
    {
        const QString chmcmd = QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
        if (chmcmd.isEmpty())
            return; // the cases that need it skip
        writeFixture(QStringLiteral("fixture.hhp"),
                     "[OPTIONS]\r\nCompiled file=fixture.chm\r\nDefault topic=start.htm\r\nTitle=Fixture\r\n\r\n"
                     "[FILES]\r\nstart.htm\r\nohne.htm\r\nutf8.htm\r\nlatin.htm\r\nbom.htm\r\n");
        writeFixture(QStringLiteral("start.htm"), "<html><head><title>Start</title></head><body>Start</body></html>");
        writeFixture(QStringLiteral("ohne.htm"),
                     "<html><head><title>ohne</title></head><body>Gr\xFC\xDF" "e aus K\xF6ln</body></html>");
        writeFixture(QStringLiteral("utf8.htm"), "<html><head><meta charset=\"utf-8\"><title>utf8</title></head>"
                                                 "<body>Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln</body></html>");
        writeFixture(QStringLiteral("latin.htm"),
                     "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                     "<title>latin</title></head><body>Gr\xFC\xDF" "e aus K\xF6ln</body></html>");
        writeFixture(QStringLiteral("bom.htm"), "\xEF\xBB\xBF<html><head><title>bom</title></head>"
                                                "<body>Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln</body></html>");
        QProcess build;
        build.setWorkingDirectory(m_fixtures.path());
        build.start(chmcmd, {QStringLiteral("fixture.hhp")});
        QVERIFY(build.waitForFinished(60000));
        QCOMPARE(build.exitCode(), 0);
        m_fixtureHelp = m_fixtures.filePath(QStringLiteral("fixture.chm"));
        QVERIFY(QFile::exists(m_fixtureHelp));
    }

    void cleanup()
    {
        delete viewer();
    }

    // The help the build makes: its start topic, a link to a second topic, the style sheet and
    // the contents from inside the file, umlauts as written.
    void builtHelpShowsItsDefaultTopic()
    {
        if (builtHelpFile().isEmpty())
            QSKIP("the build makes no help file (ZARVO_BUILD_HELP=OFF)");
        QVERIFY(HtmlHelpA(nullptr, builtHelpFile(), HH_DISPLAY_TOPIC, 0) != 0);
        QVERIFY(viewer());
        QWebEngineView *view = viewer()->view();
        QVERIFY(showsText(view, QStringLiteral("Begrüßungsfenster")));
        QCOMPARE(view->url().path(), QStringLiteral("/index.htm"));
        QCOMPARE(view->title(), QStringLiteral("Willkommen bei ZARVOBrowser mini"));
        QCOMPARE(viewer()->windowTitle(), QStringLiteral("ZARVOBrowser mini - Hilfe"));
        QVERIFY(zarvo::test::waitFor([&] { return runJs(view, QStringLiteral("document.readyState")) == QLatin1String("complete"); },
                                kLoadTimeout));
        QCOMPARE(runJs(view, QStringLiteral("getComputedStyle(document.querySelector('h1')).color")),
                 QStringLiteral("rgb(11, 79, 156)"));
        const auto entries = viewer()->contents()->findItems(QStringLiteral("Befehle und Menüs"),
                                                              Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(entries.size(), 1);

        runJs(view, QStringLiteral("document.querySelector('a[href=\"lesezeichen.htm\"]').click()"));
        QVERIFY(showsText(view, QStringLiteral("Hinzufügen")));
        QCOMPARE(view->url().path(), QStringLiteral("/lesezeichen.htm"));
        QCOMPARE(view->title(), QStringLiteral("Lesezeichen"));
        QCOMPARE(viewer()->contents()->currentItem()->text(0), QStringLiteral("Lesezeichen"));
    }

    void charsets_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("no charset declared: Windows-1252") << QStringLiteral("ohne.htm");
        QTest::newRow("meta charset utf-8") << QStringLiteral("utf8.htm");
        QTest::newRow("http-equiv charset windows-1252") << QStringLiteral("latin.htm");
        QTest::newRow("UTF-8 byte order mark") << QStringLiteral("bom.htm");
    }

    void charsets()
    {
        QFETCH(QString, page);
        if (m_fixtureHelp.isEmpty())
            QSKIP("chmcmd is not installed");
        QVERIFY(HtmlHelpA(nullptr, m_fixtureHelp, HH_DISPLAY_TOPIC, 0) != 0);
        QWebEngineView *view = viewer()->view();
        QVERIFY(showsText(view, QStringLiteral("Start")));
        view->load(viewer()->topicUrl(page));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), page.section(QLatin1Char('.'), 0, 0), kLoadTimeout);
        QCOMPARE(bodyText(view).trimmed(), QStringLiteral("Grüße aus Köln"));
    }

    // Without a default topic in its settings, a help file opens with the first of the usual
    // start pages it holds, in the order index before default, .htm before .html.
    void defaultTopicWithoutOneNamed_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("topic");
        QTest::newRow("index.htm before default.html")
            << QStringList{QStringLiteral("default.html"), QStringLiteral("index.htm")} << QByteArray() << QStringLiteral("/index.htm");
        QTest::newRow("index.html before default.htm")
            << QStringList{QStringLiteral("default.htm"), QStringLiteral("index.html")} << QByteArray() << QStringLiteral("/index.html");
        QTest::newRow("default.htm before default.html")
            << QStringList{QStringLiteral("default.html"), QStringLiteral("default.htm")} << QByteArray() << QStringLiteral("/default.htm");
        QTest::newRow("as the file spells it")
            << QStringList{QStringLiteral("Default.html"), QStringLiteral("Index.htm")} << QByteArray() << QStringLiteral("/Index.htm");
        QTest::newRow("none of them: the first page")
            << QStringList{QStringLiteral("bild.png"), QStringLiteral("erste.htm"), QStringLiteral("zweite.htm")} << QByteArray()
            << QStringLiteral("/erste.htm");
        QTest::newRow("the one the settings name wins")
            << QStringList{QStringLiteral("index.htm"), QStringLiteral("thema.htm")} << QByteArray("Default topic=thema.htm\r\n")
            << QStringLiteral("thema.htm");
    }

    void defaultTopicWithoutOneNamed()
    {
        QFETCH(QStringList, pages);
        QFETCH(QByteArray, options);
        QFETCH(QString, topic);
        QTemporaryDir folder;
        const QString help = compileHelp(folder.path(), pages, options);
        if (help.isEmpty())
            QSKIP("chmcmd is not installed or failed");
        const auto archive = helpfile::Archive::open(help);
        QVERIFY(archive);
        QCOMPARE(archive->defaultTopic(), topic);
        // The viewer opens it.
        QVERIFY(HtmlHelpA(nullptr, help, HH_DISPLAY_TOPIC, 0) != 0);
        QTRY_COMPARE_WITH_TIMEOUT(viewer()->view()->title(), topic.section(QLatin1Char('/'), -1), kLoadTimeout);
    }

    // The contents file: entries nested as its lists are, names and topics as plain text.
    void contentsFile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries"); // "depth:name=topic", in order

        const QString entry = QStringLiteral("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">"
                                             "<param name=\"Local\" value=\"%2\"></OBJECT>");
        QTest::newRow("nested lists")
            << QStringLiteral("<UL>") + entry.arg(QStringLiteral("Eins"), QStringLiteral("eins.htm")) + QStringLiteral("<UL>")
                   + entry.arg(QStringLiteral("Unter"), QStringLiteral("unter.htm")) + QStringLiteral("</UL>")
                   + entry.arg(QStringLiteral("Zwei"), QStringLiteral("zwei.htm")) + QStringLiteral("</UL>")
            << QStringList{QStringLiteral("0:Eins=eins.htm"), QStringLiteral("1:Unter=unter.htm"), QStringLiteral("0:Zwei=zwei.htm")};
        QTest::newRow("entities and markup in names are text")
            << QStringLiteral("<ul>") + entry.arg(QStringLiteral("Gr&uuml;&szlig;e &lt;b&gt;"), QStringLiteral("a.htm#x"))
                   + QStringLiteral("</ul>")
            << QStringList{QStringLiteral("0:Grüße <b>=a.htm#x")};
        QTest::newRow("an entry without a name is left out, one without a topic kept")
            << QStringLiteral("<ul>") + entry.arg(QString(), QStringLiteral("leer.htm"))
                   + QStringLiteral("<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"Ordner\"></object></ul>")
            << QStringList{QStringLiteral("0:Ordner=")};
        QTest::newRow("objects of other types are no entries")
            << QStringLiteral("<object type=\"text/site properties\"><param name=\"Name\" value=\"Fenster\"></object><ul>")
                   + entry.arg(QStringLiteral("Eins"), QStringLiteral("eins.htm")) + QStringLiteral("</ul>")
            << QStringList{QStringLiteral("0:Eins=eins.htm")};
        QTest::newRow("unclosed lists and stray closings")
            << QStringLiteral("</ul></ul>") + entry.arg(QStringLiteral("Eins"), QStringLiteral("e.htm")) + QStringLiteral("<ul><ul>")
                   + entry.arg(QStringLiteral("Tief"), QStringLiteral("t.htm"))
            << QStringList{QStringLiteral("0:Eins=e.htm"), QStringLiteral("1:Tief=t.htm")};
        QString deep;
        for (int i = 0; i < 1000; ++i)
            deep += entry.arg(QStringLiteral("E%1").arg(i), QString()) + QStringLiteral("<ul>");
        QStringList deepEntries;
        for (int i = 0; i < 1000; ++i)
            deepEntries << QStringLiteral("%1:E%2=").arg(qMin(i, helpfile::kMaxContentsDepth)).arg(i);
        QTest::newRow("a thousand levels: the deepest ones share a level") << deep << deepEntries;
    }

    void contentsFile()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QStringList seen;
        std::function<void(const QList<helpfile::ContentsEntry> &, int)> walk = [&](const auto &list, int depth) {
            for (const helpfile::ContentsEntry &e : list) {
                seen << QStringLiteral("%1:%2=%3").arg(depth).arg(e.name, e.local);
                walk(e.children, depth + 1);
            }
        };
        walk(helpfile::parseContents(text), 0);
        QCOMPARE(seen, entries);
    }

    void filesThatCannotBeShown_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("notice");
        QTest::newRow("missing file") << QByteArray() << QStringLiteral("Die Hilfedatei wurde nicht gefunden.");
        QTest::newRow("not a help file") << QByteArray("kein CHM") << QStringLiteral("Die Hilfedatei kann nicht gelesen werden.");
        QTest::newRow("empty file") << QByteArray("") << QStringLiteral("Die Hilfedatei kann nicht gelesen werden.");
        if (!m_fixtureHelp.isEmpty()) {
            // The first listing block of the fixture's directory names itself as the next one.
            QByteArray help = TestEnv::readFile(m_fixtureHelp);
            const auto le32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(help.constData() + at); };
            const quint32 directory = le32(0x48);
            const quint32 blocks = directory + le32(directory + 0x08);
            const quint32 head = le32(directory + 0x20);
            const quint32 first = blocks + head * le32(directory + 0x10);
            QVERIFY(help.mid(first, 4) == "PMGL");
            qToLittleEndian<quint32>(head, help.data() + first + 0x10);
            QTest::newRow("directory links that go round in a circle")
                << help << QStringLiteral("Die Hilfedatei kann nicht gelesen werden.");
        }
    }

    void filesThatCannotBeShown()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zarvohilfe.chm"));
        if (!content.isNull())
            TestEnv::writeFile(path, content);
        QCOMPARE(HtmlHelpA(nullptr, path, HH_DISPLAY_TOPIC, 0), 0);
        QVERIFY(viewer() && viewer()->isVisible());
        QVERIFY(showsText(viewer()->view(), notice));
        QVERIFY(bodyText(viewer()->view()).contains(path));
    }

    void missingTopicShowsANotice()
    {
        if (m_fixtureHelp.isEmpty())
            QSKIP("chmcmd is not installed");
        HtmlHelpA(nullptr, m_fixtureHelp, HH_DISPLAY_TOPIC, 0);
        QWebEngineView *view = viewer()->view();
        QVERIFY(showsText(view, QStringLiteral("Start")));
        view->load(viewer()->topicUrl(QStringLiteral("fehlt.htm")));
        QVERIFY(showsText(view, QStringLiteral("ist in der Hilfedatei nicht enthalten")));
    }

    // "&Inhalt" opens the help file in the program's directory and reports nothing of its own.
    void helpCommandOfTheMainWindow_data()
    {
        QTest::addColumn<bool>("helpFileThere");
        QTest::addColumn<QString>("shown");
        QTest::newRow("help file in the program's directory") << true << QStringLiteral("Begrüßungsfenster");
        QTest::newRow("help file missing") << false << QStringLiteral("Die Hilfedatei wurde nicht gefunden.");
    }

    void helpCommandOfTheMainWindow()
    {
        QFETCH(bool, helpFileThere);
        QFETCH(QString, shown);
        if (helpFileThere && builtHelpFile().isEmpty())
            QSKIP("the build makes no help file (ZARVO_BUILD_HELP=OFF)");
        TestEnv env;
        RecordingUi ui;
        FakeEngine::install();
        env.writeStartSite("http://start/\r\n");
        if (helpFileThere)
            QVERIFY(QFile::copy(builtHelpFile(), env.programDir() + QStringLiteral("/zarvohilfe.chm")));
        auto *main = new frmMain(test::runtime(), test::disk(), test::opener());
        main->Load();
        main->mnuHelpContents->trigger();
        QVERIFY(viewer());
        QVERIFY(showsText(viewer()->view(), shown));
        QVERIFY(ui.events.isEmpty());
    }
};

ZARVO_TEST_MAIN(tst_help)
#include "tst_help.moc"
