#pragma once
// CSplittenDlg: starts, shows and ends the splitting of one receipt total
// over several bookings. Before a split it asks for the total; while one
// runs it shows the remainder with the link "Splitten beenden" and a
// "Schliessen" button in place of OK and Cancel.
#include <cstdint>

#include "dialogs/NewDialog.h"

class CSplittenDlg : public CNewDialog
{
public:
    explicit CSplittenDlg(CWnd* parent);

    int32_t m_betrag = 0;   ///< the total to split; in split mode the remainder (hundredths)
    int m_splitModus = 0;   ///< 1 while a split runs

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void GetHelpText(UINT nID, CString* text) override;
    void OnBetragKillFocus();
    void OnSplittenBeenden();
    void UpdateRest();
    DECLARE_MESSAGE_MAP()
};

/// Runs the split dialog for the entry dialog. Without a running split
/// (\p splitRest 0) it asks for the total, proposing \p betrag; with one it
/// shows \p splitRest. True after OK or "Splitten beenden": \p splitRest is
/// then the new remainder (0 ends the split, a total above 0 starts one).
/// False after Cancel or "Schliessen": \p splitRest is unchanged.
bool RunSplittenDlg(CWnd* parent, int32_t betrag, int32_t& splitRest);

/// The remainder after a part of \p betrag (either sign) was saved from
/// \p splitRest; never below 0.
int32_t ReduceSplitRest(int32_t splitRest, int32_t betrag);
