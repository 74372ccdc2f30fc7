#include "banking/CsvImportDef.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "banking/BankingItem.h"
#include "fints/Mt940Parser.h"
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

namespace {

/// "1.234" or "12.345.678" for \p mark '.': one to three digits (not
/// starting with 0), then groups of the mark and three digits.
bool IsThousandsGrouped(const std::string& s, char mark)
{
    const size_t first = s.find(mark);
    if (first == 0 || first > 3 || first == std::string::npos || s[0] == '0' ||
        s.find_first_not_of("0123456789") != first)
        return false;
    for (size_t i = first; i < s.size(); i += 4) {
        if (s[i] != mark || i + 4 > s.size())
            return false;
        for (size_t k = i + 1; k < i + 4; ++k)
            if (s[k] < '0' || s[k] > '9')
                return false;
    }
    return true;
}

/// A German or English amount without its currency: "1.234,56", "1,234.56",
/// "1234,5", "1.234" (a thousands mark alone), "-12,50" or "12,50-". Text
/// without digits is 0. False for digits that are no amount or one beyond
/// what the program holds (\p outOfRange set).
bool ReadCsvZahl(const CString& text, int32_t& out, bool& outOfRange)
{
    outOfRange = false;
    std::string t;
    for (const char c : text.view())
        if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-')
            t += c;
    if (t.find_first_of("0123456789") == std::string::npos) {
        out = 0;
        return true;
    }
    bool negative = false;
    if (!t.empty() && t.front() == '-') {
        negative = true;
        t.erase(0, 1);
    } else if (!t.empty() && t.back() == '-') {
        negative = true;   // "12,50-" as some banks write a debit
        t.pop_back();
    }
    if (!t.empty() && t.back() == '.')
        t.pop_back();   // "12." as typed
    const size_t comma = t.rfind(','), dot = t.rfind('.');
    char decimal = ',';
    std::string digits = t;
    if (comma != std::string::npos && dot != std::string::npos) {
        // Both marks: the later one is the decimal mark.
        decimal = comma > dot ? ',' : '.';
        std::erase(digits, decimal == ',' ? '.' : ',');
    } else if (dot != std::string::npos) {
        if (IsThousandsGrouped(t, '.'))
            std::erase(digits, '.');
        else
            decimal = '.';
    } else if (comma != std::string::npos && t.find(',') != comma && IsThousandsGrouped(t, ',')) {
        std::erase(digits, ',');
    }
    int32_t value = 0;
    if (!ParseMt940Betrag(digits.c_str(), value, decimal, &outOfRange))
        return false;
    out = negative ? -value : value;
    return true;
}

}  // namespace

bool ParseCsvBetrag(const char* text, int32_t& betrag, CString& waehrung, bool* outOfRange)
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
    bool tooLarge = false;
    if (outOfRange)
        *outOfRange = false;
    if (!ReadCsvZahl(number, betrag, tooLarge)) {
        betrag = 0;
        if (outOfRange)
            *outOfRange = tooLarge;
        return false;
    }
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
        if (y < 1900 || y > 2099 || m < 1 || m > 12 || d < 1 || d > 31)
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
    case DATUM_ISO: {
        // yyyymmdd for every year from 1900 to 2099.
        const CString t(text);
        if (t.GetLength() == 8 && t.SpanIncluding("0123456789").GetLength() == 8) {
            const int v = std::atoi(t);
            const int y = v / 10000, m = v / 100 % 100, day = v % 100;
            if (y < 1900 || y > 2099 || m < 1 || m > 12 || day < 1 || day > 31 || !d.SetDate(day, m, y))
                return false;
        } else {
            d.ParseIso(text);
        }
        break;
    }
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

bool CsvFormat::ParseLine(const CTokenList& fields, CBankingItem& item, CsvFehler* fehler) const
{
    item.Init();
    CsvFehler amountFehler;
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
        // An amount cell whose digits are no amount: noted, and the line is refused.
        const auto readBetrag = [&](const CString& cell, int32_t& out) {
            bool tooLarge = false;
            if (!ParseCsvBetrag(cell, out, waehrung, &tooLarge) && amountFehler.zelle.IsEmpty()) {
                amountFehler.zelle = cell;
                amountFehler.ausserhalb = tooLarge;
            }
        };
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
            readBetrag(field, value);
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
            readBetrag(rest, value);
            if (value == 0 && betrag != 0)
                break;
            betrag = value;
            betragWaehrung = waehrung;
            break;
        }
        case SLOT_GEBUEHR: readBetrag(field, item.m_gebuehr); break;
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
    const bool dated = item.m_datum.GetStoredDay() > 0;
    if (dated && !amountFehler.zelle.IsEmpty()) {
        if (fehler)
            *fehler = amountFehler;
        return false;
    }
    return dated && item.m_betrag != 0;
}

bool CsvFormat::ParseSaldoLine(const CTokenList& fields, int32_t& saldo, CString& waehrung, CsvFehler* fehler) const
{
    const int col = GetSpalte(SLOT_SALDO);
    if (col < 0 || col >= fields.GetCount())
        return false;
    CString field = fields.GetAt(col);
    if (field.IsEmpty())
        return false;
    waehrung.Empty();
    bool tooLarge = false;
    if (!ParseCsvBetrag(field, saldo, waehrung, &tooLarge)) {
        if (fehler) {
            fehler->zelle = field;
            fehler->ausserhalb = tooLarge;
        }
        return false;
    }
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
