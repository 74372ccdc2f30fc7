/*
 * Registers the bank accounts page and gives the home page callbacks that count and list from the
 * stored records at each call.
 */
#include "shell/ShellPages.h"

#include "shell/BankKonten.h"
#include "shell/BankingDlg.h"
#include "shell/BankingKontenDlg.h"
#include "shell/HomeDlg.h"
#include "shell/PageRegistry.h"

void RegisterBankAccountPages()
{
    RegisterPage(kPageBankAccounts, [] { return new BankingKontenDlg(); });
    HomeBankingSource source;
    source.countOpenTransactions = [](CDWordMap& open) { CountOpenUmsaetze(open); };
    source.listBankAccounts = [](CNameValueList& names) { ListBankKonten(names); };
    // Only presets the banking page's static tab and account; it opens no page itself.
    source.selectBankingPage = [](int32_t tab, int32_t kontoId) {
        CBankingDlg::s_Tab = tab;
        CBankingDlg::s_KontoId = kontoId;
    };
    SetHomeBankingSource(std::move(source));
}
