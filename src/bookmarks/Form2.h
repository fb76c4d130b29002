#pragma once

#include "platform/forms.h"

#include <QString>

class QListWidget;

namespace zarvo {

// The bookmarks dialog "Lesezeichen". (Being built.)
class Form2 : public Form
{
    Q_OBJECT
public:
    Form2();
    // The address that "Hinzufügen" adds.
    QString Tag;
    QListWidget *List1 = nullptr;
};

} // namespace zarvo
