#pragma once
// CBuchungSuche: the user's booking search (a text, an amount or a receipt
// number, optionally one account, the period and a mark colour). One
// process-wide instance; the search dialog edits it, reports and totals
// fill it to show the bookings behind a figure, the journal lists what
// matches.
#include <cstdint>
#include <functional>

#include "dialogs/SuchenDialogWerte.h"
#include "foundation/Zeitraum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CBuchung;
class CWnd;

class CBuchungSuche {
public:
    CBuchungSuche() { Reset(); }

    /// Clears the criteria; the period becomes the current month (its
    /// follow-today flag stays).
    void Reset();
    /// Takes over what the user typed as the search: "45,78" searches the
    /// amount (and shows "45,78 EUR"; grouping marks as in "1.234,56" do not
    /// cut the amount short), up to six digits (with blanks or "#")
    /// also search a receipt number; anything else is a text search.
    void SetSuchtext(const CString& text);
    /// Lets the user edit the criteria in the search dialog (see
    /// SetSuchenDialog). On OK the typed text is taken over as by
    /// SetSuchtext, the kind and the second account are cleared. False,
    /// nothing changed, on Cancel or without a dialog.
    bool EditDialog(CWnd* parent);
    /// True when booking \p b meets the criteria.
    bool Matches(const CBuchung& b) const;
    /// The criteria in words, for journal captions and printouts.
    CString Describe() const;

    CString m_suchtext;
    int32_t m_betrag = 0;          // absolute amount; 0 no amount search
    int32_t m_belegnummer = 0;     // 0 none
    BOOL m_zeitraumAktiv = 0;
    CZeitraum m_zeitraum;
    BOOL m_kontoAktiv = 0;
    int32_t m_konto = 0;           // with m_kontoAktiv; 0: bookings with an empty side
    int32_t m_art = 0;             // 0 any, 1 income, 2 expense
    int32_t m_zweitesKonto = 0;    // a further account that must take part; 0 none
    int32_t m_markierung = -1;     // -1 all, 0 any colour, 1..4 that colour
};

/// The search dialog belongs to the user interface, which installs it at
/// start-up (InstallSuchenDialog); tests may install their own. It runs on
/// the values and returns true on OK with the values read back.
using SuchenDialogFn = std::function<bool(CWnd* parent, SuchenDialogWerte& werte)>;
/// Installs \p dialog (empty: EditDialog changes nothing) and returns the one before.
SuchenDialogFn SetSuchenDialog(SuchenDialogFn dialog);
/// Installs CSuchenDlg (RunSuchenDialog of dialogs/) as the dialog of EditDialog.
void InstallSuchenDialog();

/// The process-wide search criteria.
CBuchungSuche& GetBuchungSuche();

/// The kind the search and the journal filter give a booking: its other
/// account's kind when that is income or expense, else the sign's.
int32_t GetSuchArt(const CBuchung& b);
