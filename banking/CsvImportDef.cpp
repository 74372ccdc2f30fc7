#include "banking/CsvImportDef.h"

#include <cstdlib>

#include "banking/BankingItem.h"
#include "foundation/Money.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "store/VarArchiv.h"

void CsvFormat::Reset()
{
    for (int32_t& s : m_spalten)
        s = -1;
    m_datumsFormat = DATUM_BENUTZER;
    m_waehrungFest = 0;
    m_saldoPosition = SALDO_ERSTE_ZEILE;
    m_sollKennzeichen = "S";
    m_habenKennzeichen = "H";
    m_festeWaehrung.Empty();
}

void CsvFormat::Serialize(CVarArchiv& ar)
{
    int32_t count = SLOT_COUNT;
    ar.ExchangeInt(count);
    if (ar.IsStoring()) {
        for (int32_t& s : m_spalten)
            ar.ExchangeInt(s);
    } else {
        for (int32_t& s : m_spalten)
            s = -1;
        // A longer stored list is read to its end and the surplus dropped;
        // the archive holds at most 15000 numbers.
        for (int32_t i = 0; i < count && i < 15000; ++i) {
            int32_t v = -1;
            ar.ExchangeInt(v);
            if (i < SLOT_COUNT)
                m_spalten[i] = v;
        }
    }
    ar.ExchangeInt(m_datumsFormat);
    ar.ExchangeInt(m_waehrungFest);
    ar.ExchangeInt(m_saldoPosition);
    ar.ExchangeString(m_sollKennzeichen);
    ar.ExchangeString(m_habenKennzeichen);
    ar.ExchangeString(m_festeWaehrung);
}

void CsvImportDef::Reset()
{
    m_importDatei.Empty();
    m_musterDatei.Empty();
    m_feldtrenner = "\t";
    m_kopfzeilen = 0;
    m_spaltenzahl = 0;
    m_zeichensatz = ZEICHENSATZ_ANSI;
    m_format.Reset();
}

void CsvImportDef::Serialize(CVarArchiv& ar)
{
    ar.ExchangeString(m_importDatei);
    ar.ExchangeString(m_musterDatei);
    ar.ExchangeString(m_feldtrenner);
    ar.ExchangeInt(m_kopfzeilen);
    ar.ExchangeInt(m_spaltenzahl);
    ar.ExchangeInt(m_zeichensatz);
    m_format.Serialize(ar);
}

// --- cells ------------------------------------------------------------------

bool ParseCsvBetrag(const char* text, int32_t& betrag, CString& waehrung)
{
    CString kept;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
            c == ' ' || c == '.' || c == ',')
            kept += c;
    }
    kept.Trim(' ');
    CString number = kept;
    waehrung.Empty();
    if (kept.Find(' ') >= 0) {
        CTokenList pieces(kept, " ");
        const CString first = pieces.GetAt(0);
        const bool letter = (first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z');
        if (letter) {
            if (first.GetLength() == 3)
                waehrung = first;
            number = pieces.GetAt(1);
        } else {
            number = first;
            if (pieces.GetAt(1).GetLength() == 3)
                waehrung = pieces.GetAt(1);
        }
    }
    betrag = ParseBetrag(number);
    return true;
}

namespace {

int LeadingDigits(const CString& t)
{
    int k = 0;
    while (k < t.GetLength() && t[k] >= '0' && t[k] <= '9')
        ++k;
    return k;
}

bool MonthFirstUserFormat()
{
    const int f = GetDatumFormat();
    return f == 3 || f == 4;
}

}  // namespace

bool ParseCsvDatum(const char* text, CDatum& datum, int& kind)
{
    const CString t(text);
    if (t.GetLength() < 8 || t.GetLength() > 10 || t[0] < '0' || t[0] > '9')
        return false;
    const int k = LeadingDigits(t);
    if (k == t.GetLength()) {
        if (k != 8)
            return false;
        const int v = std::atoi(t);
        const int y = v / 10000, m = v / 100 % 100, d = v % 100;
        if (y < 2009 || y > 2030 || m < 1 || m > 12 || d < 1 || d > 31)
            return false;
        kind = CsvFormat::DATUM_ISO;
        return datum.SetDate(d, m, y);
    }
    const char sep[2] = {t[k], 0};
    CTokenList parts(t, sep);
    if (parts.GetCount() < 3)
        return false;
    const int a = std::atoi(parts.GetAt(0)), b = std::atoi(parts.GetAt(1)), c = std::atoi(parts.GetAt(2));
    if (k == 3 || k == 4) {
        if (a < 1970 || a > 2100 || b < 1 || b > 12 || c < 1 || c > 31)
            return false;
        kind = CsvFormat::DATUM_ISO;
        return datum.SetDate(c, b, a);
    }
    if (k > 4)
        return false;
    const bool monthFirst = MonthFirstUserFormat();
    int day = monthFirst ? b : a, month = monthFirst ? a : b;
    const auto valid = [&]() { return day >= 1 && day <= 31 && month >= 1 && month <= 12 && c <= 2100; };
    if (valid()) {
        kind = monthFirst ? CsvFormat::DATUM_MONAT_ZUERST : CsvFormat::DATUM_BENUTZER;
        return datum.SetDate(day, month, c);
    }
    std::swap(day, month);
    if (!valid())
        return false;
    kind = monthFirst ? CsvFormat::DATUM_BENUTZER : CsvFormat::DATUM_MONAT_ZUERST;
    return datum.SetDate(day, month, c);
}

