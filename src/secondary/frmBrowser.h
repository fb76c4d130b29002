#pragma once

#include "platform/forms.h"

#include <QString>

namespace zarvo {

class WebEngine;

// The secondary browser window. (Being built.)
class frmBrowser : public Form
{
    Q_OBJECT
public:
    frmBrowser();
    // The address the window opens when it loads; set before it loads.
    QString StartingAddress;
    WebEngine *brwWebBrowser = nullptr;

protected:
    void Form_Load() override;
};

} // namespace zarvo
