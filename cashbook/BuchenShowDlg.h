#pragma once
// BuchenShowDlg: the booking card, a read-only view of one booking as seen
// from one account: date, both accounts, amount, VAT, net, text with the
// VAT id or EU country, the mark and the booking's document. From it the
// user goes on to edit ("Bearbeiten", IDOK), prints the card, hands the
// booking to the receipt-pad program or changes the mark, which the caller
// reads back and stores. In attach mode the card only asks whether a
// document is to be attached ("Dokument hinzufügen", IDOK). The card never
// writes a record.
#include "cashbook/Buchung.h"
#include "cashbook/BuchungKarte.h"
#include "dialogs/NewDialog.h"

class BuchenShowDlg : public CNewDialog
{
public:
    explicit BuchenShowDlg(CWnd* parent);

    BOOL m_attachModus = FALSE;
    CBuchungInfo m_buchung;         ///< set through CBuchung::GetInfo
    CString m_dokumentPfad;         ///< full path of the document; empty: none
    CString m_druckText;            ///< the card as mark-up, built on opening
    int32_t m_markierung = 0;       ///< 0 none, 1 red, 2 yellow, 3 green, 4 blue

    void DrawBackground(CDC* dc, const RECT& clip) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDokument();
    void OnDrucken();
    void OnMarkieren();
    void OnHinzufuegen();
    void OnAbbrechen();
    DECLARE_MESSAGE_MAP()

private:
    void ShowDokument();
    void ShowMarkierung();
    void SetImage(UINT id, int32_t symbol);
    /// Screen point under the control \p id, \p gap dialog units below it.
    CPoint MenuPoint(UINT id, int gap);
    void DruckeBuchung();
    void DruckeQuittung();
};
