#pragma once
// CUniPaypalDlg and UniStripeDlg: the settings of a PayPal account (name,
// symbol, online or file, fees, API access, fetch-from date, sandbox) and
// of a Stripe account (name, symbol, secret key, fetch-from date).
// CBankingKontoUi copies the account's fields in and back on OK.
#include "dialogs/NewDialog.h"
#include "foundation/Datum.h"

class CUniPaypalDlg : public CNewDialog
{
public:
    explicit CUniPaypalDlg(CWnd* parent);
    ~CUniPaypalDlg() override;

    int m_symbol = -1;
    CString m_bezeichnung;
    int m_paypalDatei = 0;   ///< combo index: 0 online, 1 from files
    BOOL m_gebuehrenIgnorieren = TRUE;
    BOOL m_sandbox = FALSE;
    CString m_email;
    CString m_apiBenutzer;
    CString m_apiPasswort;
    CString m_apiSignatur;
    CDatum m_abrufDatum;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnArtChanged();
    void OnSymbolWaehlen();
    void OnSymbolEntfernen();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateStates();
    bool Refuse(UINT message, int control);
};

class UniStripeDlg : public CNewDialog
{
public:
    explicit UniStripeDlg(CWnd* parent);
    ~UniStripeDlg() override;

    int m_symbol = -1;
    CString m_bezeichnung;
    CString m_key;
    CDatum m_abrufDatum;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSymbolWaehlen();
    void OnSymbolEntfernen();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSymbol();
};
