// The leak check's canary: a slot of the engine's loadFinished leaks one object on purpose. In
// the plain build the test passes once the slot has run; in the sanitizer build it must end in a
// leak report that names this file (tests/CMakeLists.txt expects it there). Were the leak not
// reported, the leak check would be blind to everything our code does in the engine's
// callbacks (a page's new windows, downloads, questions, notifications), and the lane would say
// so by failing here.

#include "qtengine/enginecontext.h"
#include "support/testmain.h"

#include <QTest>
#include <QWebEnginePage>
#include <memory>

using namespace zarvo;
using namespace zarvo::test;

namespace {
// Of a size no other allocation of the tests has, so that the report is found by it.
struct Canary
{
    char bytes[4343];
};
Canary *volatile g_lastCanary = nullptr;
} // namespace

class tst_leakcanary : public QObject
{
    Q_OBJECT

private slots:
    void aSlotOfTheEngineLeaksOneObject()
    {
        auto page = std::make_unique<QWebEnginePage>(engineContext().profile());
        bool loaded = false;
        connect(page.get(), &QWebEnginePage::loadFinished, this, [&loaded](bool ok) {
            // The only pointer to it is dropped right away: nothing reaches it at the end.
            g_lastCanary = new Canary;
            g_lastCanary = nullptr;
            loaded = ok;
        });
        page->setHtml(QStringLiteral("<p>Kanarienvogel</p>"));
        QVERIFY(waitFor([&] { return loaded; }, 60000));
    }
};

ZARVO_TEST_MAIN(tst_leakcanary)
#include "tst_leakcanary.moc"
