/*
 * Turns one booking into the cells of a list row. Werte::Aus first gathers the numbers and the
 * text a row needs, and FormatZelle makes a cell's text from them when asked. Text and number of a
 * money cell both rest on Geld or Steuer, so a sum over Betrag agrees with what the cells show.
 * Columns, widths, sort key and starting account follow from the arguments alone; nothing is
 * remembered between calls.
 */
#include "cashbook/BuchenZeile.h"

#include <cstdlib>

#include "cashbook/Buchung.h"
#include "foundation/Money.h"
#include "store/KontenVerzeichnis.h"

namespace {

/// The date part of a sort key: yyyymmdd, 0 without a date.
uint32_t DateKey(const CDatum& datum)
{
    // The factors keep year, month and day in separate decimal digits, so integer order is date
    // order: 7 March 2024 becomes 20240307.
    return datum.IsSet() ? uint32_t(datum.GetYear() * 10000 + datum.GetMonth() * 100 + datum.GetDay()) : 0u;
}

/// USt (income) or VSt (expense): the booking's VAT on its side; with VAT
/// on top in grey on both sides, as a positive amount. False: no amount.
bool Steuer(bool ust, const CBuchenZeile::Werte& w, int32_t& betrag)
{
    if (w.ust == 0)
        return false;
    // With VAT on top the side is not asked, so both columns get the same figure; an expense with
    // ust -190 gives 190 in each.
    if (w.ustAufschlag)
        betrag = w.art == 1 ? w.ust : -w.ust;
    else if (w.art == (ust ? 1 : 2))
        betrag = ust ? w.ust : -w.ust;
    else
        return false;
    return true;
}

CString FormatSteuer(bool ust, const CBuchenZeile::Werte& w)
{
    int32_t betrag = 0;
    if (!Steuer(ust, w, betrag))
        return CString();
    return w.ustAufschlag ? "<gray>" + FormatBetragGrouped(betrag) : FormatBetrag(betrag);
}

/// The amount of money cell \p kind; false when the cell is empty.
bool Geld(int kind, const CBuchenZeile::Werte& w, int32_t& betrag)
{
    using Z = CBuchenZeile;
    // The amount may be written even when the result is false, so a caller must not use it then.
    // Expenses are held negative and shown positive: brutto -11900 with art 2 gives 11900. A zero
    // gross still fills its cell, a zero net leaves it empty.
    switch (kind) {
    case Z::kEinnahmen: betrag = w.brutto; return w.art == 1;
    case Z::kAusgaben: betrag = -w.brutto; return w.art == 2;
    case Z::kUSt: return Steuer(true, w, betrag);
    case Z::kVSt: return Steuer(false, w, betrag);
    case Z::kEinNetto: betrag = w.netto; return w.art == 1 && w.netto != 0;
    case Z::kAusNetto: betrag = -w.netto; return w.art == 2 && w.netto != 0;
    default: return false;
    }
}

}  // namespace

std::vector<int> CBuchenZeile::GetSpalten(const Schalter& s)
{
    // One entry per kind in the order of Spalte. A new kind needs its entry here and in kBreiten
    // at the same position, otherwise later columns take the wrong switch or width.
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
    // The range check comes before the table is read, so an unknown kind gives 0 instead of
    // reading past the end.
    return kind >= 0 && kind < kSpaltenArten ? kBreiten[kind] : 0;
}

CBuchenZeile::Werte CBuchenZeile::Werte::Aus(const CBuchung& b, const CBuchungInfo& i)
{
    // The info must already be filled by GetInfo for this same booking. betrag keeps the stored
    // sign, while brutto may be turned round when a transfer is seen from its counter account.
    Werte w;
    w.datum = b.m_datum;
    w.beleg = b.m_belegnummer;
    w.betrag = b.m_betrag;
    w.ustSatz = b.m_ustSatz;
    w.art = i.m_art;
    w.brutto = i.m_brutto;
    w.netto = i.m_netto;
    w.ust = i.m_ust;
    w.gegenkonto = i.m_gegenkonto;
    w.ustAufschlag = i.m_ustAufschlag != 0;
    w.text = b.m_text;
    return w;
}

int32_t CBuchenZeile::Werte::Betrag(int kind) const
{
    int32_t betrag = 0;
    // Geld can leave a value behind for an empty cell, for example the gross of an expense under
    // kEinnahmen; its result decides whether that counts.
    return Geld(kind, *this, betrag) ? betrag : 0;
}

CString CBuchenZeile::FormatZelle(int kind, const CBuchung& b, const CBuchungInfo& i, bool kurzesDatum)
{
    return FormatZelle(kind, Werte::Aus(b, i), kurzesDatum);
}

CString CBuchenZeile::FormatZelle(int kind, const Werte& w, bool kurzesDatum)
{
    CString text;
    int32_t betrag = 0;
    switch (kind) {
    case kDatum: return kurzesDatum ? w.datum.FormatDayMonth() : FormatDatum(w.datum);
    case kBeleg:
        if (w.beleg != 0)
            text = FormatZahlEinheit(w.beleg, "") + " ";
        return text;
    case kEinnahmen:
    case kAusgaben:
    case kEinNetto:
    case kAusNetto: return Geld(kind, w, betrag) ? FormatBetrag(betrag) : CString();
    case kMwSt:
        // The rate is in hundredths of a percent, so 1900 means 19%. It turns grey together with
        // the VAT cells when the VAT comes on top.
        if (w.ustSatz > 0)
            text = CString(w.ustAufschlag ? "<gray>" : "") + FormatBetragKurz(w.ustSatz) + "%";
        return text;
    case kUSt: return FormatSteuer(true, w);
    case kVSt: return FormatSteuer(false, w);
    case kKonto: return w.gegenkonto > 0 ? FormatKontonummer(w.gegenkonto) : CString();
    case kText: return (w.betrag == 0 ? "<green>" : "") + CBuchung::ListText(w.text);
    default: return text;   // the balance is worked out from the rows; costs stay empty
    }
}

uint64_t CBuchenZeile::GetSortKey(const CBuchung& b, const CBuchungInfo& i)
{
    const uint64_t expense = i.m_art == 2 ? 0x80000000u : 0u;
    // Rows order by receipt number, then income before expense, then date. Receipt 5, an expense
    // of 7 March 2024, has 5 in the high word and 0x80000000 | 20240307 in the low one. The mask
    // keeps the date out of the expense bit.
    return (uint64_t(uint32_t(b.m_belegnummer)) << 32) | expense | (DateKey(b.m_datum) & 0x7FFFFFFFu);
}

int32_t CBuchenZeile::ReadZahl(const CString& text)
{
    // The balance column reads two cells of every row: no copy for a usual one.
    char kept[32];
    // Dropping separators only shortens the text, so a length below 32 leaves room for the closing
    // zero. "-1.234,56" becomes "-123456" and gives -123456.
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
    // Mode 0 has no accounts here and gives false; SelectKonto answers it before it starts its
    // loop.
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
        // The loop runs on after the first suitable account because zuletzt may stand later in the
        // directory. In first, 0 means that none has been found yet.
        if (zuletzt > 0 && k.m_nummer == zuletzt)
            return zuletzt;
        if (first == 0)
            first = k.m_nummer;
    }
    return first;
}
