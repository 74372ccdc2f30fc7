#pragma once
// What the journal shows of a booking, without a window: the column kinds
// of a mode, their default widths, alignments and sort kinds, the text of
// every cell of one booking, and which bookings a mode lists. CJournalDlg
// fills its list from here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Datum.h"
#include "platform/CString.h"

class CBuchung;
class CBuchungSuche;
struct CBuchungInfo;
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
    /// What the cells of one booking show, kept per row so that a cell is
    /// formatted only when the list reads it.
    struct Werte {
        CDatum datum;
        int32_t beleg = 0, konto = 0, gegenkonto = 0;   ///< receipt number and the two accounts
        int32_t betrag = 0, ustSatz = 0;                 ///< the stored gross and rate
        int32_t netto = 0, ust = 0;                      ///< as GetInfo of no account gives them
        /// The texts as stored (ListText makes the cell); they point into
        /// the booking they were taken from until a row keeps them (Texte).
        std::string_view text;
        std::string_view dokument;

        /// The values of \p b, its texts still in \p b; \p info is its
        /// GetInfo of no account.
        static Werte Aus(const CBuchung& b, const CBuchungInfo& info);
        /// The number the money cell of kind \p kind shows (amount, net,
        /// VAT; 0 for an empty cell or another kind): what summing the cell
        /// texts gives.
        int32_t Betrag(int kind) const;
    };

    /// Room for the texts of a list's rows: each is copied once, end to end
    /// into blocks that never move, so a hundred thousand rows hold no
    /// string of their own. A text kept stays until Clear.
    class Texte {
    public:
        /// A lasting copy of \p text (an empty text costs nothing).
        std::string_view Behalte(std::string_view text);
        /// A lasting copy of both texts of a row, each ending in a zero
        /// byte (Zeile::Text and Zeile::Dokument read them); null, costing
        /// nothing, when both are empty. A stored text ends at its first
        /// zero byte, and so does each of these.
        const char* BehaltePaar(std::string_view text, std::string_view dokument);
        /// Every kept text goes.
        void Clear();

    private:
        /// Room for \p size bytes that stays until Clear.
        char* Platz(size_t size);

        static constexpr size_t kBlock = 64 * 1024;
        std::vector<std::unique_ptr<char[]>> m_bloecke;
        size_t m_groesse = 0;   ///< size of the last block
        size_t m_belegt = 0;    ///< bytes of it in use
    };

    /// What a row of the page's list keeps: the numbers of Werte and one
    /// pointer to both texts as Texte::BehaltePaar kept them, two thirds of
    /// Werte's size, so that a hundred thousand rows take little memory.
    struct Zeile {
        CDatum datum;
        int32_t beleg = 0, konto = 0, gegenkonto = 0;
        int32_t betrag = 0, ustSatz = 0;
        int32_t netto = 0, ust = 0;
        const char* texte = nullptr;

        /// \p werte with its texts kept in \p texte.
        static Zeile Aus(const Werte& werte, Texte& texte);
        std::string_view Text() const { return texte ? std::string_view(texte) : std::string_view(); }
        std::string_view Dokument() const
        {
            return texte ? std::string_view(texte + std::char_traits<char>::length(texte) + 1) : std::string_view();
        }
        /// The values the cells are formatted from (the texts stay kept).
        Werte GetWerte() const
        {
            Werte w = GetZahlen();
            w.text = Text();
            w.dokument = Dokument();
            return w;
        }
        /// The same without the texts: enough for every cell but the text
        /// and the document, and cheaper.
        Werte GetZahlen() const { return Werte{datum, beleg, konto, gegenkonto, betrag, ustSatz, netto, ust, {}, {}}; }
        int32_t Betrag(int kind) const { return GetZahlen().Betrag(kind); }
    };

    /// The text of the cell of kind \p kind for \p b; negative amounts carry
    /// "<red>", the text of a booking of 0,00 "<green>".
    static CString FormatZelle(int kind, const CBuchung& b);
    /// The same from the kept values.
    static CString FormatZelle(int kind, const Werte& w);
    /// Whether cells of kind \p kind have a CellKey: all but the text and
    /// the document.
    static bool HasCellKey(int kind) { return kind != kText && kind != kDokument; }
    /// A number for the cell of kind \p kind made from \p w: two cells of
    /// one kind with the same key read alike. None for a kind without
    /// (HasCellKey), and for a date outside what the key can hold.
    static std::optional<uint64_t> CellKey(int kind, const Werte& w);
    /// True when mode \p modus lists \p b: the journal and the documents
    /// (those with a document) by \p zeitraum, the search result by
    /// \p suche, the filtered and the choosing journal by \p filter.
    static bool Zeigt(int modus, const CBuchung& b, const CZeitraum& zeitraum, const CBuchungSuche& suche,
                      const CJournalFilter& filter);
};
