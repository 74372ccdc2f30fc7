/*
 * Keeps the booking record and works out how it reads from one account. GetInfo copies the stored
 * fields, settles kind and side, adds what the counter account says and splits off the VAT;
 * GetBetraege takes the same path without kind and texts. SplitVat has to run last, because it
 * needs the final gross, the rate and the VAT-on-top flag. The results go into the caller's
 * CBuchungInfo and the booking itself stays unchanged. Serialize uses one sequence of exchanges
 * for reading and writing.
 */
#include "cashbook/Buchung.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "cashbook/Rounding.h"
#include "foundation/Today.h"
#include "foundation/TokenList.h"
#include "store/KontenVerzeichnis.h"
#include "store/VarArchiv.h"

void CBuchungInfo::Reset()
{
    m_konto = m_gegenkonto = m_brutto = m_netto = m_ust = m_art = 0;
    // -1 means no counter account was looked up; TakeGegenkonto puts 0 for an account missing from
    // the directory.
    m_symbol = -1;
    m_ustSatz = 0;
    m_umbuchung = m_ustAufschlag = m_privat = m_keinFinanzkonto = m_euAnderesLand = 0;
    m_euLand = -1;
    m_datum.Clear();
    m_belegnummer = 0;
    m_volltext.Empty();
    m_text.Empty();
    m_ustId.Empty();
}

void CBuchungInfo::SplitVat()
{
    const int32_t r = m_ustSatz;
    const int32_t g = m_brutto;
    if (r <= 0) {
        m_netto = g;
        m_ust = 0;
    } else if (r == 10000) {
        // This case must come before the general division, which would treat 10000 as a rate of
        // 100% and give only half the amount as VAT.
        m_netto = 0;
        m_ust = g;
    } else if (m_ustAufschlag) {
        // The amount is the net; the VAT comes on top of it.
        m_ust = ApplyRate(g, r);
        // Net plus VAT therefore exceeds m_brutto: 10000 at rate 1900 gives net 10000 and VAT
        // 1900.
        m_netto = g;
    } else {
        // The product is formed in 64 bits because a gross above 214748 would overflow 32. Only
        // the net is rounded and the VAT is the remainder, so both add up to the gross exactly:
        // 1000 at 1900 gives 840 and 160.
        m_netto = DivideRounded(static_cast<int64_t>(g) * 10000, 10000 + static_cast<int64_t>(r));
        m_ust = g - m_netto;
    }
}

bool CBuchungArray::AddCopy(const CBuchungInfo& info)
{
    std::unique_ptr<CBuchungInfo> copy(new (std::nothrow) CBuchungInfo(info));
    return copy && Add(std::move(copy)) >= 0;
}

void CBuchungArray::SortByDatum()
{
    // Sorting needs a strict "less than", so equal dates must give false here.
    Sort([](const CBuchungInfo& a, const CBuchungInfo& b) { return CompareBuchungInfoDatum(a, b) < 0; });
}

int CompareBuchungInfoDatum(const CBuchungInfo& a, const CBuchungInfo& b)
{
    if (a.m_datum.IsBefore(b.m_datum))
        return -1;
    return a.m_datum.IsAfter(b.m_datum) ? 1 : 0;
}

CBuchung::CBuchung() : CVarData(VT_BUCHUNG)
{
    // Within the constructor this virtual call runs CBuchung's own Init, so a new booking and a
    // re-initialised one start out the same.
    Init();
}

void CBuchung::Init()
{
    ClearBase();
    m_text.Empty();
    m_datum.Clear();
    m_finanzkonto = m_gegenkonto = m_verknuepfung = m_belegnummer = 0;
    m_betrag = m_ustSatz = m_umsatzId = 0;
    m_reserviertA = m_reserviertB = 1;
    m_dokument.Empty();
    m_euLand = -1;
    m_erfassungsdatum = GetToday();
    m_aenderungsdatum.Clear();
    m_markierung = 0;
    m_regelLernen = 0;
    m_splitRest = 0;
    m_splitVerbergen = 0;
    m_nachfolgendeErhoehen = 0;
    m_pendingDokument.Empty();
    m_dokumentFrei.Empty();
}

