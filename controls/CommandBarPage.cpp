/*
 * Keeps one function pointer through which the bar finds the shown page.
 */
#include "controls/CommandBarPage.h"

namespace {
ShownBarPageFn g_shownBarPage = nullptr;
}

void SetShownBarPage(ShownBarPageFn shownPage) { g_shownBarPage = shownPage; }

CWnd* GetShownBarPage() { return g_shownBarPage ? g_shownBarPage() : nullptr; }
