#pragma once
// Which of the transactions a fetch or an import brings are stored already,
// beyond what the exact comparison of its source finds: a transaction that
// an earlier version of the program stored from the same statement line,
// read another way, is known again, so that a program update never brings
// a stored transaction in a second time marked new.
//
// The readings changed the texts only: how a CSV cell's quotes are read, a
// cell of several lines, a page or line end inside an MT940 text, a line of
// details read as a field of its own. Day, amount and currency stayed. So a
// stored transaction that the exact comparison left without its new one is
// compared once more, in this order, with the new ones still unknown:
//  1. its texts with blanks, line ends, quotes and apostrophes left out;
//  2. the texts an older reading gives for the new one's line (a CSV file
//     or PayPal export: AbgleichenGelesen), compared so;
//  3. for texts of MT940 details: as an older reading cut them short (each
//     stored text the beginning of the new one's), or ran them on into the
//     next field (the new one's text followed by a field tag).
// A stored transaction marks at most one new one, so that two equal
// transactions of a day stay two. The stored ones are never changed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "banking/BankingItem.h"
#include "platform/CString.h"

/// The key by which the comparisons find a transaction's candidates: its
/// amount and its day as CDatum::IsEqual compares them.
inline uint64_t UmsatzSchluessel(const CBankingItem& t)
{
    const CDatum& d = t.m_datum;
    return (uint64_t(uint32_t(t.m_betrag)) << 32) | (uint32_t(d.GetYear() & 0xFFFF) << 16) |
           (uint32_t(d.GetMonth() & 0xFF) << 8) | uint32_t(d.GetDay() & 0xFF);
}

class CUmsatzAbgleich {
public:
    /// \p mt940Texte: the texts come from MT940 details (a FinTS fetch, an
    /// MT940 file), which older readings cut short or ran on.
    explicit CUmsatzAbgleich(bool mt940Texte) : m_mt940Texte(mt940Texte) {}

    /// A stored transaction that the exact comparison left without a new one.
    void AddOffen(const CBankingItem& gespeichert);
    /// Whether a stored transaction is still without its new one.
    bool HasOffene() const { return m_frei > 0; }
    /// Whether a stored transaction still without its new one has the day
    /// and amount of \p neu: only then can it be \p neu read another way.
    bool Sucht(const CBankingItem& neu) const;

    /// Marks in \p bekannt the new transactions (\p anzahl of them, the i-th
    /// given by \p neu) that a stored one is, compared as in 1 and 3 above;
    /// those marked already are left alone.
    void Abgleichen(size_t anzahl, const std::function<const CBankingItem&(size_t)>& neu, std::vector<bool>& bekannt);
    /// What an older reading of the line of the new transaction \p i gives.
    void AddGelesen(size_t i, const CBankingItem& gelesen);
    /// Marks in \p bekannt the new transactions that a stored one is as an
    /// older reading of their lines gives them (AddGelesen), compared as in
    /// 1 above.
    void AbgleichenGelesen(std::vector<bool>& bekannt);

private:
    // What the comparisons look at of a transaction.
    struct Vergleich {
        uint64_t schluessel = 0;   // day and amount
        CString waehrung;          // as currencies compare
        std::string texte[5];      // name, purpose, booking text, bank, account: VergleichsText
        std::string endToEnd;
        size_t laenge = 0;         // of the texts together
    };
    enum class Regel { Gleich, Abgeschnitten };
    // The new ones by key: their index and what is compared of them.
    using Kandidaten = std::unordered_map<uint64_t, std::vector<std::pair<size_t, const Vergleich*>>>;
    static Vergleich Lies(const CBankingItem& t);
    static bool Passt(Regel regel, const Vergleich& gespeichert, const Vergleich& neu);
    /// One stored transaction after another marks the first new one of its
    /// key in \p kandidaten that \p regel finds it in.
    void Zuordnen(Regel regel, const Kandidaten& kandidaten, std::vector<bool>& bekannt);

    bool m_mt940Texte;
    std::vector<Vergleich> m_offen;
    std::vector<bool> m_vergeben;   // the stored one found its new one
    size_t m_frei = 0;
    std::unordered_map<uint64_t, int> m_gesucht;   // the keys of the stored ones still open, how many
    std::vector<std::pair<size_t, Vergleich>> m_gelesen;
};

/// \p text as no reading of the program changed it: without blanks, tabs,
/// line ends and other control characters, quotes and apostrophes.
std::string VergleichsText(const CString& text);
