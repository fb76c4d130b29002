#pragma once
// The program's own pages (the error page, the notice for a crashed page, the help viewer's
// notices) are built here, with the one HTML escaping the program uses.

#include <QString>

namespace zarvo::htmlpage {

// Text as it is to be shown in a page or an attribute: no markup, no script, no end of the
// attribute's quotes.
QString escaped(const QString &text);

struct Page
{
    bool doctype = false;        // starts with <!DOCTYPE html>
    bool utf8 = false;           // declares its character set
    QString title;               // plain text; escaped here
    QString bodyAttributes;      // as written in the body tag
    QString body;                // HTML; the caller escapes what it puts in
};

// The page's HTML. The head is left out when the page declares neither a character set nor a
// title.
QString html(const Page &page);

} // namespace zarvo::htmlpage
