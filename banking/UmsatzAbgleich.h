#pragma once
// Which of the transactions a fetch or an import brings are stored already.
//
// A stored transaction is a new one when the comparison of their source
// finds them equal: a file's every field exactly (CImportAbgleich), a FinTS
// fetch's by the bank's fields (CFinAbgleich). Each stored one is taken for
// at most one new one, the first of those equal to it in the order they
// came, so that two equal transactions of a day stay two. The comparisons
// go through an index of the new ones by what they compare, so that they
// take time that grows with the transactions, not with their product,
// however many of them share a day and an amount.
//
// A transaction that an earlier version of the program stored
// (CBankingItem::IsFruehereLesart) may have been read otherwise from the
// same line: a CSV cell's quotes, a cell of several lines, MT940 details cut
// at a line that began like a field or run on past a cut tag, a camt batch
// stored as its last transaction. When no new one equals it, the lines of
// the new ones of its day and amount are read again as earlier versions
// read them, and one whose line an earlier reading gives equal to it, by
// the same comparison, is known. A file is compared no looser: two real
// transactions whose texts differ in any way stay two. A FinTS fetch,
// which brings the days it covers whole again, compares what is still
// left over once more, by the fields alone (CFinAbgleich).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/CsvParteien.h"
#include "fints/FinUmsatz.h"
#include "platform/CString.h"

/// The key by which the comparisons find a transaction's candidates: its
/// amount and its day as CDatum::IsEqual compares them.
inline uint64_t UmsatzSchluessel(const CDatum& d, int32_t betrag)
{
    return (uint64_t(uint32_t(betrag)) << 32) | (uint32_t(d.GetYear() & 0xFFFF) << 16) |
           (uint32_t(d.GetMonth() & 0xFF) << 8) | uint32_t(d.GetDay() & 0xFF);
}
inline uint64_t UmsatzSchluessel(const CBankingItem& t)
{
    return UmsatzSchluessel(t.m_datum, t.m_betrag);
}

/// A hash of several values, for the indices of the comparisons: equal
/// values give equal hashes; a candidate found by it is still compared.
class CUmsatzHash {
public:
    CUmsatzHash& operator<<(std::string_view text);
    CUmsatzHash& operator<<(const CString& text) { return *this << text.view(); }
    CUmsatzHash& operator<<(uint64_t zahl);
    uint64_t Get() const { return m_h; }

private:
    void Mischen(uint64_t wort);
    uint64_t m_h = 14695981039346656037ull;
};

/// The new transactions of a fetch or an import by a key, each taken once.
class CUmsatzIndex {
public:
    static constexpr size_t npos = size_t(-1);

    /// New transaction \p i, after those added before under \p schluessel.
    void Add(uint64_t schluessel, size_t i);
    /// The first new transaction under \p schluessel that is not \p bekannt
    /// yet and \p passt; npos when none is.
    size_t Erster(uint64_t schluessel, const std::vector<bool>& bekannt, const std::function<bool(size_t)>& passt);
    /// All of them, in the order added.
    std::vector<size_t> Alle(uint64_t schluessel, const std::vector<bool>& bekannt,
                             const std::function<bool(size_t)>& passt);

private:
    // The transactions under a key are a chain through the entries, in the
    // order they were added: its first not known, and its last.
    struct Kette {
        uint32_t kopf, ende;
    };
    std::unordered_map<uint64_t, Kette> m_ketten;
    std::vector<uint32_t> m_neu;     // per entry: the transaction
    std::vector<uint32_t> m_weiter;  // per entry: the next of its chain, kEnde for none
    static constexpr uint32_t kEnde = uint32_t(-1);
};

