#pragma once
// Runs a script in a page of the real engine and waits for its answer.

#include "support/eventwait.h"

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <memory>
#include <utility>

namespace zarvo::test {

inline QString runJs(QWebEnginePage *page, const QString &script)
{
    // The answer may come after the wait has given up: it is kept off the stack.
    auto answer = std::make_shared<std::pair<bool, QString>>(false, QString());
    page->runJavaScript(script, [answer](const QVariant &v) { *answer = {true, v.toString()}; });
    if (!zarvo::test::waitFor([&] { return answer->first; }, 10000))
        qWarning("the page gave no answer to the script within 10 s: %s", qPrintable(script.left(80)));
    return answer->second;
}

inline QString pageText(QWebEnginePage *page)
{
    auto answer = std::make_shared<std::pair<bool, QString>>(false, QString());
    page->toPlainText([answer](const QString &t) { *answer = {true, t}; });
    if (!zarvo::test::waitFor([&] { return answer->first; }, 10000))
        qWarning("the page gave no text within 10 s");
    return answer->second;
}

} // namespace zarvo::test
