// The start address field reader on any bytes: it never crashes, a field never holds a line
// break, and an address that can be kept reads back as written.

#include "fuzzcheck.h"
#include "startaddress/startaddressfile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto field = zarvo::startaddress::firstField(bytes);
    FUZZ_RULE(field.has_value() == !bytes.isEmpty(), "only zero bytes hold no field");
    if (!field)
        return 0;
    FUZZ_RULE(!field->contains('\r') && !field->contains('\n'), "a field ends at the line's end");
    FUZZ_RULE(field->size() <= bytes.size(), "a field is part of the file");

    const bool keepable = !field->contains(',') && !field->contains('"') && !field->startsWith(' ');
    if (keepable) {
        const auto again = zarvo::startaddress::firstField(*field + "\r\n");
        FUZZ_RULE(again && *again == *field, "a keepable address reads back as written");
    }
    return 0;
}
