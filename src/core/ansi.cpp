#include "ansi.h"

#include <array>

namespace zarvo::ansi {
namespace {

// 0x80..0x9F; the five bytes the code page leaves undefined map to the C1 control of the
// same value, as Windows' own conversion does, so that every byte round-trips.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QString decode(const char *data, qsizetype size)
{
    // Latin-1 is the code page but for 0x80..0x9F; the library's conversion is the fast one,
    // and the few bytes of that range are put right afterwards.
    if (size <= 0)
        return QString(0, Qt::Uninitialized); // empty, not null, as every decoded line
    QString out = QString::fromLatin1(data, size);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        if (d[i] >= 0x80 && d[i] < 0xA0)
            d[i] = kHigh[d[i] - 0x80];
    }
    return out;
}

qsizetype encodeTo(QStringView text, char *out)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    char *o = out;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            ++i; // one character, one replacement
        const int b = byteFor(c);
        *o++ = b < 0 ? '?' : char(b);
    }
    return o - out;
}

QByteArray encode(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(encodeTo(text, out.data()));
    return out;
}

} // namespace zarvo::ansi
