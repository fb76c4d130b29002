#pragma once
// The engine of a window, as the kind of engine the test runs: the scripted fake
// (engineOf<FakeEngine>) or Qt WebEngine (engineOf<QtWebEngine>). A window that holds the
// other kind stops the test binary with both names: the test set up the wrong engine, and
// every step after would run against an engine it does not know.

#include "browser/frmMain.h"
#include "secondary/frmBrowser.h"

#include <QtGlobal>

namespace zarvo::test {

inline WebEngine *engineIn(frmMain *w) { return w->WebBrowser1; }
inline WebEngine *engineIn(frmBrowser *w) { return w->brwWebBrowser; }
inline WebEngine *engineIn(WebEngine *engine) { return engine; }

template<class Engine, class Window>
Engine *engineOf(Window *window)
{
    WebEngine *held = engineIn(window);
    if (!held)
        return nullptr;
    auto *engine = qobject_cast<Engine *>(held);
    if (!engine)
        qFatal("engineOf: the test asked for the engine %s, but the window holds %s", Engine::staticMetaObject.className(),
               held->metaObject()->className());
    return engine;
}

} // namespace zarvo::test
