#pragma once

#include "platform/forms.h"
#include "platform/layout.h"

class QFrame;
class QLabel;

namespace zarvo {

// The splash screen: no title bar, centred, no way to close it by hand.
class frmSplash : public Form
{
    Q_OBJECT
public:
    frmSplash();

    QFrame *fraMainFrame;
    QLabel *lblProductName;
    QLabel *Image1;
    QLabel *lblPlatform;
    QLabel *lblVersion;
    QLabel *lblCopyright;
    QLabel *lblCopyrightText;
    QLabel *lblCompany;
    QLabel *lblCompanyText;
    QLabel *lblWarning;

    static const std::vector<layout::Control> &controlTable();

protected:
    void Form_Load() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zarvo
