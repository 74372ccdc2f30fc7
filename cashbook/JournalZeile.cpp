/*
 * Turns bookings into journal cells: which columns a mode has, how they look and sort, and what
 * each cell says. Werte gathers a booking's fields with its net and tax amounts, its texts being
 * mere views into the booking; Zeile keeps the same values for longer by copying the texts into a
 * Texte store. FormatZelle and CellKey both read Werte, so a change to how a kind is formatted
 * must be checked against its key.
 */
#include "cashbook/JournalZeile.h"

#include <algorithm>
#include <charconv>

#include "cashbook/Buchung.h"
#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalFilter.h"
#include "controls/ListSupport.h"
#include "foundation/Money.h"
#include "foundation/Zeitraum.h"
#include "platform/ListView.h"
#include "store/KontenVerzeichnis.h"

// The order here is the order of the columns. Net and tax appear only when both flags are set;
// netto without ust changes nothing.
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

CJournalZeile::Werte CJournalZeile::Werte::Aus(const CBuchung& b, const CBuchungInfo& i)
{
    // The last two members point into the booking's own strings, so the booking must outlive the
    // result and stay unchanged while it is used.
    return Werte{b.m_datum,  b.m_belegnummer, b.m_finanzkonto, b.m_gegenkonto, b.m_betrag,
                 b.m_ustSatz, i.m_netto,       i.m_ust,         b.m_text.view(), b.m_dokument.view()};
}

char* CJournalZeile::Texte::Platz(size_t size)
{
    // Blocks are never resized, so pointers handed out earlier stay valid when another is added.
    // With 100 bytes left, a request for 101 opens a new block and the 100 stay unused.
    if (m_bloecke.empty() || size > m_groesse - m_belegt) {
        // A text longer than a block gets a block of its own size.
        m_groesse = std::max(kBlock, size);
        m_bloecke.push_back(std::make_unique_for_overwrite<char[]>(m_groesse));
        m_belegt = 0;
    }
    char* ziel = m_bloecke.back().get() + m_belegt;
    m_belegt += size;
    return ziel;
}

std::string_view CJournalZeile::Texte::Behalte(std::string_view text)
{
    if (text.empty())
        return {};
    char* ziel = Platz(text.size());
    text.copy(ziel, text.size());
    return {ziel, text.size()};
}

const char* CJournalZeile::Texte::BehaltePaar(std::string_view text, std::string_view dokument)
{
    // Both strings are cut at their first zero byte, because a reader finds the document just
    // behind the text's terminator. "Miete" and "a.pdf" take 5 + 5 + 2 = 12 bytes: the document
    // starts at offset 6, and the zeros stand at 5 and 11.
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    dokument = dokument.substr(0, std::min(dokument.size(), dokument.find('\0')));
    // A row with neither string takes no storage, so whoever reads the pair must expect a null
    // pointer.
    if (text.empty() && dokument.empty())
        return nullptr;
    char* ziel = Platz(text.size() + dokument.size() + 2);
    text.copy(ziel, text.size());
    ziel[text.size()] = 0;
    dokument.copy(ziel + text.size() + 1, dokument.size());
    ziel[text.size() + 1 + dokument.size()] = 0;
    return ziel;
}

CJournalZeile::Zeile CJournalZeile::Zeile::Aus(const Werte& w, Texte& texte)
{
    return Zeile{w.datum, w.beleg, w.konto, w.gegenkonto, w.betrag, w.ustSatz, w.netto, w.ust,
                 texte.BehaltePaar(w.text, w.dokument)};
}

void CJournalZeile::Texte::Clear()
{
    // Frees the memory behind every pointer and view handed out, so rows built from this store
    // must not be read afterwards.
    m_bloecke.clear();
    m_groesse = m_belegt = 0;
}

int32_t CJournalZeile::Werte::Betrag(int kind) const
{
    switch (kind) {
    case kBetrag: return betrag;
    case kNetto: return netto;
    case kSteuer: return ust;
    default: return 0;
    }
}

