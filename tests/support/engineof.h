#pragma once
// The engine of a window, as the kind of engine the test runs: the scripted fake
// (engineOf<FakeEngine>) or Qt WebEngine (engineOf<QtWebEngine>).

#include "browser/frmMain.h"
#include "secondary/frmBrowser.h"

namespace zarvo::test {

inline WebEngine *engineIn(frmMain *w) { return w->WebBrowser1; }
inline WebEngine *engineIn(frmBrowser *w) { return w->brwWebBrowser; }
inline WebEngine *engineIn(WebEngine *engine) { return engine; }

template<class Engine, class Window>
Engine *engineOf(Window *window)
{
    return static_cast<Engine *>(engineIn(window));
}

} // namespace zarvo::test
