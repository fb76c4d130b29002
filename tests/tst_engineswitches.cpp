// The engine's switches the program sets before the engine starts: the user's own switches stay
// as given, and a feature list of the user's is extended, never replaced by a second one.

#include "app/application.h"

#include <QTest>

using namespace zarvo;

// Compares the switch string that application::engineSwitches builds with the exact text expected
// for it. Each data row pairs what the user gave with the full result, and the test body runs once
// per row, so the order of the switches and the spaces between them count too.
class tst_engineswitches : public QObject
{
    Q_OBJECT

private slots:
    void switches_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("set");
        const QByteArray ours = "--site-per-process --process-per-site";
        const QByteArray noSpare = "--disable-features=SpareRendererForSitePerProcess";
        QTest::newRow("nothing given") << QByteArray() << ours + ' ' + noSpare;
        QTest::newRow("the user's switches first")
            << QByteArray("--disable-gpu --lang=de") << "--disable-gpu --lang=de " + ours + ' ' + noSpare;
        // The user's reversed order stays and neither switch is repeated; only the feature list is
        // added.
        QTest::newRow("site switches given already")
            << QByteArray("--process-per-site --site-per-process")
            << "--process-per-site --site-per-process " + noSpare;
        // The name joins the list where it stands, so --lang=de still follows it.
        QTest::newRow("the user's feature list is extended")
            << QByteArray("--disable-features=Foo,Bar --lang=de")
            << "--disable-features=Foo,Bar,SpareRendererForSitePerProcess --lang=de " + ours;
        // No comma goes before the first name: "--disable-features=" becomes exactly noSpare.
        QTest::newRow("an empty feature list")
            << QByteArray("--disable-features=") << noSpare + ' ' + ours;
        QTest::newRow("the feature turned off already")
            << QByteArray("--disable-features=SpareRendererForSitePerProcess,Foo")
            << "--disable-features=SpareRendererForSitePerProcess,Foo " + ours;
        // Added to A, the name would have no effect, so it goes after B.
        QTest::newRow("of two lists, the engine reads the last")
            << QByteArray("--disable-features=A --disable-features=B")
            << "--disable-features=A --disable-features=B,SpareRendererForSitePerProcess " + ours;
        // The name under --enable-features does not count as turned off, so noSpare is still
        // appended.
        QTest::newRow("enabled features are left alone")
            << QByteArray("--enable-features=SpareRendererForSitePerProcess")
            << "--enable-features=SpareRendererForSitePerProcess " + ours + ' ' + noSpare;
    }

    void switches()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, set);
        QCOMPARE(application::engineSwitches(given), set);
    }
};

QTEST_GUILESS_MAIN(tst_engineswitches)
#include "tst_engineswitches.moc"
