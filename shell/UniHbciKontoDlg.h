#pragma once
// CUniHbciKontoDlg: the settings of a FinTS bank account: name and symbol,
// the bank connection (bank code, account number, IBAN and BIC as the bank
// delivers them), the access data (user id, customer id, server address,
// PIN, HBCI version), the date from which statements are fetched, and the
// TAN procedure, which a click sets up with the bank on the spot. The bank
// directory fills server and version from the bank code; "finhelp.txt"
// gives a hint per bank server. The PIN typed here serves this session
// only; it is never stored.
#include <cstdint>

#include "dialogs/NewDialog.h"
#include "fints/FinKontoDaten.h"
#include "foundation/Datum.h"

class CBankingKonto;

class CUniHbciKontoDlg : public CNewDialog
{
public:
    explicit CUniHbciKontoDlg(CWnd* parent);

    CString m_hint;
    CString m_server;
    CString m_blz;
    int32_t m_hbciVersion = 220;
    CString m_kontonummer;
    CString m_benutzer;
    CString m_kundenId;
    CString m_pin;
    CDatum m_abrufAb;
    CString m_name;
    int32_t m_symbol = -1;
    CString m_iban;
    CString m_bic;
    int32_t m_sepaStatus = 0;
    int32_t m_tanVerfahren = 999;
    CString m_tanVerfahrenText;
    CString m_tanMedium;
    CString m_kundensystemId;
    CString m_tanVerfahrenName;
    int32_t m_tanVerfahrenVersion = 0;
    /// What the last access set-up learnt beyond the fields (procedure id,
    /// parameter versions ...); taken over on OK.
    FinKontoDaten m_setup;
    bool m_setupDone = false;

    bool IsSynchronisiert() const { return !m_kundensystemId.IsEmpty() && m_kundensystemId != "0"; }
    void ShowHint();
    void ShowBankHelp(const CString& bankName);
    void ShowIbanBic();
    void ShowTanVerfahren();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSetFocusBlz();
    void OnKillFocusBlz();
    void OnKillFocusKontonummer();
    void OnSymbol();
    void OnCopyIban();
    void OnCopyBic();
    void OnSynchronisieren();
    void DrawBackground(CDC* dc, const RECT& clip) override;
    DECLARE_MESSAGE_MAP()

private:
    void UpdateLinkState();
    void ShowSymbol();
    void CopyMenu(int id, const CString& text);
};

/// The set-up dialog for \p konto; true after OK (the record then holds the
/// new settings, the typed PIN as session PIN only).
bool EditFinTsKonto(CBankingKonto& konto, CWnd* parent);
/// The PIN dialog when \p konto needs the PIN; false when cancelled.
bool AskFinTsPin(CBankingKonto& konto, CWnd* parent);
/// The banking error dialog with the account's name, \p code and \p text.
void ShowBankingFehler(const CBankingKonto& konto, int code, const CString& text, CWnd* parent);
/// The hint of "finhelp.txt" for \p server: the last line whose key occurs
/// in the address, else the "*" line; with a bank name the first heading
/// names the bank. "" without the file.
CString FindBankHelp(const CString& server, const CString& bankName, const char* path = nullptr);
