#pragma once

#include "forms/forms.h"
#include "forms/layout.h"

#include <QString>
#include <array>

class QLabel;
class QPushButton;

namespace zarvo {

class Launcher;
namespace registry {
class Registry;
}

// The about dialog "ZARVOBrowser mini-Info": shown modally over the main window whose help
// menu opened it; its "System-Info..." button starts the system's information tool.
class frmAbout1 : public Form
{
    Q_OBJECT
public:
    // registry names the information tool, launcher starts it.
    frmAbout1(forms::Runtime &runtime, registry::Registry &registry, Launcher &launcher);

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
    std::array<QWidget *, 2> Line1 = {}; // the separator: element 0 white, element 1 grey

    static const std::vector<layout::Row<frmAbout1>> &controlTable();

    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Starts the system information tool that the registry names, or says that there is none.
    void StartSysInfo();
    // Reads one registry value as text into KeyVal; false (and KeyVal empty) when the key or
    // the value cannot be read. A value of zero bytes raises a failure instead.
    bool GetKeyValue(const qint32 &KeyRoot, const QString &KeyName, const QString &SubKeyRef, QString &KeyVal);

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    registry::Registry &m_registry;
    Launcher &m_launcher;
};

} // namespace zarvo