void CBuchung::Serialize(CVarArchiv& ar)
{
    // The order of these calls is the stored format. Moving or inserting one would make existing
    // records read wrongly.
    ar.ExchangeString(m_text);
    ar.ExchangeDatum(m_datum);
    ar.ExchangeInt(m_finanzkonto);
    ar.ExchangeInt(m_gegenkonto);
    ar.ExchangeInt(m_verknuepfung);
    ar.ExchangeInt(m_belegnummer);
    ar.ExchangeInt(m_betrag);
    ar.ExchangeInt(m_ustSatz);
    ar.ExchangeInt(m_umsatzId);
    // Writing always announces the document, the EU country and the dates.
    BOOL hatDokument = 1, hatEuLand = 1, hatDaten = 1;
    // On reading, the flags take the record's values, and the branches below fetch only the parts
    // it announces.
    ar.ExchangeFlags8(&m_reserviertA, &m_reserviertB, &hatDokument, &hatEuLand, &hatDaten);
    if (!hatDokument) {
        // A record of an older writer ends here.
        m_dokument.Empty();
        m_euLand = -1;
        // Init has put today's date here; without clearing, an old record would seem to have been
        // entered today.
        m_erfassungsdatum.Clear();
        m_aenderungsdatum.Clear();
        m_markierung = 0;
        return;
    }
    ar.ExchangeString(m_dokument);
    if (hatEuLand)
        ar.ExchangeInt(m_euLand);
    else
        m_euLand = -1;
    if (hatDaten) {
        ar.ExchangeDatum(m_erfassungsdatum);
        ar.ExchangeDatum(m_aenderungsdatum);
        ar.ExchangeInt(m_markierung);
    } else {
        m_erfassungsdatum.Clear();
        m_aenderungsdatum.Clear();
        m_markierung = 0;
    }
}

CString CBuchung::ListText(CString text)
{
    // Most texts have nothing to replace, and the journal's print asks for
    // every row's text: one look over it decides.
    const std::string_view view = text.view();
    const auto ersetzen = [](char ch) { return ch == '\r' || ch == '\n' || ch == 'I'; };
    if (std::none_of(view.begin(), view.end(), ersetzen))
        return text;
    // One line: a stored CR LF (or a lone CR) is one blank like a LF.
    text.Replace("\r\n", " ");
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    // Only the marker goes, the id stays visible: "Papier", a line break and "ID:DE1" become
    // "Papier DE1".
    text.Replace("ID:", "");
    text.Replace("ID=", "");
    return text;
}

int32_t GetKontoArt(int32_t nummer, int32_t betrag)
{
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const int i = dir.FindIndex(nummer);
    if (i >= 0)
        return dir.GetAt(i).m_art;
    // For an unknown account the sign decides: -500 gives 2, 500 gives 1.
    if (betrag == 0)
        return 0;
    return betrag < 0 ? 2 : 1;
}

void CBuchung::TakeFields(CBuchungInfo& info) const
{
    info.m_datum = m_datum;
    info.m_belegnummer = m_belegnummer;
    info.m_ustSatz = m_ustSatz;
    info.m_brutto = m_betrag;
    info.m_konto = m_finanzkonto;
    info.m_gegenkonto = m_gegenkonto;
    info.m_ustAufschlag = 0;
    // TakeGegenkonto sets this flag and m_ustAufschlag only for an account it finds, so clearing
    // them here keeps a previous booking's values out.
    info.m_privat = 0;
}

