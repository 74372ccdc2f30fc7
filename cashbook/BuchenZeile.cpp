#include "cashbook/BuchenZeile.h"

#include <cstdlib>

#include "cashbook/Buchung.h"
#include "foundation/Money.h"
#include "store/KontenVerzeichnis.h"

namespace {

/// The date part of a sort key: yyyymmdd, 0 without a date.
uint32_t DateKey(const CDatum& datum)
{
    return datum.IsSet() ? uint32_t(datum.GetYear() * 10000 + datum.GetMonth() * 100 + datum.GetDay()) : 0u;
}

/// USt (income) or VSt (expense): the booking's VAT on its side; with VAT
/// on top in grey on both sides, as a positive amount.
CString FormatSteuer(bool ust, const CBuchungInfo& i)
{
    if (i.m_ust == 0)
        return CString();
    if (i.m_ustAufschlag)
        return "<gray>" + FormatBetragGrouped(i.m_art == 1 ? i.m_ust : -i.m_ust);
    if (i.m_art == (ust ? 1 : 2))
        return FormatBetrag(ust ? i.m_ust : -i.m_ust);
    return CString();
}

}  // namespace

std::vector<int> CBuchenZeile::GetSpalten(const Schalter& s)
{
    const bool shown[kSpaltenArten] = {true,  s.beleg, true,  true,  s.ust,    s.ust, s.ust,
                                       s.ust && s.netto, s.ust && s.netto, true, true, s.kosten, s.text};
    std::vector<int> kinds;
    for (int k = 0; k < kSpaltenArten; ++k)
        if (shown[k])
            kinds.push_back(k);
    return kinds;
}

unsigned CBuchenZeile::GetBreite(int kind, bool kurzesDatum)
{
    static const unsigned kBreiten[kSpaltenArten] = {13, 7, 10, 10, 6, 8, 8, 10, 10, 10, 5, 6, 12};
    if (kind == kDatum)
        return kurzesDatum ? 8 : 13;
    return kind >= 0 && kind < kSpaltenArten ? kBreiten[kind] : 0;
}

CString CBuchenZeile::FormatZelle(int kind, const CBuchung& b, const CBuchungInfo& i, bool kurzesDatum)
{
    CString text;
    switch (kind) {
    case kDatum: return kurzesDatum ? b.m_datum.FormatDayMonth() : FormatDatum(b.m_datum);
    case kBeleg:
        if (b.m_belegnummer != 0)
            text = FormatZahlEinheit(b.m_belegnummer, "") + " ";
        return text;
    case kEinnahmen: return i.m_art == 1 ? FormatBetrag(i.m_brutto) : CString();
    case kAusgaben: return i.m_art == 2 ? FormatBetrag(-i.m_brutto) : CString();
    case kMwSt:
        if (b.m_ustSatz > 0)
            text = CString(i.m_ustAufschlag ? "<gray>" : "") + FormatBetragKurz(b.m_ustSatz) + "%";
        return text;
    case kUSt: return FormatSteuer(true, i);
    case kVSt: return FormatSteuer(false, i);
    case kEinNetto: return i.m_art == 1 && i.m_netto != 0 ? FormatBetrag(i.m_netto) : CString();
    case kAusNetto: return i.m_art == 2 && i.m_netto != 0 ? FormatBetrag(-i.m_netto) : CString();
    case kKonto: return i.m_gegenkonto > 0 ? FormatKontonummer(i.m_gegenkonto) : CString();
    case kText: return (b.m_betrag == 0 ? "<green>" : "") + b.GetListText();
    default: return text;   // the balance is worked out from the rows; costs stay empty
    }
}

uint64_t CBuchenZeile::GetSortKey(const CBuchung& b, const CBuchungInfo& i)
{
    const uint64_t expense = i.m_art == 2 ? 0x80000000u : 0u;
    return (uint64_t(uint32_t(b.m_belegnummer)) << 32) | expense | (DateKey(b.m_datum) & 0x7FFFFFFFu);
}

int32_t CBuchenZeile::ReadZahl(const CString& text)
{
    // The balance column reads two cells of every row: no copy for a usual one.
    char kept[32];
    if (text.GetLength() < int(sizeof kept)) {
        size_t n = 0;
        for (char c : text.view())
            if (c != ',' && c != '.')
                kept[n++] = c;
        kept[n] = 0;
        return int32_t(std::strtol(kept, nullptr, 10));
    }
    CString digits = text;
    digits.Remove(',');
    digits.Remove('.');
    return int32_t(std::strtol(digits.GetString(), nullptr, 10));
}

bool CBuchenZeile::IsKontoDesModus(int modus, int32_t art, int32_t nummer, int32_t kasse)
{
    if (modus == 1)
        return art == 0 && nummer != kasse;
    return modus == 2 && (art == 1 || art == 2);
}

int32_t CBuchenZeile::SelectKonto(int modus, int32_t zuletzt, int32_t kasse, const CKontenVerzeichnis& konten)
{
    if (modus == 0)
        return kasse;
    int32_t first = 0;
    for (int i = 0; i < konten.GetCount(); ++i) {
        const CKontoInfo& k = konten.GetAt(i);
        if (!IsKontoDesModus(modus, k.m_art, k.m_nummer, kasse))
            continue;
        if (zuletzt > 0 && k.m_nummer == zuletzt)
            return zuletzt;
        if (first == 0)
            first = k.m_nummer;
    }
    return first;
}
