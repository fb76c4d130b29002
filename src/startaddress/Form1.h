#pragma once

#include "files/startaddressfile.h"
#include "forms/forms.h"
#include "forms/layout.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zarvo {

// The start address dialog "Startadresse ändern": type an address or take over the page the
// main window showed, and save it as the start address. Modeless, one at a time. Being a plain
// window, not a QDialog, it has no default or cancel button: Enter and Esc press nothing.
class Form1 : public Form
{
    Q_OBJECT
public:
    // The start address file is written through disk.
    Form1(forms::Runtime &runtime, const core::FileLayer &disk);
    // The address of the page the main window showed when the dialog was last opened.
    QString Tag;

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

    static const std::vector<layout::Row<Form1>> &controlTable();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

private:
    startaddress::StartAddressFile m_startAddressFile;
};

} // namespace zarvo
