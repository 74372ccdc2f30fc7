#include "cashbook/JournalZeile.h"

#include "cashbook/Buchung.h"
#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalFilter.h"
#include "controls/ListSupport.h"
#include "foundation/Money.h"
#include "foundation/Zeitraum.h"
#include "platform/ListView.h"
#include "store/KontenVerzeichnis.h"

std::vector<int> CJournalZeile::GetSpalten(int modus, bool ust, bool netto)
{
    if (modus == kDokumente)
        return {kDatum, kKonto, kGegenkonto, kBetrag, kDokument};
    std::vector<int> kinds = {kDatum, kBeleg, kKonto, kGegenkonto, kBetrag};
    if (ust)
        kinds.push_back(kMwSt);
    if (ust && netto) {
        kinds.push_back(kNetto);
        kinds.push_back(kSteuer);
    }
    kinds.push_back(kText);
    return kinds;
}

unsigned CJournalZeile::GetBreite(int kind)
{
    static const unsigned kBreiten[kSpaltenArten] = {13, 7, 10, 10, 14, 10, 14, 14, 20, 20};
    return kind >= 0 && kind < kSpaltenArten ? kBreiten[kind] : 0;
}

int CJournalZeile::GetFormat(int kind)
{
    switch (kind) {
    case kDatum:
    case kText:
    case kDokument: return LVCFMT_LEFT;
    case kKonto:
    case kGegenkonto:
    case kMwSt: return LVCFMT_CENTER;
    default: return LVCFMT_RIGHT;
    }
}

int CJournalZeile::GetSortKind(int kind)
{
    if (kind == kDatum)
        return kSortDate;
    return kind == kText || kind == kDokument ? kSortText : kSortAmount;
}

CString CJournalZeile::FormatZelle(int kind, const CBuchung& b)
{
    CString text;
    CBuchungInfo i;
    switch (kind) {
    case kDatum: return FormatDatum(b.m_datum);
    case kBeleg:
        if (b.m_belegnummer != 0)
            text.Format("%d ", int(b.m_belegnummer));
        return text;
    case kKonto: return FormatKontonummer(b.m_finanzkonto);
    case kGegenkonto: return b.m_gegenkonto > 0 ? FormatKontonummer(b.m_gegenkonto) : CString();
    case kBetrag: return FormatBetrag(b.m_betrag);
    case kMwSt: return b.m_ustSatz != 0 ? FormatBetragKurz(b.m_ustSatz) + "%" : CString();
    case kNetto:
        b.GetInfo(0, i);
        return i.m_netto != 0 ? FormatBetrag(i.m_netto) : CString();
    case kSteuer:
        b.GetInfo(0, i);
        return i.m_ust != 0 ? FormatBetrag(i.m_ust) : CString();
    case kText: return (b.m_betrag == 0 ? "<green>" : "") + b.GetListText();
    case kDokument: return b.GetDokument();
    default: return text;
    }
}

bool CJournalZeile::Zeigt(int modus, const CBuchung& b, const CZeitraum& zeitraum, const CBuchungSuche& suche,
                          const CJournalFilter& filter)
{
    switch (modus) {
    case kJournal: return zeitraum.Contains(b.m_datum);
    case kSuche: return suche.Matches(b);
    case kFilter:
    case kWaehlen: return filter.Matches(b);
    case kDokumente: return !b.GetDokument().IsEmpty() && zeitraum.Contains(b.m_datum);
    default: return false;
    }
}
