#pragma once
// Text in the ANSI code page of the original Windows program, Windows-1252, so that
// files written there read the same here.

#include <QByteArray>
#include <QString>

namespace zarvo::ansi {

QString decode(const QByteArray &bytes);
// Characters the code page cannot hold become '?'.
QByteArray encode(const QString &text);

} // namespace zarvo::ansi
