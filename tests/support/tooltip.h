#pragma once
// A tooltip as Qt shows it: read as markup when it looks like markup.

#include <QString>
#include <QTextDocument>

namespace zarvo::test {

inline QString shownAsToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace zarvo::test
