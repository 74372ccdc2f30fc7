/*
 * Converts old records between rows of texts and typed members. Each class lists its fields once
 * in Exchange, and the mode of the CTextArchiv decides whether that walk sets defaults, loads or
 * stores. The same walk yields the column count for registration, so the order of the calls is the
 * column order of the old file. RegisterTextTables has to run before rows are read; after that
 * MoveNext steps a record through its table.
 */
#include "store/TextRecord.h"

#include <iterator>

#include "foundation/LeadingInt.h"
#include "foundation/Today.h"
#include "store/TextTabellen.h"

namespace {

/// The default of an old bank account's last fetch: today, taken once.
CDatum FirstToday()
{
    // The static keeps the date of the first call, so records created after midnight in the same
    // run still get the same default.
    static const CDatum today = GetToday().GetClamped();
    return today;
}

}  // namespace

// --- archive ---------------------------------------------------------------------

CString CTextArchiv::Next()
{
    // A row with fewer texts than the class has fields ends in empty texts, which load as 0, an
    // empty text or an empty date.
    if (m_cursor < 0 || m_cursor >= int(m_texts.size())) {
        ++m_cursor;
        return CString();
    }
    return m_texts[size_t(m_cursor++)];
}

// The default counts only in mode kDefaults. When loading, a missing or non-numeric text gives 0
// even where def is 999.
void CTextArchiv::ExchangeInt(int32_t& value, int32_t def)
{
    switch (m_mode) {
    case kDefaults: value = def; break;
    // The temporary text from Next lives until the end of this statement, so its view stays valid
    // during the parsing.
    case kLoad: value = ReadLeadingInt(Next().view()); break;
    default: {
        CString text;
        text.Format("%d", value);
        m_texts.push_back(text);
    }
    }
}

void CTextArchiv::ExchangeLong(int32_t& value)
{
    switch (m_mode) {
    case kDefaults: value = 0; break;
    case kLoad: value = ReadLeadingInt(Next().view()); break;
    default: {
        CString text;
        text.Format("%ld", long(value));
        m_texts.push_back(text);
    }
    }
}

void CTextArchiv::ExchangeText(CString& value)
{
    switch (m_mode) {
    case kDefaults: value.Empty(); break;
    case kLoad: value = Next(); break;
    default: m_texts.push_back(value);
    }
}

void CTextArchiv::ExchangeDate(CDatum& value, const CDatum& def)
{
    switch (m_mode) {
    case kDefaults: value = def; break;
    case kLoad: {
        const CString text = Next();
        // Clears the date of the previous row first, since an empty text reaches neither parser.
        value = CDatum();
        if (text.Find('.') >= 0)
            value.ParseDotted(text);
        else if (!text.IsEmpty())
            value.ParseUserFormat(text);
        break;
    }
    default: m_texts.push_back(value.FormatDotted());
    }
}

// Packs the flags into a single column. Flags 1 and 3 set give 2 + 8, stored as "10"; loading 10
// sets exactly these two again and clears the others.
void CTextArchiv::ExchangeFlags(BOOL* flags, int count)
{
    switch (m_mode) {
    case kDefaults:
        for (int i = 0; i < count; ++i)
            flags[i] = FALSE;
        break;
    case kLoad: {
        const int32_t bits = ReadLeadingInt(Next().view());
        for (int i = 0; i < count; ++i)
            flags[i] = (bits >> i) & 1 ? TRUE : FALSE;
        break;
    }
    default: {
        int32_t bits = 0;
        for (int i = 0; i < count; ++i)
            if (flags[i])
                bits |= 1 << i;
        CString text;
        text.Format("%d", bits);
        m_texts.push_back(text);
    }
    }
}

// --- base ------------------------------------------------------------------------

void CTextRecord::ExchangeAll(CTextArchiv& ar)
{
    // These three fields lead every table, so the first field of a derived class has index 3.
    ar.ExchangeInt(m_id, 0);
    ar.ExchangeInt(m_symbol, -1);
    ar.ExchangeText(m_text);
    Exchange(ar);
}

// Row -1 stands before the first row, so Init also lets MoveNext start over from row 0.
void CTextRecord::Init()
{
    m_row = -1;
    CTextArchiv ar(CTextArchiv::kDefaults);
    ExchangeAll(ar);
}

