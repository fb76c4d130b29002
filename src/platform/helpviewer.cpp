#include "helpviewer.h"

namespace zarvo {

int HtmlHelpA(QWidget *owner, const QString &path, int command, int data)
{
    Q_UNUSED(owner);
    Q_UNUSED(path);
    Q_UNUSED(command);
    Q_UNUSED(data);
    return 0; // the help viewer is being built
}

} // namespace zarvo