/// The duplicate check of a statement file import (CSV, PayPal CSV, MT940).
///
/// A CSV account's reading of its file changes where the user assigns a
/// column later, sets the account up again from a file that lacks one, or a
/// version of the program reads a line's name from another of its cells
/// (the other party of a payer and a payee). A line the account stores is
/// the same line however it is read: after the exact pass and the earlier
/// readings, the stored transactions of a CSV import still without their
/// line take the lines that agree with them on all that both readings read
/// (AbgleichenSpalten).
class CImportAbgleich {
public:
    /// What a CSV file's reading reads beside day, amount and currency:
    /// which of the texts compared its columns feed.
    struct Spalten {
        bool verwendung = false;
        bool name = false;
        bool buchungstext = false;
        bool bank = false;
        bool kontonummer = false;
    };

    /// The comparison of a file's line with a stored transaction: day,
    /// amount, currency (as its code), purpose, name, booking text, bank
    /// and account, exactly.
    static bool IsGleich(const CBankingItem& neu, const CBankingItem& gespeichert);

    /// For the candidates \p neue of the import (borrowed), none known yet.
    explicit CImportAbgleich(const std::deque<CBankingItem>& neue);

    /// The stored transaction \p t of the account and source: the first
    /// candidate equal to it is known. False when none is.
    bool Gespeichert(const CBankingItem& t);
    /// Whether an earlier version's stored transaction is still without its
    /// new one: only then are lines read again.
    bool HasFruehere() const { return !m_fruehere.empty(); }
    /// The candidates not known yet that have the day and amount of an
    /// earlier version's stored transaction still without its new one.
    std::vector<size_t> GetOffene() const;
    /// What an earlier reading (numbered \p lesart from 0, the ones of lower
    /// numbers tried first) made of the line of candidate \p i.
    void AddGelesen(size_t i, const CBankingItem& gelesen, int lesart);
    /// Marks as known the candidates whose lines an earlier reading gave
    /// equal to an earlier version's stored transaction still without its
    /// new one: one reading after another, the stored transactions alike
    /// taking as many such candidates, in their order. Where more candidates
    /// than stored ones are read so and they differ as today reads them,
    /// none is taken: which of them the stored one is cannot be told.
    void AbgleichenGelesen();

    /// For a CSV file read by the columns \p spalten, whose lines' payer
    /// and payee cells \p parteien (borrowed; empty, or one beside each
    /// candidate) holds where the file heads them apart: the stored
    /// transactions still without their candidate are kept for
    /// AbgleichenSpalten. Before the first Gespeichert.
    void SetSpalten(const Spalten& spalten, const std::vector<CsvParteien>* parteien);
    /// Every stored transaction of the account and source, of any day:
    /// what the account's lines show of the readings that stored them.
    void Gesehen(const CBankingItem& t);
    /// The pass after the exact one and the earlier readings: a stored
    /// transaction still without its candidate takes a candidate not known
    /// yet of its day, amount and currency (as its code) that agrees with
    /// it in each text that both readings have. The file's reading has a
    /// text where a column feeds it. The stored transaction has it where it
    /// is not empty, and where it is empty unless the account's lines show
    /// a reading without that column: at least two of them lack the text,
    /// and it was stored before the first that has it (a reading that read
    /// the column stores a line without the text as one without it). Its
    /// name agrees where it equals the line's name or one of the line's
    /// payer and payee cells, so that a name an earlier reading took from
    /// the other cell (the account holder's) is known again. The stored
    /// ones alike take as many of the candidates that answer them, in file
    /// order; where more answer and they differ as the exact comparison
    /// reads them, none is taken: which is the stored one cannot be told,
    /// and both stay visible. Where every text is filled on both sides and
    /// the reading did not change, this takes nothing the exact pass left.
    void AbgleichenSpalten();

    const std::vector<bool>& GetBekannt() const { return m_bekannt; }

private:
    static uint64_t Schluessel(const CBankingItem& t);