void CBuchung::GetInfo(int32_t konto, CBuchungInfo& info) const
{
    // The info must be fresh or reset, since m_symbol, m_euLand and m_ustId are written only on
    // some of the paths below.
    TakeFields(info);
    info.m_volltext = m_text;
    info.m_keinFinanzkonto = 0;

    // Every page reads every booking through here: the directory is asked
    // by index, so no summary is copied.
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    // The amount 0 makes a finance account missing from the directory count as kind 0.
    const int a = GetKontoArt(m_finanzkonto, 0);
    int b;
    if (m_gegenkonto == 0) {
        b = m_betrag < 0 ? 2 : 1;
    } else {
        const int i = dir.FindIndex(m_gegenkonto);
        b = i >= 0 ? dir.GetAt(i).m_art : (m_betrag == 0 ? 0 : (m_betrag < 0 ? 2 : 1));
    }
    info.m_keinFinanzkonto = a != 0 && b != 0;
    info.m_umbuchung = (a == 0 && b == 0) || (a != 0 && b != 0);
    info.m_art = b;
    if (info.m_umbuchung) {
        // Seen from the receiving side, a transfer swaps its accounts and its sign: -5000 from
        // 1000 to 1200 reads in 1200 as +5000 from 1000, and so as income. This must precede
        // TakeGegenkonto, which looks up whichever account is now the counter account.
        if (konto > 0 && m_gegenkonto == konto) {
            std::swap(info.m_konto, info.m_gegenkonto);
            info.m_brutto = -info.m_brutto;
        }
        info.m_art = info.m_brutto < 0 ? 2 : 1;
    }
    TakeGegenkonto(info, dir);
    int p = m_text.Find("ID:");
    if (p < 0)
        p = m_text.Find("ID=");
    if (p < 0) {
        info.m_text = m_text;
    } else {
        // Copied into the info's own buffers, which a reused info keeps.
        const char* text = m_text.GetString();
        std::memcpy(info.m_text.GetBufferSetLength(p), text, p);
        info.m_text.Trim("\r\n ");
        // The 3 is the length of the marker. With "Papier\r\nID:DE1" p is 8 and the length 14,
        // which leaves 3 characters, "DE1".
        const int rest = m_text.GetLength() - p - 3;
        std::memcpy(info.m_ustId.GetBufferSetLength(rest), text + p + 3, rest);
    }
    info.SplitVat();
}

void CBuchung::TakeGegenkonto(CBuchungInfo& info, const CKontenVerzeichnis& dir) const
{
    if (info.m_gegenkonto <= 0)
        return;
    // An account that is gone reads as the directory's empty summary.
    const int i = dir.FindIndex(info.m_gegenkonto);
    if (i >= 0) {
        const CKontoInfo& other = dir.GetAt(i);
        info.m_symbol = other.m_symbol;
        info.m_ustAufschlag = other.m_euSteuerfrei;
        info.m_privat = other.m_privat;
        info.m_euAnderesLand = other.m_euUstAnderesLand;
    } else {
        info.m_symbol = 0;
        info.m_euAnderesLand = 0;
    }
    // Otherwise m_euLand keeps the -1 of a reset info, even if the booking stores a country.
    if (info.m_euAnderesLand)
        info.m_euLand = m_euLand;
}

void CBuchung::GetBetraege(CBuchungInfo& info) const
{
    // No sides are swapped here, so the gross keeps its stored sign, as seen from the finance
    // account.
    TakeFields(info);
    TakeGegenkonto(info, GetKontenVerzeichnis());
    info.SplitVat();
}

CString GetUstIdFromText(const CString& text)
{
    CString id;
    const CTokenList lines(text, "\n");
    // The loop does not stop at a match, so a later id line replaces an earlier one.
    for (int i = 0; i < lines.GetCount(); ++i) {
        CString line = lines.GetAt(i);
        line.Trim(" \t\r");
        const CString head = line.Left(3);
        if (head.CompareNoCase("ID=") != 0 && head.CompareNoCase("ID:") != 0)
            continue;
        id = line.Mid(3);
        id.Remove(' ');
        id.Remove('\t');
        id.Remove('\r');
        id.MakeUpper();
        // Cut only after the blanks are gone, so they don't use up the 15 characters: "id: de 123"
        // gives "DE123".
        id = id.Left(15);
    }
    return id;
}