bool CsvFormat::ParseDatum(const char* text, CDatum& out) const
{
    CDatum d;
    switch (m_datumsFormat) {
    case DATUM_BENUTZER: d.ParseUserFormat(text); break;
    case DATUM_ISO: d.ParseIso(text); break;
    case DATUM_MONAT_ZUERST: d.ParseMonthFirst(text); break;
    default: return false;
    }
    if (d.GetStoredDay() <= 0)
        return false;
    out = d;
    return true;
}

// --- lines ------------------------------------------------------------------

namespace {

// Sets \p debit by the markers found in \p lower (lower case): debit wins.
void ApplyKennzeichen(const CString& lower, const CString& soll, const CString& haben, bool& debit)
{
    if (!soll.IsEmpty() && lower.Find(soll) >= 0)
        debit = true;
    else if (!haben.IsEmpty() && lower.Find(haben) >= 0)
        debit = false;
}

}  // namespace

bool CsvFormat::ParseLine(const CTokenList& fields, CBankingItem& item) const
{
    item.Init();
    int32_t betrag = 0;
    bool debit = false;
    CString betragWaehrung;
    CString soll = m_sollKennzeichen, haben = m_habenKennzeichen;
    soll.MakeLower();
    haben.MakeLower();
    if (m_waehrungFest == 1)
        item.m_waehrung = m_festeWaehrung;

    for (int slot = SLOT_DATUM; slot < SLOT_SALDO; ++slot) {
        if (slot == SLOT_GEBUEHR && m_waehrungFest == 0 && !IsAssigned(SLOT_WAEHRUNG) && !betragWaehrung.IsEmpty())
            item.m_waehrung = betragWaehrung;  // the currency written with the amount
        if (!IsAssigned(slot))
            continue;
        CString field = fields.GetAt(m_spalten[slot]);
        if (field.IsEmpty())
            continue;
        field.Trim(' ');
        int32_t value = 0;
        CString waehrung;
        switch (slot) {
        case SLOT_DATUM: {
            CDatum d;
            if (ParseDatum(field, d))
                item.m_datum = d.GetClamped();
            break;
        }
        case SLOT_BETRAG:
        case SLOT_SOLL:
        case SLOT_HABEN:
            ParseCsvBetrag(field, value, waehrung);
            // A zero in the other column of a debit/credit pair ("0,00")
            // must not wipe the amount an earlier column gave.
            if (value == 0 && betrag != 0)
                break;
            betrag = value;
            betragWaehrung = waehrung;
            debit = slot == SLOT_SOLL || (slot == SLOT_BETRAG && value < 0);
            break;
        case SLOT_BETRAG_KZ: {
            CString lower = field;
            lower.MakeLower();
            ApplyKennzeichen(lower, soll, haben, debit);
            CString rest = field;
            if (!soll.IsEmpty())
                rest.Replace(soll, "");
            if (!haben.IsEmpty())
                rest.Replace(haben, "");
            ParseCsvBetrag(rest, value, waehrung);
            if (value == 0 && betrag != 0)
                break;
            betrag = value;
            betragWaehrung = waehrung;
            break;
        }
        case SLOT_GEBUEHR: ParseCsvBetrag(field, item.m_gebuehr, waehrung); break;
        case SLOT_WAEHRUNG: item.m_waehrung = field; break;
        case SLOT_KENNZEICHEN: {
            CString lower = field;
            lower.MakeLower();
            ApplyKennzeichen(lower, soll, haben, debit);
            break;
        }
        case SLOT_VERWENDUNG: item.m_verwendung = field; break;
        case SLOT_NAME: item.m_name = field; break;
        case SLOT_KONTONUMMER: item.m_kontonummer = field; break;
        case SLOT_BANK: item.m_bank = field; break;
        case SLOT_BUCHUNGSTEXT: item.m_buchungstext = field; break;
        default: break;
        }
    }
    item.m_betrag = std::abs(betrag);
    if (debit)
        item.m_betrag = -item.m_betrag;
    return item.m_datum.GetStoredDay() > 0 && item.m_betrag != 0;
}

bool CsvFormat::ParseSaldoLine(const CTokenList& fields, int32_t& saldo, CString& waehrung) const
{
    const int col = GetSpalte(SLOT_SALDO);
    if (col < 0 || col >= fields.GetCount())
        return false;
    CString field = fields.GetAt(col);
    if (field.IsEmpty())
        return false;
    waehrung.Empty();
    ParseCsvBetrag(field, saldo, waehrung);
    if (m_waehrungFest == 1) {
        waehrung = m_festeWaehrung;
    } else if (IsAssigned(SLOT_WAEHRUNG)) {
        CString w = fields.GetAt(GetSpalte(SLOT_WAEHRUNG));
        w.Trim(' ');
        if (w.GetLength() == 3)
            waehrung = w;
    }
    if (waehrung.IsEmpty())
        waehrung = GetWaehrung();
    return true;
}
