#pragma once
// What the booking view shows of its bookings, without a window: which
// column kinds a set of switches shows, the account a book starts on, the
// shown values of one booking (kept per row, so a cell is formatted only
// when it is read), the text of every cell, the amounts of the money cells
// as numbers, the row's order key. CBuchenDlg fills its list from here.
#include <cstdint>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"

class CBuchung;
class CKontenVerzeichnis;
struct CBuchungInfo;

struct CBuchenZeile {
    /// Column kinds in their order; the title of kind k is string 4192 + k.
    enum Spalte {
        kDatum = 0, kBeleg, kEinnahmen, kAusgaben, kMwSt, kUSt, kVSt, kEinNetto, kAusNetto, kSaldo, kKonto,
        kKosten, kText, kSpaltenArten
    };

    /// The switches that decide the shown columns.
    struct Schalter {
        bool ust = true;          ///< option 5: VAT, net and rate columns
        bool kosten = false;      ///< option 6: the cost column
        bool beleg = true;        ///< "ColBeleg"
        bool netto = true;        ///< "ColNetto" (only with VAT)
        bool text = true;         ///< "ColText"
    };

    /// What the cells of one booking show, as the listed account sees it:
    /// a few numbers and the stored text instead of thirteen texts.
    struct Werte {
        CDatum datum;
        int32_t beleg = 0;
        int32_t betrag = 0;          ///< the stored gross (0: the text is green)
        int32_t ustSatz = 0;
        int32_t art = 0;             ///< 1 income, 2 expense, else neither
        int32_t brutto = 0;
        int32_t netto = 0;
        int32_t ust = 0;
        int32_t gegenkonto = 0;
        bool ustAufschlag = false;
        CString text;                ///< as stored (GetListText makes the cell)

        /// The values of \p b seen as \p info (its GetInfo from the listed account).
        static Werte Aus(const CBuchung& b, const CBuchungInfo& info);
        /// The number the money cell of kind \p kind shows (0 when it is
        /// empty or no money cell): what summing the cell texts gives.
        int32_t Betrag(int kind) const;
        /// What the booking adds to the running balance: the income cell,
        /// or minus the expense cell.
        int32_t Bewegung() const { return Betrag(kEinnahmen) - Betrag(kAusgaben); }
    };

    /// The shown kinds, left to right.
    static std::vector<int> GetSpalten(const Schalter& schalter);
    /// Default relative width of kind \p kind (the date by \p kurzesDatum); 0 outside the kinds.
    static unsigned GetBreite(int kind, bool kurzesDatum);
    /// The text of the cell of kind \p kind for \p b seen as \p info (its
    /// GetInfo from the listed account). The balance and the cost cells are
    /// empty; colours go in front as "<red>", "<gray>", "<green>".
    static CString FormatZelle(int kind, const CBuchung& b, const CBuchungInfo& info, bool kurzesDatum);
    /// The same from the kept values.
    static CString FormatZelle(int kind, const Werte& w, bool kurzesDatum);
    /// Order key: the date as yyyymmdd in bits 0..30, the expense flag in
    /// bit 31, the receipt number in the high 32 bits.
    static uint64_t GetSortKey(const CBuchung& b, const CBuchungInfo& info);
    /// A money cell read back: "," and "." removed, a decimal integer with an
    /// optional leading minus up to the first other character; "" gives 0.
    static int32_t ReadZahl(const CString& text);
    /// The account a book of mode \p modus (0 cash, 1 bank, 2 other) lists:
    /// the cash account \p kasse; else \p zuletzt when it is one of the
    /// mode's accounts (the finance accounts but the cash account, or the
    /// income and expense accounts), else the first of them in the
    /// directory's order; 0 when there is none.
    static int32_t SelectKonto(int modus, int32_t zuletzt, int32_t kasse, const CKontenVerzeichnis& konten);
    /// True when \p art, \p nummer is an account of mode \p modus's chooser.
    static bool IsKontoDesModus(int modus, int32_t art, int32_t nummer, int32_t kasse);
};
