#pragma once
// The text of a help file: its pages' character sets, and its contents file, a sitemap of
// nested lists of entries. Pure parsing, no windows and no file access.

#include <QByteArray>
#include <QList>
#include <QString>

namespace zarvo::helpfile {

// Entries of a contents file lie at most this many levels below the top; lists nested deeper
// add no further level.
constexpr int kMaxContentsDepth = 32;

// An entry of the contents: its name, the topic it opens (may be empty) and its sub-entries.
struct ContentsEntry
{
    QString name;
    QString local;
    QList<ContentsEntry> children;
};

// The entries of a contents file's text, nested as its lists are (at most kMaxContentsDepth
// levels). Entries without a name are left out.
QList<ContentsEntry> parseContents(const QString &text);

// A page's or a contents file's text, read as the engine reads the page: in the character set
// it declares or marks, else as Windows-1252.
QString decodePage(const QByteArray &page);
// The character set a page declares (a meta tag or an XML declaration near its start), in
// lower case; empty when it declares none.
QByteArray declaredCharset(const QByteArray &page);
// Whether an object's path names a page (.htm, .html).
bool isPage(const QString &path);

} // namespace zarvo::helpfile
