#pragma once
// The platform's general formatting (a format call with no pattern) for the texts this program
// formats: a hexadecimal text in the BASIC notation "&h..." becomes its value in decimal.

#include <QString>

namespace zarvo::format {

// "&h" (or "&H") with one to four hexadecimal digits is a 16-bit signed number, with five to
// eight a 32-bit signed one, as the BASIC runtime reads such literals: "&h00010A" gives "266",
// "&hFFFF" gives "-1". Any other text is no number and comes back as it is.
QString general(const QString &text);

} // namespace zarvo::format
