// Binary JSON reader: any buffer reads or fails without reading past its
// end, and a value read once encodes and decodes to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "foundation/ByteArray.h"
#include "foundation/JsonValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteArray in;
    in.Append(data, static_cast<int>(size));
    XJsonValue v;
    if (!v.FromBson(in))
        return 0;
    ByteArray once;
    v.WriteBson(once);
    XJsonValue back;
    if (!back.FromBson(once))
        std::abort();
    ByteArray twice;
    back.WriteBson(twice);
    if (!(once == twice) || back.ToJson() != v.ToJson())
        std::abort();
    return 0;
}
