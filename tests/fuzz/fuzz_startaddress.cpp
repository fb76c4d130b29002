// The start address field reader on any bytes: it never crashes, only a quoted field holds a
// line break, and an address that can be kept reads back as written.

#include "fuzzcheck.h"
#include "files/startaddressfile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto field = zarvo::startaddress::firstField(bytes);
    FUZZ_RULE(field.has_value() == !bytes.isEmpty(), "only zero bytes hold no field");
    if (!field)
        return 0;
    // A quoted field runs to its closing quote, across line ends too; any other field ends
    // with its line.
    qsizetype start = 0;
    while (start < bytes.size() && bytes[start] == ' ')
        ++start;
    const bool closedQuote = start < bytes.size() && bytes[start] == '"' && bytes.indexOf('"', start + 1) > start;
    if (closedQuote)
        FUZZ_RULE(!field->contains('"'), "a quoted field ends at its closing quote");
    else
        FUZZ_RULE(!field->contains('\r') && !field->contains('\n'), "a field ends at the line's end");
    FUZZ_RULE(field->size() <= bytes.size(), "a field is part of the file");

    const bool keepable = !field->contains(',') && !field->contains('"') && !field->startsWith(' ')
        && !field->contains('\r') && !field->contains('\n');
    if (keepable) {
        const auto again = zarvo::startaddress::firstField(*field + "\r\n");
        FUZZ_RULE(again && *again == *field, "a keepable address reads back as written");
    }
    return 0;
}