    // What IsGleich looks at of a stored transaction or of what an earlier
    // reading made of a line, kept instead of a copy of it: day, amount,
    // and its texts (purpose, name, booking text, bank, account and the
    // currency's code), which lie one after another in m_texte.
    static constexpr int kTexte = 6;
    struct Vergleich {
        uint64_t schluessel = 0;   // Schluessel
        DWORD id = 0;              // of the stored transaction; 0 for a reading of a line
        CDatum datum;
        int32_t betrag = 0;
        uint32_t laenge[kTexte] = {};
        size_t von = 0;            // where its texts begin in m_texte
        // AbgleichenSpalten's: the texts it compares, and their key.
        unsigned maske = 0;
        uint64_t gesehen = 0;
    };
    /// What is compared of \p t, whose Schluessel is \p schluessel.
    Vergleich Lies(const CBankingItem& t, uint64_t schluessel);
    std::string_view Text(const Vergleich& v, int k) const;
    /// IsGleich of the two transactions \p a and \p b are.
    bool IsGleich(const Vergleich& a, const Vergleich& b) const;
    /// The index of the candidates and the table of their days.
    void Bauen();

    const std::deque<CBankingItem>& m_neue;
    std::vector<bool> m_bekannt;
    CUmsatzIndex m_index;
    // The days and amounts of the candidates (UmsatzSchluessel): a stored
    // transaction of none of them is none of them.
    std::unordered_set<uint64_t> m_tage;
    std::vector<Vergleich> m_fruehere;   // stored by an earlier version, no new one equal, a candidate of its day
    struct Gelesen {
        int lesart;
        size_t neu;
        Vergleich t;
    };
    std::vector<Gelesen> m_gelesen;
    std::string m_texte;
    // SetSpalten: the CSV reading, and the stored transactions of a
    // candidate's day and amount that took none (AbgleichenSpalten).
    bool m_mitSpalten = false;
    Spalten m_spalten;
    const std::vector<CsvParteien>* m_parteien = nullptr;
    std::vector<Vergleich> m_ohne;
    // Per text (purpose, name, booking text, bank, account): the first
    // stored transaction that has it, and the first two that lack it, by
    // record id (Gesehen).
    struct Spur {
        DWORD mit = 0;
        DWORD ohne[2] = {0, 0};
    };
    Spur m_spur[kTexte - 1];
};

/// The duplicate check of a FinTS fetch: a stored transaction is a fetched
/// turnover of the same day, amount and other party's account whose
/// end-to-end id it has, where both have one ("NOTPROVIDED" is none);
/// without, whose purpose and name, as stored, it has exactly (those
/// "Rohvergleich" marks: as the bank delivered them).
///
/// A bank sends a booked turnover again in another shape: MT940 after camt
/// or back, its subfields broken elsewhere, in capitals, its umlauts spelt
/// out. Every fetch brings the days it asks for whole, so a stored
/// transaction of such a day that no fetched turnover equals is one of
/// them in another shape. After the exact comparison (and the earlier
/// readings), those still without their turnover take the ones still
/// unknown that are alike (AbgleichenAehnlich), the stored ones alike as
/// many of them as they are; where more answer and they differ as the
/// exact comparison reads them, none is taken. Two real payments of one
/// day stay two: the stored one takes its equal one first.
///
/// Nothing of a stored transaction is copied: what the passes look at of
/// it is kept, and only of those of a fetched day and amount.
class CFinAbgleich {
public:
    /// What the comparisons look at of a stored transaction, borrowed from
    /// it or from what is kept of it.
    struct Sicht {
        CDatum datum;
        int32_t betrag = 0;
        int32_t lesart = 0;
        bool roh = false;      // FLAG_ROHVERGLEICH
        /// The day the bank booked it, by which it sends it again (see
        /// Gefragt); unset where that is not known.
        CDatum gebucht;
        std::string_view konto, endToEnd, verwendung, name;

        static Sicht Von(const CBankingItem& t);
    };

    /// Whether the fetched turnover \p u, stored as \p neu, is \p t.
    static bool IsGleich(const FinUmsatz& u, const CBankingItem& neu, const CBankingItem& t);

    /// For the fetched turnovers \p umsaetze, stored as \p neue (both
    /// borrowed, in the same order).
    CFinAbgleich(const std::vector<const FinUmsatz*>& umsaetze, const std::vector<CBankingItem>& neue);
    ~CFinAbgleich();

