#pragma once
// Text in the ANSI code page of the original Windows program, Windows-1252, so that
// files written there read the same here.

#include <QByteArray>
#include <QString>

namespace zarvo::ansi {

QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype size);
// Characters the code page cannot hold become '?'.
QByteArray encode(const QString &text);
// The same into out, which has room for text.size() bytes; returns the bytes written (fewer
// than text.size() where a surrogate pair became one '?').
qsizetype encodeTo(QStringView text, char *out);

} // namespace zarvo::ansi
