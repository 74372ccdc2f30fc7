#pragma once
// BuchungMultiEditDlg: several selected bookings changed at once. It edits
// only what the bookings of a series share - ledger account, VAT rate, EU
// country, mark and document - and shows the count, the date range and the
// finance account as a summary; date, text, amount, receipt number and
// finance account are never changed. A value that differs between the
// bookings starts empty (or "not the same") and, left so, leaves each
// booking's own value alone.
#include <cstdint>

#include "controls/AutoComboBox2.h"
#include "dialogs/NewDialog.h"
#include "documents/PdfViewCtrl.h"
#include "foundation/Zeitraum.h"
#include "platform/Arrays.h"

class CBuchung;
class CBuchungFragen;

class BuchungMultiEditDlg : public CNewDialog
{
public:
    /// \p fragen answers the account creation on OK; it must outlive the dialog.
    BuchungMultiEditDlg(CWnd* parent, CBuchungFragen& fragen);

    /// Takes booking \p b into the common values; once per selected booking
    /// before the dialog runs.
    void AddBuchung(const CBuchung& b);
    /// After IDOK: gives \p b the values set in the dialog. True when \p b
    /// changed and must be saved. A new common document is copied into the
    /// documents folder once, for the first booking that takes it.
    bool ApplyToBuchung(CBuchung& b);

    int m_anzahl = 0;
    CZeitraum m_zeitraum;             ///< earliest and latest booking date
    int32_t m_gegenkonto = 0;         ///< 0: none or not the same
    CString m_kontoText;
    int32_t m_euLand = -1;            ///< -1 none, -2 not the same
    int32_t m_markierung = 0;         ///< -1 not the same
    int32_t m_ustSatz = -1;           ///< -1 not the same (the field is empty)
    int32_t m_finanzkonto = 0;        ///< -1 not the same
    int32_t m_art = 0;                ///< common kind; -1 not the same
    BOOL m_ustAn = 1;                 ///< option 5
    CString m_dokument;               ///< full path of the common document; "" none
    BOOL m_dokumenteVerschieden = 0;  ///< the bookings carry different documents

    void DrawBackground(CDC* dc, const RECT& clip) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    // Each field's kill-focus handler reads that field alone; the rate is
    // refused when it is left.
    void OnKontoKillFocus();
    void OnMwStKillFocus();
    void OnKontoWaehlen();
    void OnEuLand();
    void OnMarkierung();
    void OnDokumentMenu();
    void OnPdfWaehlen();
    void OnDokumentScannen();
    void OnDokumentEinfuegen();
    void OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI);
    void OnDokumentKopieren();
    void OnUpdateDokument(CCmdUI* pCmdUI);
    void OnDokumentAnzeigen();
    void OnDokumentDrucken();
    void OnDokumentDoppelklick();
    void OnDokumentEntfernen();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEuLandVisibility();
    void UpdateEuLandLink();
    void UpdateMarkierungButton();
    void UpdateDokument();
    /// \p pfad ("" none) becomes the common document of every booking.
    void SetDokument(const CString& pfad);
    /// The rate of the common EU country for \p konto; \p ohneLand with no
    /// or mixed country.
    int32_t EuLandSatz(int32_t konto, int32_t ohneLand) const;

    CBuchungFragen& m_fragen;
    CAutoComboBox2 m_kontoCombo;
public:
    CPdfViewCtrl m_vorschau;          ///< the common document's first page (control 1224)
};

/// Installs the series dialog as the booking operations' several-booking
/// edit (EditMarkierteBuchungen).
void InstallBuchungMultiEdit();
