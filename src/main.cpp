#include "app/application.h"
#include "app/module1.h"
#include "platform/forms.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    zarvo::application::setUp(app);

    if (zarvo::application::sandboxUnavailableAsRoot()) {
        const QString text = QString::fromUtf8(zarvo::application::sandboxMessage());
        std::fprintf(stderr, "%s\n", zarvo::application::sandboxMessage());
        QMessageBox::critical(nullptr, QStringLiteral("ZARVOBrowser mini"), text);
        return 1;
    }

    zarvo::forms::setOnEmpty([] { QCoreApplication::quit(); });
    zarvo::application::closeWindowsOnTermination();
    zarvo::Module1::Main();
    const int result = zarvo::WindowList::Count() == 0 ? 0 : app.exec();
    zarvo::application::tearDown();
    return result;
}
