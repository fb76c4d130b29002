/*
 * Assembles a complete HTML page as one string from the parts of a Page, escaping the title but
 * inserting the body and its attributes unchanged.
 */
#include "htmlpage.h"

namespace zarvo::htmlpage {

QString escaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // toHtmlEscaped() leaves the apostrophe alone. It is replaced afterwards, because the
    // ampersand of its entity would otherwise be escaped again.
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString html(const Page &page)
{
    QString out;
    if (page.doctype)
        out += QStringLiteral("<!DOCTYPE html>");
    out += QStringLiteral("<html>");
    if (page.utf8 || !page.title.isEmpty()) {
        out += QStringLiteral("<head>");
        if (page.utf8)
            out += QStringLiteral("<meta charset=\"utf-8\">");
        if (!page.title.isEmpty())
            out += QStringLiteral("<title>") + escaped(page.title) + QStringLiteral("</title>");
        out += QStringLiteral("</head>");
    }
    out += QStringLiteral("<body");
    if (!page.bodyAttributes.isEmpty())
        out += QLatin1Char(' ') + page.bodyAttributes;
    out += QLatin1Char('>') + page.body + QStringLiteral("</body></html>");
    return out;
}

} // namespace zarvo::htmlpage
