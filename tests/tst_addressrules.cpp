// What an address text becomes on its way to the engine, and the address shown for what the
// engine loaded; the pages the program builds itself.

#include "engine/addressrules.h"
#include "engine/htmlpage.h"

#include <QSet>
#include <QTest>

using namespace zarvo;

namespace {

// The files that exist for these cases, by the name given and their absolute name.
QString fixtureFile(const QString &name)
{
    if (name == QLatin1String("/srv/seite.html"))
        return name;
    if (name == QLatin1String("./lokal.html"))
        return QStringLiteral("/arbeit/lokal.html");
    return {};
}

} // namespace

class tst_addressrules : public QObject
{
    Q_OBJECT

private slots:
    void kindOfAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("inlinePage");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("html");
        QTest::newRow("about with HTML") << "about:<p>Hallo</p>" << true << false << "<p>Hallo</p>";
        QTest::newRow("about in capitals") << "ABOUT:Text" << true << false << "Text";
        QTest::newRow("about with nothing") << "about:" << true << false << "";
        QTest::newRow("blank") << "about:blank" << false << true << "";
        QTest::newRow("blank in capitals") << "About:Blank" << false << true << "";
        QTest::newRow("empty") << "" << false << true << "";
        QTest::newRow("blank with more") << "about:blank#x" << true << false << "blank#x";
        QTest::newRow("web address") << "http://example.org/" << false << false << "";
        QTest::newRow("about later in the text") << " about:x" << false << false << "";
    }
    void kindOfAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, inlinePage);
        QFETCH(bool, blank);
        QFETCH(QString, html);
        QCOMPARE(addressrules::isInlinePage(address), inlinePage);
        QCOMPARE(addressrules::isBlankPage(address), blank);
        if (inlinePage)
            QCOMPARE(addressrules::inlineHtml(address), html);
    }

    void urlForAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loadable");
        QTest::newRow("existing file") << "/srv/seite.html" << "file:///srv/seite.html" << true;
        QTest::newRow("existing file, relative") << "./lokal.html" << "file:///arbeit/lokal.html" << true;
        QTest::newRow("missing file") << "/srv/fehlt.html" << "/srv/fehlt.html" << false;
        QTest::newRow("relative without ./") << "lokal.html" << "http://lokal.html" << true;
        QTest::newRow("host without scheme") << "www.example.org" << "http://www.example.org" << true;
        QTest::newRow("host and port") << "localhost:8080/x" << "http://localhost:8080/x" << true;
        QTest::newRow("web address as it stands") << "https://example.org/a?b=c" << "https://example.org/a?b=c" << true;
        QTest::newRow("other scheme") << "mailto:a@example.org" << "mailto:a@example.org" << true;
        QTest::newRow("scheme without host") << "http://" << "http://" << false;
        QTest::newRow("spaces only") << "   " << "%20%20%20" << false;
        QTest::newRow("dot start") << ".hidden" << ".hidden" << false;
    }
    void urlForAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QFETCH(bool, loadable);
        const QUrl result = addressrules::urlFor(address, fixtureFile);
        QCOMPARE(result.toString(QUrl::FullyEncoded), url);
        QCOMPARE(addressrules::engineCanLoad(result), loadable);
    }

    void tooLongForTheEngine()
    {
        const QUrl longUrl(QStringLiteral("http://example.org/") + QString(2 * 1024 * 1024, QLatin1Char('a')));
        QVERIFY(!addressrules::engineCanLoad(longUrl));
    }

    // The way back: an inline page shows the address it was opened under.
    void addressShown_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shownTitle");
        const QUrl known = addressrules::inlinePageUrl(QStringLiteral("t1"));
        QTest::newRow("inline page with a title") << known << "Innen" << "about:<title>Innen</title>" << "Innen";
        QTest::newRow("inline page without a title") << known << known.toString().mid(0) << "about:<title>Innen</title>"
                                                      << "about:<title>Innen</title>";
        QTest::newRow("unknown inline page") << addressrules::inlinePageUrl(QStringLiteral("weg")) << "" << "about:blank"
                                             << "";
        QTest::newRow("web page") << QUrl(QStringLiteral("http://example.org/a%20b")) << "Seite"
                                  << "http://example.org/a b" << "Seite";
        QTest::newRow("no page") << QUrl() << "" << "" << "";
    }
    void addressShown()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, title);
        QFETCH(QString, address);
        QFETCH(QString, shownTitle);
        const QHash<QString, QString> inlineAddresses{{QStringLiteral("t1"), QStringLiteral("about:<title>Innen</title>")}};
        QCOMPARE(addressrules::addressOf(url, inlineAddresses), address);
        QCOMPARE(addressrules::titleOf(url, title, address), shownTitle);
        QCOMPARE(addressrules::inlineToken(url).isEmpty(), url.scheme() != QLatin1String(addressrules::kInlineScheme));
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("markup") << "<b>x</b>" << "&lt;b&gt;x&lt;/b&gt;";
        QTest::newRow("ampersand") << "a&b" << "a&amp;b";
        QTest::newRow("quotes") << "\"'" << "&quot;&#39;";
        QTest::newRow("plain") << "Grüße" << "Grüße";
    }
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(htmlpage::escaped(text), escaped);
    }

    void pageBuilder_data()
    {
        QTest::addColumn<bool>("doctype");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bodyAttributes");
        QTest::addColumn<QString>("html");
        QTest::newRow("body only") << false << false << "" << "" << "<html><body>B</body></html>";
        QTest::newRow("attributes, no head") << false << false << "" << "leftMargin=10"
                                             << "<html><body leftMargin=10>B</body></html>";
        QTest::newRow("title escaped") << false << true << "<T>" << ""
                                       << "<html><head><meta charset=\"utf-8\"><title>&lt;T&gt;</title></head>"
                                          "<body>B</body></html>";
        QTest::newRow("doctype") << true << true << "" << "" << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                                               "<body>B</body></html>";
    }
    void pageBuilder()
    {
        QFETCH(bool, doctype);
        QFETCH(bool, utf8);
        QFETCH(QString, title);
        QFETCH(QString, bodyAttributes);
        QFETCH(QString, html);
        htmlpage::Page page;
        page.doctype = doctype;
        page.utf8 = utf8;
        page.title = title;
        page.bodyAttributes = bodyAttributes;
        page.body = QStringLiteral("B");
        QCOMPARE(htmlpage::html(page), html);
    }
};

QTEST_GUILESS_MAIN(tst_addressrules)

#include "tst_addressrules.moc"
