// German spell checking with the real engine: a misspelt word typed into a text area of a page
// gets the engine's marker, the page's context menu offers the German dictionary's suggestions on
// top, and choosing one replaces the word.

#include "qtengine/enginecontext.h"
#include "qtengine/qtwebengine.h"
#include "qtengine/spellcheck.h"
#include "support/httpserver.h"
#include "support/pagescript.h"
#include "support/recordingui.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace zarvo;
using namespace zarvo::test;

namespace {

constexpr int kWait = 30000;

// The entries of the menu before its first separator: the suggestions, when there are any.
QStringList leadingEntries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            break;
        out << action->text();
    }
    return out;
}

// The menu offers the checker's suggestions when it opened over a misspelt word.
bool offersSuggestions(const QMenu *menu, QWebEngineView *view)
{
    const QWebEngineContextMenuRequest *request = view->lastContextMenuRequest();
    return request && !request->misspelledWord().isEmpty() && !request->spellCheckerSuggestions().isEmpty()
        && leadingEntries(menu).contains(request->spellCheckerSuggestions().first());
}

} // namespace

class tst_spellcheck_engine : public QObject
{
    Q_OBJECT

    HttpServer server;

    // Right-clicks at pos until the menu offers suggestions (the engine marks a word a little
    // after it was typed); returns the open menu, or nullptr.
    QMenu *contextMenuWithSuggestions(QWebEngineView *view, QPoint pos)
    {
        QMenu *found = nullptr;
        [[maybe_unused]] const bool offered = zarvo::test::waitFor(
            [&] {
                QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, pos);
                if (!zarvo::test::waitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, 5000))
                    return false;
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (offersSuggestions(menu, view)) {
                    found = menu;
                    return true;
                }
                menu->close();
                return false;
            },
            kWait);
        return found;
    }

private slots:
    void initTestCase()
    {
        if (!spellcheck::dictionaryAvailable())
            QSKIP("no German dictionary beside the test: the build found no qwebengine_convert_dict "
                  "(qt6-webengine-dev-tools) or no hunspell-de-de");
        server.page(QStringLiteral("/text"),
                    "<html><head><title>Text</title></head><body style='margin:0'>"
                    "<textarea id=t lang=de spellcheck=true "
                    "style='margin:0;padding:0;border:0;width:700px;height:200px;font-size:40px'></textarea>"
                    "</body></html>");
    }

    void theProfileChecksGerman()
    {
        QCOMPARE(test::engineContext().profile()->spellCheckLanguages(), QStringList{QStringLiteral("de-DE")});
        QVERIFY(test::engineContext().profile()->isSpellCheckEnabled());
    }

    void aMisspeltWordGetsSuggestions()
    {
        RecordingUi ui;
        QWidget host;
        host.resize(800, 600);
        QtWebEngine engine(test::engineContext(), &host);
        engine.widget()->resize(800, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        engine.Navigate(server.url(QStringLiteral("/text")));
        QTRY_COMPARE_WITH_TIMEOUT(engine.LocationName(), QStringLiteral("Text"), kWait);
        QWebEngineView *view = engine.view();
        QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy(), kWait);
        // Typed as an edit of the user's (the checker looks at edited text only).
        runJs(engine.page(), QStringLiteral("document.getElementById('t').focus();"
                                            "document.execCommand('insertText', false, 'Fehlerr ist ')"));
        QTRY_COMPARE_WITH_TIMEOUT(runJs(engine.page(), QStringLiteral("document.getElementById('t').value")),
                                  QStringLiteral("Fehlerr ist "), kWait);

        QMenu *menu = contextMenuWithSuggestions(view, QPoint(40, 25));
        QVERIFY2(menu, "the misspelt word was never marked");
        QCOMPARE(view->lastContextMenuRequest()->misspelledWord(), QStringLiteral("Fehlerr"));
        const QStringList suggestions = view->lastContextMenuRequest()->spellCheckerSuggestions();
        QVERIFY2(suggestions.contains(QStringLiteral("Fehler")), qPrintable(suggestions.join(QLatin1Char(','))));
        // They stand on top of the menu, before the engine's editing entries.
        QVERIFY2(leadingEntries(menu).contains(QStringLiteral("Fehler")), qPrintable(leadingEntries(menu).join(QLatin1Char(','))));

        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Fehler")) {
                action->trigger();
                break;
            }
        }
        menu->close();
        QTRY_COMPARE_WITH_TIMEOUT(runJs(engine.page(), QStringLiteral("document.getElementById('t').value")),
                                  QStringLiteral("Fehler ist "), kWait);
    }
};

ZARVO_TEST_MAIN(tst_spellcheck_engine)
#include "tst_spellcheck_engine.moc"
