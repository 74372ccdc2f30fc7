#pragma once
// CBelegDoppeltDlg: the receipt number of a booking is already used in its
// numbering scope. "Doppelt verwenden" keeps it twice, "Nachfolgende
// erhöhen" keeps it and has the following numbers moved up by one after
// the save, Cancel returns to the entry dialog.
#include "dialogs/NewDialog.h"

class CBelegDoppeltDlg : public CNewDialog
{
public:
    explicit CBelegDoppeltDlg(CWnd* parent);

    int m_nachfolgendeErhoehen = 0;   ///< 1 after "Nachfolgende erhöhen"

protected:
    void OnNachfolgendeErhoehen();
    DECLARE_MESSAGE_MAP()
};

/// Runs the duplicate-receipt dialog: the answer as a
/// CBuchungFragen::BelegDoppelt (kDoppeltVerwenden, kNachfolgendeErhoehen
/// or kAbbrechen).
int RunBelegDoppeltDlg(CWnd* parent);
