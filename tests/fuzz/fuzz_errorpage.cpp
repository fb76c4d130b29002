// The error page composer on any address: no '<' or '"' of the address reaches the markup
// unescaped, and the fixed pieces stay in place.

#include "browser/errorpage.h"
#include "fuzzcheck.h"
#include "core/ansi.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int32_t code = 0;
    if (size >= 4) {
        std::memcpy(&code, data, 4);
        data += 4;
        size -= 4;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Half the inputs as UTF-8, half as the ANSI code page, so every character can appear.
    const QString url = (code & 1) ? QString::fromUtf8(bytes) : zarvo::ansi::decode(bytes);
    const QString page = zarvo::errorpage::address(code, url);

    const QString head = QStringLiteral("about:<html><body leftMargin=10 topMargin=10 marginheight=10>");
    const QString tail = QStringLiteral("</body></html>");
    FUZZ_RULE(page.startsWith(head), "the page starts with its fixed pieces");
    FUZZ_RULE(page.endsWith(tail), "the page ends with its fixed piece");
    const QString codeText = QStringLiteral("Fehlercode: ") + QString::number(code) + QStringLiteral("</font></h1><br>URL: ");
    const qsizetype at = page.indexOf(codeText);
    FUZZ_RULE(at > 0, "the status code stands in its place");
    const QString shown = page.mid(at + codeText.size(), page.size() - at - codeText.size() - tail.size());
    FUZZ_RULE(!shown.contains(QLatin1Char('<')), "no '<' of the address reaches the markup");
    FUZZ_RULE(!shown.contains(QLatin1Char('"')), "no '\"' of the address reaches the markup");
    FUZZ_RULE(!shown.contains(QLatin1Char('>')), "no '>' of the address reaches the markup");
    return 0;
}
