#pragma once
// The main function of a test binary whose windows stand on their own floors without the
// program (app/): the forms test's set-up (formsmain.h), the links between the windows, and a
// recorder in place of the program's windows, so that the test links only the window floors it
// tests.

#include "chrome/windows.h"
#include "core/launcher.h"
#include "support/eventwait.h"
#include "support/fakeengine.h"
#include "support/formsmain.h"
#include "support/opener.h"

#include <QStringList>
#include <memory>

namespace zarvo::test {

// Records what a main window asks to open instead of opening it; the shared secondary window
// is a scripted engine of the recorder's own.
class RecordingOpener final : public WindowOpener
{
public:
    QStringList opened;

    WebEngine *showSharedSecondaryWindow() override
    {
        opened << QStringLiteral("shared secondary window");
        if (!m_secondary)
            m_secondary = std::make_unique<FakeEngine>(&m_host);
        return m_secondary.get();
    }
    void openSecondaryWindow(const QString &startingAddress) override
    {
        opened << QStringLiteral("secondary window:") + startingAddress;
    }
    void showStartAddressDialog(const QString &tag) override { opened << QStringLiteral("Form1:") + tag; }
    void showBookmarksDialog(const QString &tag) override { opened << QStringLiteral("Form2:") + tag; }
    void showAboutDialog(QWidget *) override { opened << QStringLiteral("frmAbout1"); }

private:
    QWidget m_host;
    std::unique_ptr<FakeEngine> m_secondary;
};

// The recorder and the program starter of the running test binary.
inline RecordingOpener *&currentOpener()
{
    static RecordingOpener *recorder = nullptr;
    return recorder;
}
inline WindowOpener &opener()
{
    return *currentOpener();
}
inline ProcessLauncher &launcher()
{
    static ProcessLauncher processes;
    return processes;
}

// Beside the window runtime: the start-up main window and the downloads window, and the recorder
// in place of the program's windows.
struct WindowsOfTest
{
    WindowsOfTest() { currentOpener() = &opener; }
    windows::Links links;
    RecordingOpener opener;
};

} // namespace zarvo::test

#define ZARVO_WINDOWS_TEST_MAIN(TestClass) ZARVO_FORMS_TEST_MAIN_WITH(TestClass, zarvo::test::WindowsOfTest)