    /// The first day the fetch asked the bank for: the second pass
    /// compares no stored transaction the bank booked before it, as the
    /// bank did not send it again: one dated by its value date (FLAG_VALUTA)
    /// by the day its statement said it was booked
    /// (CBankingItem::GetBuchungstag), none whose day is not known; any
    /// other by its date, as the versions that noted no such day stored
    /// it. Unset: every day was asked for.
    void SetUmsatzAb(const CDatum& ab) { m_ab = ab; }
    /// The passes end early once \p stop is set (the run's Cancel); what
    /// they found then is not to be used.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    /// As CImportAbgleich::Gespeichert.
    bool Gespeichert(const CBankingItem& t);
    /// Stored transactions of a reading mark below \p lesart are an earlier
    /// version's (CBankingItem::IsFruehereLesart): a fetch that brings
    /// turnovers a version of such a mark read otherwise says so before
    /// the first Gespeichert.
    void SetFruehereBis(int32_t lesart) { m_fruehereBis = lesart; }
    bool HasFruehere() const { return !m_fruehere.empty(); }
    /// Whether one of them is of a reading mark below \p lesart.
    bool HasFruehere(int32_t lesart) const;
    std::vector<size_t> GetOffene() const;
    /// Whether a stored transaction of a reading mark below \p bis waits
    /// for a turnover of the day, amount and other party's account of \p u
    /// (an earlier reading of a fetched one): only such a one may take it,
    /// so that the reading of any other need not be made.
    bool Wartet(const FinUmsatz& u, int32_t bis = CBankingItem::kLesartCamtLatin1);
    /// What an earlier reading (\p lesart, as CImportAbgleich::AddGelesen)
    /// of the versions whose reading marks are below \p bis made of
    /// fetched turnover \p i: \p u, stored as \p neu. Only stored
    /// transactions of those marks take it, and only one it is equal to:
    /// what they compare of it is kept where one of them is.
    void AddGelesen(size_t i, const FinUmsatz& u, const CBankingItem& neu, int lesart,
                    int32_t bis = CBankingItem::kLesartCamtLatin1);
    /// How many times AddGelesen compared a reading with a stored
    /// transaction so far: for the tests of how that grows.
    size_t GetVerglichen() const { return m_verglichen; }
    void AbgleichenGelesen();
    /// The second pass, after the exact one and the earlier readings: the
    /// stored transactions of the fetched days and amounts from the first
    /// day asked for (SetUmsatzAb) still without their turnover take those
    /// still unknown that are alike: of the same day, amount and other
    /// party's account, and of the same end-to-end id where both have a
    /// real one ("NOTPROVIDED" is none); otherwise of the same purpose and
    /// name, each compared without blanks and line breaks, in any letter
    /// case, its umlauts as spelt out ("ae", "ss"), its other letters as
    /// their base letter and the euro sign as "EUR", the purpose by its
    /// SEPA fields ("SVWZ+", "EREF+" ...) in any order, however broken into
    /// lines (text before the first field is the "SVWZ+" one; a field
    /// without a value or with "NOTPROVIDED" is none, and a real id on one
    /// side only makes the purposes differ), a creditor's reference ("RF",
    /// check digits that hold and up to 21 letters or digits, printed in
    /// groups or not, however the bank's lines broke it, between "R" and
    /// "F" too) that stands in the purpose's text, on a line of its own or
    /// at the beginning of any word, beside a text only where both
    /// have one (camt gives it structured, MT940 within the text or not at
    /// all). The stored ones alike take as many of them as
    /// they are, in order; where fewer answer, none is taken: which of the
    /// stored ones came again cannot be told; where more answer and they
    /// differ as the exact comparison reads them, none either: which is
    /// the stored one cannot be told.
    void AbgleichenAehnlich();