CString CJournalZeile::FormatZelle(int kind, const CBuchung& b)
{
    CBuchungInfo i;
    b.GetBetraege(i);
    return FormatZelle(kind, Werte::Aus(b, i));
}

CString CJournalZeile::FormatZelle(int kind, const Werte& w)
{
    CString text;
    switch (kind) {
    case kDatum: return FormatDatum(w.datum);
    case kBeleg: {
        if (w.beleg == 0)
            return text;
        // "%d " without printf: the journal's print makes a receipt number for every row.
        char digits[16];
        // One byte of the buffer is held back for the space appended next.
        char* end = std::to_chars(digits, digits + sizeof digits - 1, w.beleg).ptr;
        *end++ = ' ';
        return CString(digits, int(end - digits));
    }
    case kKonto: return FormatKontonummer(w.konto);
    case kGegenkonto: return w.gegenkonto > 0 ? FormatKontonummer(w.gegenkonto) : CString();
    case kBetrag: return FormatBetrag(w.betrag);
    case kMwSt: return w.ustSatz != 0 ? FormatBetragKurz(w.ustSatz) + "%" : CString();
    case kNetto: return w.netto != 0 ? FormatBetrag(w.netto) : CString();
    case kSteuer: return w.ust != 0 ? FormatBetrag(w.ust) : CString();
    case kText:
        // Made once: the print asks for every row's text.
        text = CBuchung::ListText(CString(w.text));
        if (w.betrag == 0)
            text.Insert(0, "<green>");
        return text;
    case kDokument: return CString(w.dokument);
    default: return text;
    }
}

// Gives a number that stands for the cell's text: within one kind, equal keys mean equal text. The
// reverse need not hold, as contra accounts 0 and -1 have different keys but both show an empty
// cell. Keys of different kinds can coincide, and kinds without a key return nullopt.
std::optional<uint64_t> CJournalZeile::CellKey(int kind, const Werte& w)
{
    switch (kind) {
    case kDatum: {
        // FormatDatum reads the effective day, the month and the year.
        if (!w.datum.IsSet())
            return 0;
        const int32_t monat = w.datum.GetMonth(), jahr = w.datum.GetYear();
        // The month has 16 bits below the year, so a larger value would run into it and make two
        // dates share a key. 5 March 2024 gives 2024 << 24 | 3 << 8 | 5 = 0x7E8000305.
        if (monat < 0 || monat > 0xFFFF || jahr < 0 || jahr > 0xFFFF)
            return std::nullopt;
        return uint64_t(jahr) << 24 | uint64_t(monat) << 8 | uint64_t(w.datum.GetDay());
    }
    // The cast to 32 bits first keeps a negative number from filling the upper half: -1 becomes
    // 0xFFFFFFFF.
    case kBeleg: return uint32_t(w.beleg);
    case kKonto: return uint32_t(w.konto);
    case kGegenkonto: return uint32_t(w.gegenkonto);
    case kBetrag: return uint32_t(w.betrag);
    case kMwSt: return uint32_t(w.ustSatz);
    case kNetto: return uint32_t(w.netto);
    case kSteuer: return uint32_t(w.ust);
    default: return std::nullopt;
    }
}

bool CJournalZeile::Zeigt(int modus, const CBuchung& b, const CZeitraum& zeitraum, const CBuchungSuche& suche,
                          const CJournalFilter& filter)
{
    // The two filter modes ignore zeitraum, since the filter tests its own period; an unknown mode
    // shows nothing.
    switch (modus) {
    case kJournal: return zeitraum.Contains(b.m_datum);
    case kSuche: return suche.Matches(b);
    case kFilter:
    case kWaehlen: return filter.Matches(b);
    case kDokumente: return !b.GetDokument().IsEmpty() && zeitraum.Contains(b.m_datum);
    default: return false;
    }
}
