#pragma once
// How one window reaches another without knowing its class: the start-up main window as the
// dialogs that change it see it, and the windows a main window opens from its buttons and
// menus, through the opener it is made with. The program (app/) provides both.

#include "core/current.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace zarvo {

class WebEngine;

// The start-up main window as the start address and bookmarks dialogs see it.
class StartupWindow
{
public:
    virtual void setStartAddress(const QString &address) = 0;
    virtual WebEngine *engine() = 0;

protected:
    ~StartupWindow() = default;
};

// The windows a main window opens.
class WindowOpener
{
public:
    // The shared secondary window, shown; returns its engine.
    virtual WebEngine *showSharedSecondaryWindow() = 0;
    // A new secondary window, shown, that starts at the given address.
    virtual void openSecondaryWindow(const QString &startingAddress) = 0;
    // The shared start address and bookmarks dialogs, loaded with the caller's current address
    // in their Tag, shown modeless.
    virtual void showStartAddressDialog(const QString &tag) = 0;
    virtual void showBookmarksDialog(const QString &tag) = 0;
    // The about dialog, modal to owner.
    virtual void showAboutDialog(QWidget *owner) = 0;

protected:
    ~WindowOpener() = default;
};

class DownloadsWindow;

namespace windows {

// The links of the program that runs; the program's owner makes one, as does a test that
// opens windows. A current one, as the start-up main window and the downloads window are each
// the one of their kind that the dialogs and every browser window reach.
class Links : public core::Current<Links>
{
public:
    static constexpr const char *kKind = "set of window links";
    ~Links();

    QPointer<QWidget> startup;
    QPointer<DownloadsWindow> downloads;
};

// The start-up main window; null before it is made and once it has closed. window is a
// QWidget that also implements StartupWindow.
StartupWindow *startupWindow();
QWidget *startupWidget();
void setStartupWindow(QWidget *window);

} // namespace windows
} // namespace zarvo
