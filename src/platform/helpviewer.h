#pragma once
// HTML Help: shows a CHM help file's default topic in a help window of our own.

#include <QString>

class QWidget;

namespace zarvo {

// Command 0 shows the file's default topic. The result is not looked at by the caller.
int HtmlHelpA(QWidget *owner, const QString &path, int command, int data);

} // namespace zarvo