// Counts the texts that a store pass produces, so a new Exchange call changes the count by itself.
// For KONTO that is 3 common fields and 7 own ones, 10 in all, as the six flags share one.
int CTextRecord::GetFieldCount()
{
    // Storing a copy leaves this object as it is.
    CTextArchiv ar(CTextArchiv::kStore);
    ExchangeAll(ar);
    return int(ar.m_texts.size());
}

bool CTextRecord::RegisterTable()
{
    return GetTextTabellen().Add(m_table, GetFieldCount());
}

int32_t CTextRecord::GetRowCount() const
{
    const CTextTabelle* table = GetTextTabellen().Find(m_table);
    return table ? table->GetRowCount() : 0;
}

// Copies the cells of the row into an archive and lets the fields take them in order. Without a
// table the object keeps its values and its row.
bool CTextRecord::LoadRow(int32_t row)
{
    const CTextTabelle* table = GetTextTabellen().Find(m_table);
    if (!table)
        return false;
    CTextArchiv ar(CTextArchiv::kLoad);
    for (int32_t c = 0; c < table->GetColumnCount(); ++c)
        ar.m_texts.push_back(table->GetCell(row, c));
    ExchangeAll(ar);
    m_row = row;
    return true;
}

// Loads rows until one has an id above 0. With ids 0, 7 and -1 the first call skips row 0 and
// stops at row 1; the second loads row 2 and returns false. After false the members may thus hold
// a skipped row and must not be used as a record.
bool CTextRecord::MoveNext()
{
    const CTextTabelle* table = GetTextTabellen().Find(m_table);
    if (!table)
        return false;
    const int32_t rows = table->GetRowCount();
    while (m_row + 1 < rows) {
        LoadRow(m_row + 1);
        if (m_id > 0)
            return true;
    }
    return false;
}

// Stores all fields to get one text, so reading many fields of a row this way repeats the whole
// walk each time.
CString CTextRecord::GetFieldText(int index)
{
    if (index < 0)
        return CString();
    CTextArchiv ar(CTextArchiv::kStore);
    ExchangeAll(ar);
    return index < int(ar.m_texts.size()) ? ar.m_texts[size_t(index)] : CString();
}

// --- the six classes -------------------------------------------------------------

COptionItem1::COptionItem1() : CTextRecord("OPTION") { Init(); }

void COptionItem1::Exchange(CTextArchiv& ar)
{
    ar.ExchangeText(m_wert);
}

// Init has to run in the constructor of each class: called from the base constructor, the virtual
// Exchange would be the empty one of CTextRecord and the own defaults would not be set.
CBuchungKonto1::CBuchungKonto1() : CTextRecord("KONTO") { Init(); }

void CBuchungKonto1::Exchange(CTextArchiv& ar)
{
    ar.ExchangeInt(m_nummer, 0);
    ar.ExchangeInt(m_art, 0);
    ar.ExchangeInt(m_ustSatz, 0);
    ar.ExchangeLong(m_anfangsbestand);
    ar.ExchangeFlags(m_flags, 6);
    ar.ExchangeInt(m_ersatzNummer, 0);
    ar.ExchangeText(m_standardtext);
}

CBuchung1::CBuchung1() : CTextRecord("BUCHUNG") { Init(); }

void CBuchung1::Exchange(CTextArchiv& ar)
{
    ar.ExchangeDate(m_datum, CDatum());
    ar.ExchangeInt(m_finanzkonto, 0);
    ar.ExchangeInt(m_gegenkonto, 0);
    ar.ExchangeLong(m_belegnummer);
    ar.ExchangeLong(m_betrag);
    ar.ExchangeLong(m_ustSatz);
    ar.ExchangeLong(m_umsatzId);
}

CBankKonto1::CBankKonto1() : CTextRecord("BANKKONTO") { Init(); }

