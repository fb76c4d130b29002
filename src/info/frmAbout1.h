#pragma once

#include "platform/forms.h"

namespace zarvo {

// The about dialog "ZARVOBrowser mini-Info". (Being built.)
class frmAbout1 : public Form
{
    Q_OBJECT
public:
    frmAbout1();

protected:
    void Form_Load() override;
};

} // namespace zarvo
