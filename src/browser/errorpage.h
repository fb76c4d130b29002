#pragma once

#include <QString>

namespace zarvo::errorpage {

// The address of the program's error page for a failed navigation: "about:" followed by the
// page's HTML, with the status code and the failed address. The address is HTML-escaped, so
// it shows as the text it is and cannot add markup or script to the page.
QString address(int StatusCode, const QString &URL);

} // namespace zarvo::errorpage
