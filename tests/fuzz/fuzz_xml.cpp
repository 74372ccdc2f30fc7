// XML reader: any text reads or fails cleanly; the result writes as JSON
// that reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/JsonValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    XJsonValue v;
    if (v.ParseXmlAnsi(text.c_str())) {
        XJsonValue back;
        if (!back.ParseAnsi(v.ToJson()))
            std::abort();
    }
    XJsonValue u;
    (void)u.ParseXml(text.c_str());
    return 0;
}
