#include "Form2.h"

#include <QListWidget>

namespace zarvo {

Form2::Form2()
{
    setWindowTitle(QStringLiteral("Lesezeichen"));
    List1 = new QListWidget(client());
}

} // namespace zarvo
