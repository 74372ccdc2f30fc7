#include "foundation/TrailingNumber.h"

#include <cstring>

#include "foundation/LeadingInt.h"

int32_t GetTrailingNumber(const char* text)
{
    if (!text)
        return 0;
    int i = static_cast<int>(std::strlen(text)) - 1;
    while (i >= 0 && (text[i] < '0' || text[i] > '9'))
        --i;
    for (int taken = 0; i >= 0 && taken < 10; ++taken, --i)
        if ((text[i] < '0' || text[i] > '9') && text[i] != ' ')
            break;
    // i stands on the character where the walk stopped, or before the start.
    return ReadLeadingInt(text + (i < 0 ? 0 : i + 1));
}
