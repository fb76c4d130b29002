// What a page's requests beyond its dialogs get: a server that asks for a certificate of the
// user's gets one chosen by the user or none, and never waits for an answer.

#include "qtengine/enginepage.h"
#include "support/eventwait.h"
#include "support/formsmain.h"
#include "support/recordingui.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const QStringList kOffered = {QStringLiteral("Erika Mustermann"), QStringLiteral("Max Mustermann")};

QPushButton *buttonNamed(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Runs act on the dialog that opens next, once it is open.
void whenDialogOpens(std::function<void(QDialog *)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            act(dialog);
        }
    });
    poll->start(10);
}

} // namespace

class tst_pagerequests : public QObject
{
    Q_OBJECT

private slots:
    // Which certificate the server gets for which request and which choice.
    void clientCertificateAnswer_data()
    {
        QTest::addColumn<bool>("pageOpen");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("choice"); // -1: "Kein Zertifikat"
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("sent"); // -1: none

        QTest::newRow("the user chooses the second") << true << false << kOffered << 1 << true << 1;
        QTest::newRow("the user chooses the first") << true << false << kOffered << 0 << true << 0;
        QTest::newRow("Kein Zertifikat") << true << false << kOffered << -1 << true << -1;
        QTest::newRow("silent: nothing asked, none sent") << true << true << kOffered << 1 << false << -1;
        QTest::newRow("page gone: nothing asked, none sent") << false << false << kOffered << 1 << false << -1;
        QTest::newRow("an answer beyond those offered sends none") << true << false << kOffered << 2 << true << -1;
    }

    void clientCertificateAnswer()
    {
        QFETCH(bool, pageOpen);
        QFETCH(bool, silent);
        QFETCH(QStringList, offered);
        QFETCH(int, choice);
        QFETCH(bool, asked);
        QFETCH(int, sent);

        RecordingUi ui;
        if (choice >= 0)
            ui.clientCertificateAnswer = choice;
        ClientCertificateRequest request;
        request.pageOpen = pageOpen;
        request.silent = silent;
        request.host = QStringLiteral("bank.example");
        request.subjects = offered;
        const std::optional<int> answer = answerClientCertificate(test::runtime().ui.pageDialogs(), request);
        QCOMPARE(answer.value_or(-1), sent);
        const QStringList question = {QStringLiteral("clientcertificate:bank.example:") + offered.join(QLatin1Char('|'))};
        QCOMPARE(ui.events, asked ? question : QStringList());
    }

    // The chooser lists the certificates by their subjects; "Kein Zertifikat" sends none.
    void chooserDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("chosen"); // -1: none
        QTest::newRow("Auswählen, second row") << QStringLiteral("Auswählen") << 1 << 1;
        QTest::newRow("Auswählen, first row") << QStringLiteral("Auswählen") << 0 << 0;
        QTest::newRow("Kein Zertifikat") << QStringLiteral("Kein Zertifikat") << 1 << -1;
    }

    void chooserDialog()
    {
        QFETCH(QString, button);
        QFETCH(int, row);
        QFETCH(int, chosen);
        QWidget window;
        window.show();
        QStringList listed;
        QString title;
        whenDialogOpens([&](QDialog *dialog) {
            title = dialog->windowTitle();
            auto *list = dialog->findChild<QListWidget *>();
            for (int i = 0; list && i < list->count(); ++i)
                listed << list->item(i)->text();
            if (list)
                list->setCurrentRow(row);
            if (QPushButton *b = buttonNamed(dialog, button))
                b->click();
            else
                dialog->reject();
        });
        const std::optional<int> answer = test::runtime().ui.pageDialogs().chooseClientCertificate(&window, QStringLiteral("bank.example"), kOffered);
        QCOMPARE(title, QStringLiteral("Zertifikat auswählen"));
        QCOMPARE(listed, kOffered);
        QCOMPARE(answer.value_or(-1), chosen);
    }

    // The window closes while the chooser is open: the chooser goes with it, and the answer is
    // none.
    void chooserWindowClosesWhileAsking()
    {
        auto *window = new QWidget;
        window->show();
        QPointer<QDialog> seen;
        whenDialogOpens([&](QDialog *dialog) {
            seen = dialog;
            delete window;
        });
        const std::optional<int> answer = test::runtime().ui.pageDialogs().chooseClientCertificate(window, QStringLiteral("bank.example"), kOffered);
        QVERIFY(!answer);
        QVERIFY(!seen);
    }
};

ZARVO_FORMS_TEST_MAIN(tst_pagerequests)
#include "tst_pagerequests.moc"
