/*
 * Puts the entry dialog behind the cash book's editor hook. Only IDOK copies the state and the
 * document path back; a cancel returns just the split remainder.
 */
#include "shell/BuchungEditor.h"

#include "cashbook/BuchungOps.h"
#include "shell/BuchenEditDlg.h"
#include "shell/BuchungFragenDlg.h"

namespace {

bool RunEntryDialog(CWnd* parent, CBuchung& shown)
{
    // Declared before the dialog, which keeps a reference to it.
    CBuchungFragenDlg fragen(parent);
    CBuchenEditDlg dlg(parent, fragen);
    dlg.LoadBuchung(shown);
    dlg.m_umsatzBuchen = UmsatzBuchenAktiv;
    if (dlg.DoModal() != IDOK) {
        shown.m_splitRest = dlg.m_splitRest;
        return false;
    }
    dlg.StoreInto(shown);
    shown.m_pendingDokument = dlg.m_dokument;
    return true;
}

}  // namespace

void InstallBuchungEditor()
{
    SetBuchungEditor(RunEntryDialog);
}
