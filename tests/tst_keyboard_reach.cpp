// Every command of every window with the keyboard alone: Tab reaches every button, and every menu
// entry has its own access key (or a shortcut), so a user without a mouse, or a screen reader,
// gets to each of them.

#include "chrome/downloadswindow.h"
#include "chrome/browsertools.h"
#include "chrome/findwindow.h"
#include "browser/frmMain.h"
#include "bookmarks/Form2.h"
#include "core/registry.h"
#include "info/frmAbout1.h"
#include "engine/downloads.h"
#include "secondary/frmBrowser.h"
#include "startaddress/Form1.h"
#include "support/fakeengine.h"
#include "support/mainwindow.h"
#include "support/recordingui.h"
#include "support/testenv.h"
#include "support/windowsmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const QString kStart = QStringLiteral("http://start.example/");

// A download that only sits there, for a row of the downloads window.
class StandingDownload final : public Download
{
public:
    explicit StandingDownload(QObject *parent)
        : Download(QStringLiteral("/tmp/daten.bin"), 60000, parent)
    {
        progress(1024, 4096);
    }

private:
    void cancelTransfer() override {}
};

QString describe(const QWidget *w)
{
    QString text = w->objectName();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text += QLatin1Char('"') + (b->text().isEmpty() ? b->accessibleName() : b->text()) + QLatin1Char('"');
    if (text.isEmpty())
        text = QString::fromLatin1(w->metaObject()->className());
    return text;
}

// The widgets Tab gets to, starting where the focus is, until it comes round again.
QSet<QWidget *> tabWalk(QWidget *window)
{
    QSet<QWidget *> seen;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window) {
        // The first widget in the tab order that takes the focus.
        for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    for (int i = 0; i < 400; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window)
            break;
        seen.insert(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return seen;
}

// The access key of a caption: the letter after a single '&'.
QChar accessKey(const QString &caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (caption.at(i + 1) != QLatin1Char('&'))
                return caption.at(i + 1).toLower();
            ++i;
        }
    }
    return {};
}

// Each entry has an access key not shared with another entry of its menu, or a shortcut.
QStringList unreachableEntries(const QList<QAction *> &actions, const QString &where)
{
    QStringList problems;
    QHash<QChar, QString> keys;
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QChar key = accessKey(a->text());
        if (key.isNull()) {
            if (a->shortcut().isEmpty())
                problems << where + QStringLiteral(": \"%1\" has neither access key nor shortcut").arg(a->text());
        } else if (keys.contains(key) && a->shortcut().isEmpty()) {
            problems << where + QStringLiteral(": \"%1\" shares its access key with \"%2\"").arg(a->text(), keys.value(key));
        } else {
            keys.insert(key, a->text());
        }
        if (a->menu())
            problems += unreachableEntries(a->menu()->actions(), where + QLatin1Char('/') + a->text());
    }
    return problems;
}

} // namespace

class tst_keyboard_reach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FakeEngine::install(); }
    void cleanup() { DownloadsWindow::dispose(); }

    void everyCommandCanBeReachedByKeyboard_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *name : {"frmMain", "frmBrowser", "Form1", "Form2", "frmAbout1", "FindWindow", "DownloadsWindow"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyCommandCanBeReachedByKeyboard()
    {
        QFETCH(QString, window);
        TestEnv env;
        registry::Registry registryStore(env.disk());
        RecordingUi ui;
        env.writeStartSite(kStart.toLatin1() + "\r\n");
        QWidget *target = nullptr;
        if (window == QLatin1String("frmMain") || window == QLatin1String("FindWindow")) {
            frmMain *w = loadStartupWindow();
            w->Show();
            target = w;
            if (window == QLatin1String("FindWindow")) {
                w->tools->find();
                QVERIFY(w->tools->findWindow());
                target = w->tools->findWindow();
            }
        } else if (window == QLatin1String("frmBrowser")) {
            auto *w = new frmBrowser(test::runtime());
            w->StartingAddress = kStart;
            w->Show();
            target = w;
        } else if (window == QLatin1String("Form1")) {
            forms::shared<Form1>(test::runtime(), test::disk()).Show();
            target = &forms::shared<Form1>(test::runtime(), test::disk());
        } else if (window == QLatin1String("Form2")) {
            forms::shared<Form2>(test::runtime(), test::disk()).Show();
            target = &forms::shared<Form2>(test::runtime(), test::disk());
        } else if (window == QLatin1String("frmAbout1")) {
            frmAbout1 &about = forms::shared<frmAbout1>(test::runtime(), registryStore, test::launcher());
            about.Show();
            target = &about;
        } else {
            auto *download = new StandingDownload(this);
            DownloadsWindow::instance().add(download);
            target = &DownloadsWindow::instance();
        }
        QVERIFY(QTest::qWaitForWindowExposed(target));

        QStringList problems;
        const QSet<QWidget *> reached = tabWalk(target);
        int buttons = 0;
        for (QAbstractButton *button : target->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(target) || !button->isEnabled() || button->window() != target)
                continue;
            ++buttons;
            if (!reached.contains(button))
                problems << QStringLiteral("Tab does not reach ") + describe(button);
        }
        for (QMenuBar *bar : target->findChildren<QMenuBar *>())
            problems += unreachableEntries(bar->actions(), QStringLiteral("menu bar"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY(buttons >= 2);
    }
};

ZARVO_WINDOWS_TEST_MAIN(tst_keyboard_reach)
#include "tst_keyboard_reach.moc"
