#include "dialogs/PageHost.h"

namespace {
CPageHost* g_host = nullptr;
}

void SetPageHost(CPageHost* host) { g_host = host; }

CPageHost* GetPageHost() { return g_host; }
