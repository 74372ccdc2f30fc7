// JSON text reader: any input reads or fails cleanly, and what was read
// writes back to a text that reads to the same value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/JsonValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    XJsonValue v;
    if (v.ParseAnsi(text.c_str())) {
        const CString json = v.ToJson();
        XJsonValue back;
        if (!back.ParseAnsi(json) || back.ToJson() != json)
            std::abort();
        (void)v.ToString();
        (void)v.ToJsonUtf8();
    }
    XJsonValue u;
    if (u.Parse(text.c_str())) {
        XJsonValue back;
        if (!back.Parse(u.ToJsonUtf8().c_str()) || back.ToJson() != u.ToJson())
            std::abort();
    }
    return 0;
}
