/*
 * Composes the German error page as HTML and packs it into an about: address, so that
 * frmMain::ShowErrorPage can show it with an ordinary Navigate and needs no file for it.
 */
#include "errorpage.h"

#include "engine/htmlpage.h"

namespace zarvo::errorpage {

QString address(int StatusCode, const QString &URL)
{
    htmlpage::Page page;
    page.bodyAttributes = QStringLiteral("leftMargin=10 topMargin=10 marginheight=10");
    page.body = QStringLiteral("<p align=center><h2><b>Sorry... Zarvo konnte die angeforderte Seite konnte ")
        + QStringLiteral("nicht laden.</b></h2></p>") + QStringLiteral("<p> </p>")
        + QStringLiteral("<p align=center><h1><font color=red>Fehlercode: ") + QString::number(StatusCode)
        + QStringLiteral("</font></h1><br>") + QStringLiteral("URL: ") + htmlpage::escaped(URL);
    return QStringLiteral("about:") + htmlpage::html(page);
}

} // namespace zarvo::errorpage
