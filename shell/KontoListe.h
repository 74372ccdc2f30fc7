#pragma once
// What the lists of ledger accounts share (the chart-of-accounts page, the
// account chooser, the export options): their look, their remembered
// column widths and sort column, and the account records behind their rows,
// edited or added with the account directory following.
#include <cstdint>

#include "platform/Arrays.h"

class CKonto;
class CNewListCtrl3;
class CWnd;

/// No border, the account symbols, grid lines.
void StyleKontoListe(CNewListCtrl3* list);
/// Sizes the columns in characters: \p breiten holds the defaults, one a
/// column, and gets the widths stored for list \p listNumber. Sorts by the
/// stored column.
void RestoreKontoListe(CNewListCtrl3* list, int listNumber, CUIntArray& breiten);
/// Stores the columns' widths, scaled from \p breiten (those given to
/// RestoreKontoListe), and the sort column for list \p listNumber.
void SaveKontoListe(CNewListCtrl3* list, int listNumber, const CUIntArray& breiten);
/// Loads the account record of the list's selected row into \p konto. Its
/// row, or -1 when no row is selected or the record cannot be read.
int LoadSelectedKonto(CNewListCtrl3* list, CKonto& konto);
/// The account editor on \p konto; the changes are written and the account
/// directory follows. False when cancelled or not written.
bool EditKontoRecord(CWnd* parent, CKonto& konto);
/// The account editor on the new account \p konto; it is stored and added
/// to the account directory. False when cancelled or not stored.
bool InsertKontoRecord(CWnd* parent, CKonto& konto);
