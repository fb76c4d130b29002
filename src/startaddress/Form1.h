#pragma once

#include "platform/forms.h"

#include <QString>

class QLineEdit;

namespace zarvo {

// The start address dialog "Startadresse ändern". (Being built.)
class Form1 : public Form
{
    Q_OBJECT
public:
    Form1();
    // The address of the page the main window showed when the dialog was last opened.
    QString Tag;
    QLineEdit *Text1 = nullptr;
};

} // namespace zarvo
