#include "dialogs/PageHost.h"

#include "controls/CommandBarPage.h"
#include "dialogs/MainChildDlg.h"

namespace {
CPageHost* g_host = nullptr;

/// The command bar's question for the page shown now.
CWnd* ShownPageOfHost()
{
    return g_host ? g_host->GetShownPage() : nullptr;
}
}  // namespace

void SetPageHost(CPageHost* host)
{
    g_host = host;
    SetShownBarPage(ShownPageOfHost);
}

CPageHost* GetPageHost() { return g_host; }
