#pragma once
// CUstIDDlg: asks for the partner's VAT identification number when a
// booking goes to a tax-free intra-EU account. "Übernehmen" takes the id
// (only while one is typed), "Keine ID eintragen" goes on without one,
// Cancel returns to the entry dialog.
#include <cstdint>

#include "dialogs/NewDialog.h"

class CUstIDDlg : public CNewDialog
{
public:
    /// The longest id the edit takes.
    static constexpr int kMaxLaenge = 15;

    explicit CUstIDDlg(CWnd* parent);

    int32_t m_kontonummer = 0;   ///< the booking's ledger account
    CString m_ustId;             ///< the VAT id; empty after "Keine ID eintragen"

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnIdChange();
    void OnKeineId();
    DECLARE_MESSAGE_MAP()

private:
    void EnableOk();
};

/// Runs the VAT-id dialog for a booking on ledger account \p konto. False
/// after Cancel; true with the id in \p id, or with an empty \p id after
/// "Keine ID eintragen". The id is at most 15 characters, without spaces
/// around it.
bool RunUstIDDlg(CWnd* parent, int32_t konto, CString& id);
