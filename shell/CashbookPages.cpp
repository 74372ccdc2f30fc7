#include "shell/ShellPages.h"

#include "cashbook/BuchenDlg.h"
#include "shell/PageRegistry.h"

void RegisterCashbookPages()
{
    // One page class in three modes; the mode is read at construction.
    RegisterPage(kPageBank, [] {
        g_BuchenModus = 1;
        return new CBuchenDlg();
    });
    RegisterPage(kPageCash, [] {
        g_BuchenModus = 0;
        return new CBuchenDlg();
    });
    RegisterPage(kPageOther, [] {
        g_BuchenModus = 2;
        return new CBuchenDlg();
    });
}
