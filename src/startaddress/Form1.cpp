#include "Form1.h"

#include <QLineEdit>

namespace zarvo {

Form1::Form1()
{
    setWindowTitle(QStringLiteral("Startadresse ändern"));
    Text1 = new QLineEdit(client());
}

} // namespace zarvo
