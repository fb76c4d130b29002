#include "frmAbout1.h"

#include "platform/appinfo.h"

namespace zarvo {

frmAbout1::frmAbout1() = default;

void frmAbout1::Form_Load()
{
    setWindowTitle(appinfo::title() + QStringLiteral("-Info"));
}

} // namespace zarvo
