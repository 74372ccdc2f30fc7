#pragma once
// CBuchenEditDlg: the dialog in which one booking is typed in or changed.
// It shows the booking from the finance account in its heading; the user
// types date, receipt number, account, amount, VAT rate and text with the
// keyboard alone and books with Enter. OK runs the entry checks
// (CEingabePruefung) and ends only when all passed; a refusal tells why,
// puts the focus on the field to correct and colours it. The dialog never
// stores the booking: the caller takes the state back after IDOK
// (StoreInto) and saves it.
#include <cstdint>

#include "controls/AutoComboBox2.h"
#include "controls/DateEditCtrl.h"
#include "dialogs/NewDialog.h"
#include "documents/PdfViewCtrl.h"
#include "foundation/Datum.h"

class CBuchung;
class CBuchungFragen;

/// The side of the booking being entered (0 Einnahme, 1 Ausgabe). It
/// outlives the dialog, so a new booking starts on the side of the last one.
extern BOOL AusgabeGewaehlt;

class CBuchenEditDlg : public CNewDialog
{
public:
    /// \p fragen answers the questions of the entry checks; it must outlive
    /// the dialog.
    CBuchenEditDlg(CWnd* parent, CBuchungFragen& fragen);

    /// Fills the state from \p b (the amount without sign; its sign sets
    /// AusgabeGewaehlt unless it is 0).
    void LoadBuchung(const CBuchung& b);
    /// Copies the state of a confirmed dialog into \p b: the signed amount
    /// follows AusgabeGewaehlt. True when a stored field changed.
    bool StoreInto(CBuchung& b) const;

    COLORREF m_rahmenAusgabe;            ///< frame colour while the type is Ausgabe
    COLORREF m_rahmenEinnahme;           ///< the same for Einnahme
    int32_t m_finanzkonto = 0;
    int32_t m_gegenkonto = 0;
    DWORD m_id = 0;                      ///< record id; 0 for a new booking
    int32_t m_euLand = -1;
    int32_t m_markierung = 0;
    BOOL m_autoTyp = 1;                  ///< data.ini "AutoChangeTyp"
    BOOL m_ustAn = 1;                    ///< option 5
    BOOL m_ziffernblock = 0;             ///< data.ini "Ziffernblock"
    BOOL m_umsatzBuchen = 0;             ///< a bank transaction is booked
    int32_t m_umsatzId = 0;              ///< the record id of that transaction
    BOOL m_nachfolgendeErhoehen = 0;     ///< output: "Nachfolgende erhöhen" was chosen
    int32_t m_splitRest = 0;
    BOOL m_splitVerbergen = 0;
    int32_t m_belegAlt = 0;              ///< the receipt number at opening
    CString m_kontoText;
    CString m_text;
    int32_t m_belegnummer = 0;
    int32_t m_betrag = 0;                ///< never negative inside the dialog
    int32_t m_ustSatz = 0;
    CDatum m_datum;
    CString m_dokument;
    int m_lernen = 0;                    ///< check box 1138

    void DrawBackground(CDC* dc, const RECT& clip) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnTypTab();
    // A field's kill-focus handler reads that field alone (UpdateField);
    // one that can refuse its text refuses it when it is left.
    void OnKontoKillFocus();
    void OnBetragKillFocus();
    void OnEditKillFocus();
    void OnBelegKillFocus();
    void OnTextSetFocus();
    void OnNaechsteBeleg();
    void OnKalender();
    void OnRechner();
    void OnWechsel();
    void OnMarkierung();
    // The attached document (BuchenEditDokument.cpp).
    void OnDokumentLink();
    void OnPdfWaehlen();
    void OnDokumentEinfuegen();
    void OnDokumentScannen();
    void OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI);
    void OnDokumentKopieren();
    void OnUpdateDokumentKopieren(CCmdUI* pCmdUI);
    void OnDokumentAnzeigen();
    void OnDokumentDrucken();
    void OnDokumentDoppelklick();
    void OnDokumentEntfernen();
    /// "Quittung": the shown values go to the receipt-pad program, whose
    /// end posts ID_BE_QUITTUNG_FERTIG back to the dialog.
    void OnQuittung();
    /// The receipt pad's PDF becomes the document (exit code 1 only).
    void OnQuittungFertig();
    void OnSplitten();
    void OnKontoWaehlen();
    void OnEuLand();
    void OnMwStKillFocus();
    void GetHelpText(UINT nID, CString* text) override;
    DECLARE_MESSAGE_MAP()

private:
    void SetTyp(BOOL typ);
    /// While a bank transaction is booked: 20 pixels taller, with check box
    /// 1138; 20 more above it with the note of a transaction in another
    /// currency (\p hinweis, "" for none).
    void GrowForUmsatz(const CString& hinweis);
    /// The type switch of a chosen or typed account \p konto (new bookings only).
    void SwitchTypForKonto(int32_t konto);
    void UpdateKontoControls();
    void UpdateMarkierungButton();
    /// "Splitten", or "noch" and the remainder on the type's tint.
    void UpdateSplittenButton();
    /// The EU link: the country's name and code, or "Kein EU-Land" in red.
    void UpdateEuLandLink();
    /// The other account is an income account taxed at another EU country's rate.
    bool IsEuAnderesLandKonto() const;
    /// The rate of the chosen EU country for the other account (reduced
    /// when the account asks for it); \p ohneLand when no country is chosen.
    int32_t EuLandSatz(int32_t ohneLand) const;
    void DrawTypFrame(CDC* dc);
    /// The document link shows the attached file's name, or "Dokument...";
    /// the preview shows the file's first page.
    void UpdateDokument();
    /// \p pfad becomes the document; for a new booking without amount the
    /// receipt's date, gross total, VAT rate and side are read from it
    /// (ErkenneDokument) and shown.
    void TakeDokument(const CString& pfad);
    /// Fills date, amount, VAT rate (when none is set) and side from the
    /// receipt's recognised values; only for a new booking whose amount is
    /// 0. False when nothing was taken (also for an unreadable PDF).
    bool ErkenneDokument();

    CBuchungFragen& m_fragen;
    DateEditCtrl m_datumCtrl;
    CAutoComboBox2 m_kontoCombo;
public:
    CPdfViewCtrl m_vorschau;             ///< the document's first page (control 1224)
};

/// The new-booking loop of a book: opens the entry dialog with a fresh
/// booking of \p finanzkonto dated today, stores every confirmed booking
/// (receipt numbers moved up when asked, locks moved forward) and opens the
/// next empty entry until the user closes the dialog. The count stored.
/// While a split runs, every next entry proposes the remainder with the
/// date, account, receipt number, VAT rate and side of the part before.
int EnterNewBuchungen(CWnd* parent, int32_t finanzkonto, CBuchungFragen& fragen);
