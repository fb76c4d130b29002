#pragma once
// Asking a page whether it may close before its window closes: the engine runs the page's
// "beforeunload" handler (QWebEnginePage::RequestClose) and answers with windowCloseRequested
// when the page may go, and with nothing at all when the user chose to stay, which the page's
// leave question tells instead. The wait is bounded: the engine answers for a page that hangs
// after about a second; a page that never answers at all may close after kMostWaitMs.

#include <functional>

namespace zarvo {

class QtEnginePage;

namespace pageclose {

constexpr int kMostWaitMs = 5000; // without an answer, counted afresh after the user's

// True when the page may close. Nothing is asked of a page that has loaded nothing, nor once
// the session has ended (sessionEnded, asked again while the page is waited for).
bool ask(QtEnginePage &page, const std::function<bool()> &sessionEnded);

} // namespace pageclose
} // namespace zarvo
