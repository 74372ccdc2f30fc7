#pragma once
// What the journal shows of a booking, without a window: the column kinds
// of a mode, their default widths, alignments and sort kinds, the text of
// every cell of one booking, and which bookings a mode lists. CJournalDlg
// fills its list from here.
#include <vector>

#include "platform/CString.h"

class CBuchung;
class CBuchungSuche;
class CJournalFilter;
class CZeitraum;

struct CJournalZeile {
    /// Column kinds; the title of kind k is string 4320 + k.
    enum Spalte {
        kDatum = 0, kBeleg, kKonto, kGegenkonto, kBetrag, kMwSt, kNetto, kSteuer, kText, kDokument, kSpaltenArten
    };
    /// The journal's modes (JournalModus).
    enum Modus { kJournal = 0, kSuche = 1, kFilter = 2, kDokumente = 3, kWaehlen = 4 };

    /// The shown kinds, left to right: the documents mode shows date,
    /// accounts, amount and document; the others date, receipt, accounts,
    /// amount, the rate with \p ust, net and VAT with \p ust and \p netto,
    /// and the text.
    static std::vector<int> GetSpalten(int modus, bool ust, bool netto);
    /// Default width of kind \p kind in average characters; 0 outside the kinds.
    static unsigned GetBreite(int kind);
    /// LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER.
    static int GetFormat(int kind);
    /// The list's sort kind: dates, amounts or texts.
    static int GetSortKind(int kind);
    /// The text of the cell of kind \p kind for \p b; negative amounts carry
    /// "<red>", the text of a booking of 0,00 "<green>".
    static CString FormatZelle(int kind, const CBuchung& b);
    /// True when mode \p modus lists \p b: the journal and the documents
    /// (those with a document) by \p zeitraum, the search result by
    /// \p suche, the filtered and the choosing journal by \p filter.
    static bool Zeigt(int modus, const CBuchung& b, const CZeitraum& zeitraum, const CBuchungSuche& suche,
                      const CJournalFilter& filter);
};