void CBankKonto1::Exchange(CTextArchiv& ar)
{
    ar.ExchangeInt(m_art, 0);
    ar.ExchangeText(m_bankleitzahl);
    ar.ExchangeText(m_feld5);
    ar.ExchangeText(m_kontonummer);
    ar.ExchangeText(m_kontoName);
    ar.ExchangeText(m_kundenId);
    ar.ExchangeText(m_benutzerkennung);
    ar.ExchangeText(m_pin);
    ar.ExchangeText(m_server);
    // Today applies to a fresh object only; a loaded row with an empty date gets an empty date.
    ar.ExchangeDate(m_abrufDatum, FirstToday());
    ar.ExchangeInt(m_buchungskonto, 0);
    ar.ExchangeInt(m_hbci30, 0);
    ar.ExchangeText(m_kundensystemId);
    ar.ExchangeInt(m_tanVerfahren, 999);
    // m_zahl2 comes before m_zahl1 in the row; swapping the two calls would exchange their values
    // without any error.
    ar.ExchangeInt(m_zahl2, 5);
    ar.ExchangeInt(m_zahl1, 5);
    ar.ExchangeInt(m_updVersion, 0);
    ar.ExchangeInt(m_bpdVersion, 0);
}

CUmsatz1::CUmsatz1() : CTextRecord("UMSATZ") { Init(); }

void CUmsatz1::Exchange(CTextArchiv& ar)
{
    ar.ExchangeInt(m_buchungsschluessel, 0);
    ar.ExchangeDate(m_datum, CDatum());
    ar.ExchangeLong(m_betrag);
    ar.ExchangeLong(m_kontoId);
    ar.ExchangeText(m_kontonummer);
    ar.ExchangeText(m_bank);
    ar.ExchangeText(m_name);
    ar.ExchangeText(m_verwendung);
    ar.ExchangeText(m_zusatztext);
    ar.ExchangeText(m_waehrung);
    ar.ExchangeInt(m_feld13, 0);
    ar.ExchangeFlags(m_flags, 6);
    ar.ExchangeLong(m_gebuehr);
    ar.ExchangeLong(m_zahl16);
    ar.ExchangeText(m_notiz);
}

CRegel1::CRegel1() : CTextRecord("REGEL") { Init(); }

void CRegel1::Exchange(CTextArchiv& ar)
{
    ar.ExchangeLong(m_kontoId);
    ar.ExchangeFlags(m_flags, 6);
    ar.ExchangeLong(m_betrag);
    ar.ExchangeLong(m_kleinerAls);
    ar.ExchangeLong(m_groesserAls);
    ar.ExchangeText(m_nameMuster);
    ar.ExchangeText(m_zweckMuster);
    ar.ExchangeText(m_zweckNicht);
    ar.ExchangeInt(m_betragsArt, 0);
    ar.ExchangeLong(m_festBetrag);
    ar.ExchangeInt(m_hauptKonto, 0);
    ar.ExchangeInt(m_gebuehrKonto, 0);
    ar.ExchangeText(m_hauptText);
    ar.ExchangeText(m_gebuehrText);
    ar.ExchangeLong(m_hauptUstSatz);
    ar.ExchangeLong(m_gebuehrUstSatz);
}

// --- tables and symbols ---------------------------------------------------------

void RegisterTextTables()
{
    // A temporary object is enough, because registration needs only its table name and field
    // count.
    COptionItem1().RegisterTable();
    CBuchungKonto1().RegisterTable();
    CBuchung1().RegisterTable();
    CBankKonto1().RegisterTable();
    CUmsatz1().RegisterTable();
    CRegel1().RegisterTable();
}

bool IsKnownTextTable(const char* name)
{
    for (const char* known : {"OPTION", "KONTO", "BUCHUNG", "BANKKONTO", "UMSATZ", "REGEL"})
        if (CString(known).CompareNoCase(name) == 0)
            return true;
    return false;
}

// Several old numbers share a new one, so the mapping cannot be reversed: 5 and 6 both give 5, and
// 7 gives 6. The default symbol -1 fails the range check and stays -1.
int32_t MapOldSymbol(int32_t oldNumber)
{
    static constexpr int8_t kMap[85] = {
        0,  1,  2,  3,  4,  5,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
        22, 20, 23, 24, 22, 22, 25, 26, 57, 28, 28, 20, 29, 26, 30, 26, 31, 32, 20, 27, 39, 33,
        36, 40, 40, 41, 60, 41, 41, 45, 45, 45, 42, 11, 61, 27, 46, 41, 41, 50, 47, 59, 48, 54,
        54, 31, 0,  41, 51, 41, 25, 17, 17, 62, 50, 58, 58, 58, 20, 20, 20, 20, 20,
    };
    if (oldNumber < 0 || oldNumber >= int32_t(std::size(kMap)))
        return -1;
    return kMap[oldNumber];
}
