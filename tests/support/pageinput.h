#pragma once
// The user's clicks and keys in a page of the real engine. A page that has just loaded may not
// take a click yet: the first click waits until the page takes input, and the page counts the
// presses it gets, so a click is repeated only when the page never saw it, never doubled.

#include "qtengine/qtwebengine.h"
#include "support/eventwait.h"
#include "support/pagescript.h"

#include <QTest>
#include <QWebEngineView>
#include <functional>

namespace zarvo::test {

// Where the page's own input arrives: the view's focus proxy once the engine has made it.
inline QWidget *pageInput(QWebEngineView *view)
{
    zarvo::test::waitFor([&] { return view->focusProxy() != nullptr; }, 20000);
    return view->focusProxy() ? view->focusProxy() : view;
}

// Clicks at where (in the view) until the page has seen a click; done, when given, tells
// that the click has had its effect. True when it had.
inline bool clickPage(QWebEngineView *view, QPoint where, const std::function<bool()> &done = {})
{
    QWebEnginePage *page = view->page();
    runJs(page, QStringLiteral("if (window.presses === undefined) { window.presses = 0;"
                               " document.addEventListener('mousedown', () => ++window.presses, true); } 1"));
    const auto seen = [&] { return runJs(page, QStringLiteral("window.presses")) != QLatin1String("0"); };
    // After a navigation the engine holds back the page's frames, and drops the user's input,
    // until the page has painted some content or half a second has passed.
    zarvo::test::waitFor([&] {
        return runJs(page, QStringLiteral("performance.getEntriesByName('first-contentful-paint').length > 0"
                                          " || performance.now() > 1000")) == QLatin1String("true");
    }, 5000);
    for (int attempt = 0; attempt < 5; ++attempt) {
        QTest::mouseClick(pageInput(view), Qt::LeftButton, {}, where);
        if (zarvo::test::waitFor([&] { return done ? done() : seen(); }, 5000))
            return true;
        if (seen())
            break;
    }
    return done ? zarvo::test::waitFor(done, 20000) : seen();
}

// Clicks into the text field with the id field at where, and types text into it, as a user
// does: the page then counts as used, and may ask before it is left.
inline bool typeIntoPage(QWebEngineView *view, QPoint where, const QString &field, const QString &text)
{
    QWebEnginePage *page = view->page();
    const QString active = QStringLiteral("document.activeElement && document.activeElement.id");
    if (!clickPage(view, where, [&] { return runJs(page, active) == field; }))
        return false;
    QTest::keyClicks(pageInput(view), text);
    const QString value = QStringLiteral("document.getElementById('%1').value").arg(field);
    return zarvo::test::waitFor([&] { return runJs(page, value) == text; }, 20000);
}

} // namespace zarvo::test
