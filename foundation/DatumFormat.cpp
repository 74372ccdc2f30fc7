#include "foundation/DatumFormat.h"

#include <atomic>

namespace {
// Set on the user-interface thread, read by workers that format dates.
std::atomic<int> g_datumFormat{0};
} // namespace

int GetDatumFormat()
{
    return g_datumFormat.load(std::memory_order_relaxed);
}

void SetDatumFormat(int format)
{
    g_datumFormat.store(format, std::memory_order_relaxed);
}
