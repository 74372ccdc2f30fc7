/*
 * Finds the computer's short name and keeps it for the process. The getter and the override setter
 * share one NameState under its mutex, and both pass their names through ShortenComputerName. An
 * override that is not empty wins over the cached host name.
 */
#include "foundation/ComputerName.h"

#include <cstdint>
#include <mutex>
#include <unistd.h>

#include "platform/Cp1252.h"

namespace {

struct NameState {
    std::mutex mutex;
    CString cached;
    CString override;
};

NameState& State()
{
    static NameState state;
    return state;
}

CString ReadHostName()
{
    char buffer[256] = {};
    // gethostname may leave a cut name without a terminator; the zeroed buffer and the byte held
    // back supply one.
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return CString();
    return CString(Utf8ToCp1252(buffer));
}

}  // namespace

CString ShortenComputerName(const CString& hostName)
{
    CString name = hostName;
    const int dot = name.Find('.');
    if (dot >= 0)
        name.Truncate(dot);
    if (name.GetLength() <= 15)
        return name;
    uint32_t hash = 2166136261u;  // FNV-1a over the whole short name
    for (int i = 0; i < name.GetLength(); ++i) {
        hash ^= static_cast<unsigned char>(name[i]);
        hash *= 16777619u;
    }
    CString result;
    // 10 characters, the dash and 4 digits make the limit of 15; the mask keeps the hash to 4
    // digits.
    result.Format("%s-%04X", name.Left(10).GetString(), static_cast<unsigned>(hash & 0xFFFF));
    return result;
}

CString GetComputerNameCached()
{
    NameState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.override.IsEmpty())
        return state.override;
    if (state.cached.IsEmpty())
        state.cached = ShortenComputerName(ReadHostName());
    return state.cached;
}

void SetComputerNameOverride(const char* name)
{
    NameState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.override = ShortenComputerName(CString(name));
}
