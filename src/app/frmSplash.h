#pragma once

#include "forms/forms.h"
#include "forms/layout.h"

class QFrame;
class QLabel;

namespace zarvo {

// The splash screen: no title bar, centred, no way to close it by hand.
class frmSplash : public Form
{
    Q_OBJECT
public:
    explicit frmSplash(forms::Runtime &runtime);

    QFrame *fraMainFrame = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblPlatform = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblCopyrightText = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblCompanyText = nullptr;
    QLabel *lblWarning = nullptr;

    // The frame on the client area, and the controls inside it.
    static const std::vector<layout::Row<frmSplash>> &frameTable();
    static const std::vector<layout::Row<frmSplash>> &controlTable();

protected:
    void Form_Load() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zarvo
