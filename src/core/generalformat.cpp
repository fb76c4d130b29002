#include "generalformat.h"

#include <cctype>
#include <cstdint>

namespace zarvo::format {

QString general(const QString &text)
{
    if (!text.startsWith(QLatin1String("&h"), Qt::CaseInsensitive))
        return text;
    const QString digits = text.mid(2);
    if (digits.isEmpty() || digits.size() > 8)
        return text;
    for (QChar c : digits)
        if (c.unicode() > 0x7F || !std::isxdigit(c.unicode()))
            return text;
    const uint value = digits.toUInt(nullptr, 16);
    if (digits.size() <= 4)
        return QString::number(static_cast<std::int16_t>(value));
    return QString::number(static_cast<std::int32_t>(value));
}

} // namespace zarvo::format