    const std::vector<bool>& GetBekannt() const { return m_bekannt; }

private:
    /// How a text reads to the second pass: without blanks, line breaks
    /// and control bytes, in capitals, its umlauts spelt out, its other
    /// letters as their base letter and the euro sign as "EUR"; other
    /// bytes as they are. Appended to \p out.
    static void Angeglichen(std::string_view text, std::string& out);

    struct Indizes;
    // An earlier version's stored transaction without its turnover: what
    // Sicht borrows of it, its texts (account, end-to-end id, purpose,
    // name) one after another in m_texte.
    struct Satz {
        CDatum datum;
        int32_t betrag = 0;
        int32_t lesart = 0;
        bool roh = false;
        CDatum gebucht;
        size_t von = 0;
        uint32_t laenge[4] = {};
    };
    Sicht Lies(const Satz& s) const;
    // What the second pass compares of a transaction: its texts as they
    // read to it (account, id, the purpose's fields and the name, its
    // creditor's references) one after another in m_aehnlichTexte.
    struct Aehnlich {
        uint64_t tag = 0;          // day and amount (UmsatzSchluessel)
        uint64_t schluessel = 0;   // a hash of what is compared but the references
        size_t von = 0;
        uint32_t konto = 0, id = 0, texte = 0, referenzen = 0;
    };
    Aehnlich LiesAehnlich(uint64_t tag, std::string_view konto, std::string_view id, std::string_view verwendung,
                          std::string_view name);
    bool IsAehnlich(const Aehnlich& a, const Aehnlich& b) const;
    bool IsTag(const CDatum& datum, int32_t betrag);
    /// Whether the bank sent again the stored transaction it booked on
    /// \p gebucht (Sicht::gebucht), as the fetch asked for that day.
    bool Gefragt(const CDatum& gebucht) const;
    bool Stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

    const std::vector<CBankingItem>& m_neue;
    std::vector<bool> m_bekannt;
    std::unique_ptr<Indizes> m_index;
    std::vector<Satz> m_fruehere;
    std::string m_texte;
    // Stored by this version without their turnover, of a fetched day and
    // amount from the first day asked for: the second pass's.
    std::vector<Aehnlich> m_ohne;
    std::string m_aehnlichTexte;
    // LiesAehnlich's room, kept from one transaction to the next.
    std::string m_puffer, m_eref, m_vorn, m_ohneReferenz, m_referenzen;
    std::vector<std::string_view> m_felder;
    // The fetched days and amounts (UmsatzSchluessel), made at the first
    // stored transaction without its turnover.
    std::unordered_set<uint64_t> m_tage;
    CDatum m_ab;
    const std::atomic<bool>* m_stop = nullptr;
    int32_t m_fruehereBis = CBankingItem::kLesartCamtLatin1;
    // Of m_fruehere, made at the first Wartet: each by the day, amount and
    // account it is compared by (KontoSchluessel), and by what an earlier
    // reading is compared with of it: its end-to-end id, its texts
    // (WartetSchluessel). Sorted by key, then reading mark, so that the
    // first of a key is of the lowest mark.
    struct Wartend {
        uint64_t schluessel;
        uint32_t satz;     // in m_fruehere
        int32_t lesart;
    };
    std::vector<Wartend> m_wartet;
    bool m_wartetGebaut = false;
    /// The stored ones of m_fruehere of \p schluessel, by reading mark.
    std::pair<const Wartend*, const Wartend*> Wartende(uint64_t schluessel);
    // What is compared of an earlier reading of a fetched turnover (as
    // FinVergleich), its texts (end-to-end id, purpose and name as
    // delivered, name and purpose as stored) one after another in
    // m_gelesenTexte: no copy of the turnover and its record is kept.
    struct Gelesen {
        int lesart;
        int32_t bis;
        size_t neu;
        uint64_t konto;
        size_t von;
        uint32_t laenge[5];
    };
    std::vector<Gelesen> m_gelesen;
    std::string m_gelesenTexte;
    size_t m_verglichen = 0;
};
