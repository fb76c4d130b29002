#include "errorpage.h"

namespace zarvo::errorpage {

QString address(int StatusCode, const QString &URL)
{
    QString shownUrl = URL.toHtmlEscaped();
    shownUrl.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return QStringLiteral("about:") + QStringLiteral("<html>")
        + QStringLiteral("<body leftMargin=10 topMargin=10 marginheight=10>")
        + QStringLiteral("<p align=center><h2><b>Sorry... Zarvo konnte die angeforderte Seite konnte ")
        + QStringLiteral("nicht laden.</b></h2></p>") + QStringLiteral("<p> </p>")
        + QStringLiteral("<p align=center><h1><font color=red>Fehlercode: ") + QString::number(StatusCode)
        + QStringLiteral("</font></h1><br>") + QStringLiteral("URL: ") + shownUrl + QStringLiteral("</body></html>");
}

} // namespace zarvo::errorpage
