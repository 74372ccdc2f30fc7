#pragma once
// COptionDruckenDlg: how evaluations are printed: page margins, the smallest
// font size of printed lists, the line colour, receipt numbers on documents
// and their size, the separator of CSV exports and an extra header line.
// EditPrintOptions loads the values from the open file, runs the dialog and
// stores them; the print code reads them through the process-wide values
// of store/DataFile.h.
#include <cstdint>

#include "dialogs/NewDialog.h"

class COptionDruckenDlg : public CNewDialog
{
public:
    explicit COptionDruckenDlg(CWnd* parent);

    int32_t m_links = 10;
    int32_t m_oben = 10;
    int32_t m_rechts = 10;
    int32_t m_unten = 10;
    int32_t m_mindestGroesse = 8;
    int32_t m_belegGroesse = 20;
    int m_belegImDruck = 0;
    int32_t m_trennzeichen = 0;    ///< CSV exports: 0 tab, 1 semicolon
    int32_t m_linienfarbe = 0;     ///< index: light grey, grey, black, blue
    CString m_kopfzeile;

    /// Longest extra header line.
    static constexpr int kMaxKopfzeile = 100;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnRandKillFocus(UINT id);
    void OnBelegImDruck();
    void OnTrennzeichen();
    DECLARE_MESSAGE_MAP()

private:
    int32_t* RandOf(UINT id);
    void ShowTrennzeichen();
    void EnableBelegGroesse();
};

/// Runs the print options over \p parent with the open file's values. After
/// OK stores options 2, 23, 24, 32, 33 and 44 and data.ini "Trennzeichen",
/// and updates the process-wide font size, line colour and header text;
/// true then. Cancel changes nothing: false.
bool EditPrintOptions(CWnd* parent);
