#include "banking/CsvImportDef.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
    m_zahlerSpalte = m_empfaengerSpalte = -1;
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

enum class CsvZeichen { Ziffer, Buchstabe, Euro, Leer, Fremd };

// What a character of an amount cell is: a digit, mark or sign; a letter
// (of a currency or a marker); the euro sign, which names its currency; a
// blank, quote, another currency sign or a control byte, which stand around
// amounts and change nothing; or anything else, which makes the cell no
// amount ("?" stands for a character the file's encoding could not give).
CsvZeichen CsvZeichenArt(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == '+')
        return CsvZeichen::Ziffer;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (u >= 0xC0 && u != 0xD7 && u != 0xF7) || u == 0x8A ||
        u == 0x8C || u == 0x8E || u == 0x9A || u == 0x9C || u == 0x9E || u == 0x9F)
        return CsvZeichen::Buchstabe;
    if (u == 0x80)
        return CsvZeichen::Euro;
    if (u < 0x20 || c == ' ' || c == '"' || c == '\'' || c == '`' || c == '=' || c == '$' ||
        (u >= 0x91 && u <= 0x94) || u == 0x84 || u == 0x8B || u == 0x9B || u == 0xAB || u == 0xBB ||
        (u >= 0xA0 && u <= 0xA5))
        return CsvZeichen::Leer;
    return CsvZeichen::Fremd;
}

// An amount cell cut into its number and the words beside it: blanks,
// quotes and signs around them become blanks, and the cell falls into runs
// of letters (a word may end with a point: "Fr."), euro signs (each a word
// of its own) and runs of the rest. The
// number is one run of pieces without a word inside ("12 EUR 50" and "1O0"
// are none). False when the cell cannot be cut so: a character that is no
// part of an amount, a control byte inside the number, or no number.
bool CutBetragZelle(std::string_view text, std::string& zahl, std::vector<std::string>& woerter)
{
    zahl.clear();
    woerter.clear();
    // Every amount cell of a file is cut: the room is kept for the next.
    static thread_local std::string t;
    t.clear();
    std::vector<size_t> steuer;   // where control bytes stood
    for (const char c : text) {
        const CsvZeichen art = CsvZeichenArt(c);
        if (art == CsvZeichen::Fremd)
            return false;
        if (static_cast<unsigned char>(c) < 0x20)
            steuer.push_back(t.size());
        t += art == CsvZeichen::Leer ? ' ' : c;
    }
    struct Stueck {
        size_t von, bis;
        bool wort;
    };
    static thread_local std::vector<Stueck> stuecke;
    stuecke.clear();
    for (size_t i = 0; i < t.size();) {
        if (t[i] == ' ') {
            ++i;
            continue;
        }
        if (CsvZeichenArt(t[i]) == CsvZeichen::Euro) {
            stuecke.push_back({i, i + 1, true});
            ++i;
            continue;
        }
        const bool wort = CsvZeichenArt(t[i]) == CsvZeichen::Buchstabe;
        size_t k = i;
        while (k < t.size() && t[k] != ' ' && CsvZeichenArt(t[k]) != CsvZeichen::Euro &&
               (CsvZeichenArt(t[k]) == CsvZeichen::Buchstabe) == wort)
            ++k;
        if (wort && k < t.size() && t[k] == '.')
            ++k;
        stuecke.push_back({i, k, wort});
        i = k;
    }
    size_t erste = stuecke.size(), letzte = 0;
    for (size_t i = 0; i < stuecke.size(); ++i) {
        if (stuecke[i].wort)
            continue;
        erste = std::min(erste, i);
        letzte = i;
    }
    if (erste == stuecke.size())
        return false;
    for (size_t i = 0; i < stuecke.size(); ++i) {
        if (!stuecke[i].wort)
            continue;
        if (i > erste && i < letzte)
            return false;
        woerter.emplace_back(std::string_view(t).substr(stuecke[i].von, stuecke[i].bis - stuecke[i].von));
    }
    const size_t von = stuecke[erste].von, bis = stuecke[letzte].bis;
    // A control byte around the number is harmless; inside it, it is
    // damage, and "1\x01234,56" must not become 1 234,56.
    for (const size_t at : steuer)
        if (at > von && at < bis)
            return false;
    zahl = t.substr(von, bis - von);
    return true;
}

// The currency a word beside an amount names: a code of three letters as
// written, "EUR" for the euro sign and for "Euro" as German spreadsheets
// write it; empty when the word names none.
CString WaehrungDesWorts(const std::string& wort)
{
    if (wort == "\x80")
        return "EUR";
    const bool buchstaben = std::all_of(wort.begin(), wort.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!buchstaben)
        return CString();
    if (wort.size() == 3)
        return CString(wort);
    return CString(wort).CompareNoCase("euro") == 0 ? CString("EUR") : CString();
}

// A cell that holds a plain number alone, perhaps quoted or between blanks,
// as nearly every amount cell of a file does: that number, with nothing to
// cut from it; empty for any other cell.
std::string_view PlainZahl(std::string_view text)
{
    const size_t von = text.find_first_not_of(" \"'");
    if (von == std::string_view::npos)
        return {};
    const std::string_view plain = text.substr(von, text.find_last_not_of(" \"'") - von + 1);
    return plain.find_first_not_of("0123456789.,+-") == std::string_view::npos ? plain : std::string_view();
}

}  // namespace

CString WaehrungsCode(const CString& text)
{
    CString code = text;
    code.Trim();
    if (code == "\x80" || code.CompareNoCase("euro") == 0)
        return "EUR";
    return code.MakeUpper();
}

bool IstWaehrungsCode(std::string_view text)
{
    return text != "EURO" && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

CString WaehrungDerZelle(const CString& zelle)
{
    CString text = zelle;
    text.Trim(' ');
    const CString waehrung = WaehrungDesWorts(text.str());
    return waehrung.IsEmpty() ? text : WaehrungsCode(waehrung);
}

bool ParseCsvBetrag(const CString& text, int32_t& betrag, CString& waehrung, bool* outOfRange,
                    DateiDezimalzeichen dezimal, CsvDezimalBlick* blick)
{
    waehrung.Empty();
    betrag = 0;
    if (outOfRange)
        *outOfRange = false;
    // A NUL byte is damage of the file: what stood there is unknown.
    if (text.Find('\0') >= 0)
        return false;
    if (text.FindOneOf("0123456789") < 0)
        return true;   // an empty cell, "-" or a word: no amount
    std::string zahl;
    std::vector<std::string> woerter;
    if (const std::string_view plain = PlainZahl(text.view()); !plain.empty())
        zahl = plain;
    else if (!CutBetragZelle(text.view(), zahl, woerter))
        return false;
    if (blick)
        blick->gezeigt = AddShownMark(blick->gezeigt, ShownDecimalMark(zahl));
    // Beside the number stands at most its currency, before or after it,
    // perhaps as a code and as a sign: a word that is none ("12,50 S",
    // "12,50 Soll") may say what the number does not, a debit among others,
    // and the cell is no amount.
    CString genannt;
    for (const std::string& wort : woerter) {
        const CString w = WaehrungDesWorts(wort);
        if (w.IsEmpty() || (!genannt.IsEmpty() && WaehrungsCode(w) != WaehrungsCode(genannt)))
            return false;
        if (genannt.IsEmpty())
            genannt = w;
    }
    bool nachDatei = false;
    const BetragLesung lesung = ReadBetragText(zahl, BetragHerkunft::Datei, betrag, dezimal, &nachDatei);
    if (blick && nachDatei)
        blick->nachDatei = true;
    switch (lesung) {
    case BetragLesung::Gelesen:
        waehrung = genannt;
        return true;
    case BetragLesung::ZuGross:
        if (outOfRange)
            *outOfRange = true;
        break;
    case BetragLesung::KeinBetrag: break;
    }
    betrag = 0;
    return false;
}

char ShownCsvDecimalMark(const CString& text)
{
    if (const std::string_view plain = PlainZahl(text.view()); !plain.empty())
        return ShownDecimalMark(plain);
    std::string zahl;
    std::vector<std::string> woerter;
    if (text.Find('\0') >= 0 || !CutBetragZelle(text.view(), zahl, woerter))
        return 0;
    return ShownDecimalMark(zahl);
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

// Whether \p marker (lower case) begins a word of \p lower, a cell in
// lower case: no letter stands before it where it begins with one ("s"
// begins "soll" and "s", not "gutschrift" or "usd").
bool BeginsWord(const CString& lower, const CString& marker)
{
    if (marker.IsEmpty())
        return false;
    const bool letter = CsvZeichenArt(marker[0]) == CsvZeichen::Buchstabe;
    for (int at = lower.Find(marker); at >= 0; at = lower.Find(marker, at + 1))
        if (!letter || at == 0 || CsvZeichenArt(lower[at - 1]) != CsvZeichen::Buchstabe)
            return true;
    return false;
}

// Blanks out in \p cell every \p marker (lower case; the cell's case does
// not matter) that stands as a word of its own: no letter joins it where
// it begins or ends with one ("S" in "12,50 S" and "12,50S", not the "S" of
// "USD"). True when one stood there.
bool RemoveKennzeichen(CString& cell, const CString& marker)
{
    if (marker.IsEmpty())
        return false;
    CString lower = cell;
    lower.MakeLower();
    const std::string_view c = cell.view(), l = lower.view(), m = marker.view();
    const auto letter = [](char x) { return CsvZeichenArt(x) == CsvZeichen::Buchstabe; };
    std::string out;
    bool found = false;
    for (size_t i = 0; i < c.size();) {
        const size_t end = i + m.size();
        if (l.compare(i, m.size(), m) == 0 && !(letter(m.front()) && i > 0 && letter(c[i - 1])) &&
            !(letter(m.back()) && end < c.size() && letter(c[end]))) {
            out += ' ';
            i = end;
            found = true;
            continue;
        }
        out += c[i++];
    }
    if (found)
        cell = CString(out);
    return found;
}

}  // namespace

bool CsvFormat::ParseLine(const CTokenList& fields, CBankingItem& item, CsvFehler* fehler,
                          DateiDezimalzeichen datei, CsvDezimalBlick* blick) const
{
    item.Init();
    CsvFehler amountFehler;
    CString schaden;   // the first cell of a value that holds a NUL byte
    int32_t betrag = 0;
    bool debit = false;
    // The currencies written beside amounts and fees, with their cells.
    struct Genannt {
        CString waehrung, zelle;
    } genannt[SLOT_GEBUEHR - SLOT_BETRAG + 1];
    int nGenannt = 0;
    CString soll = m_sollKennzeichen, haben = m_habenKennzeichen;
    soll.MakeLower();
    haben.MakeLower();
    if (m_waehrungFest == 1)
        item.m_waehrung = m_festeWaehrung;

    for (int slot = SLOT_DATUM; slot < SLOT_SALDO; ++slot) {
        if (!IsAssigned(slot))
            continue;
        CString field = fields.GetAt(m_spalten[slot]);
        if (field.IsEmpty())
            continue;
        // A NUL byte is damage of the file: what a date, an amount, a
        // currency or a marker held there is unknown, and the line is
        // refused. In a text it reads as a blank.
        if (field.Find('\0') >= 0) {
            if (slot < SLOT_VERWENDUNG) {
                if (schaden.IsEmpty())
                    schaden = field;
                continue;
            }
            field.Replace('\0', ' ');
        }
        field.Trim(' ');
        int32_t value = 0;
        CString waehrung;
        // An amount cell that is no amount: noted, and the line is refused;
        // one too large is noted before any other.
        const auto readBetrag = [&](const CString& cell, int32_t& out) {
            bool tooLarge = false;
            if (!ParseCsvBetrag(cell, out, waehrung, &tooLarge, datei, blick)) {
                if (amountFehler.zelle.IsEmpty() || (tooLarge && !amountFehler.ausserhalb))
                    amountFehler = CsvFehler{field, tooLarge};
            } else if (!waehrung.IsEmpty()) {
                genannt[nGenannt++] = Genannt{waehrung, field};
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
            debit = slot == SLOT_SOLL || (slot == SLOT_BETRAG && value < 0);
            break;
        case SLOT_BETRAG_KZ: {
            // The markers are taken out, the longer first: what is left is
            // the amount and perhaps its currency.
            CString rest = field;
            const bool longerSoll = soll.GetLength() >= haben.GetLength();
            bool sollFound = false, habenFound = false;
            if (longerSoll)
                sollFound = RemoveKennzeichen(rest, soll);
            habenFound = RemoveKennzeichen(rest, haben);
            if (!longerSoll)
                sollFound = RemoveKennzeichen(rest, soll);
            if (sollFound)
                debit = true;
            else if (habenFound)
                debit = false;
            readBetrag(rest, value);
            if (value == 0 && betrag != 0)
                break;
            betrag = value;
            break;
        }
        case SLOT_GEBUEHR: readBetrag(field, item.m_gebuehr); break;
        case SLOT_WAEHRUNG: item.m_waehrung = WaehrungDerZelle(field); break;
        case SLOT_KENNZEICHEN: {
            // A cell of blanks says nothing: the amount's own sign stands.
            if (field.IsEmpty())
                break;
            CString lower = field;
            lower.MakeLower();
            if (BeginsWord(lower, soll))
                debit = true;
            else if (BeginsWord(lower, haben))
                debit = false;
            else if (!soll.IsEmpty() && !haben.IsEmpty() && amountFehler.zelle.IsEmpty())
                amountFehler = CsvFehler{field, false};   // "Gutschrift" beside "S" and "H"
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
    if (blick && IsAssigned(SLOT_SALDO))
        blick->gezeigt = AddShownMark(blick->gezeigt, ShownCsvDecimalMark(fields.GetAt(GetSpalte(SLOT_SALDO))));
    // The currency written with the amount is the line's when the line
    // names none of its own; another one would be stored as the line's.
    if (item.m_waehrung.IsEmpty() && nGenannt > 0)
        item.m_waehrung = WaehrungsCode(genannt[0].waehrung);
    for (int i = 0; i < nGenannt && amountFehler.zelle.IsEmpty(); ++i)
        if (WaehrungsCode(genannt[i].waehrung) != WaehrungsCode(item.m_waehrung))
            amountFehler = CsvFehler{genannt[i].zelle, false};
    item.m_betrag = std::abs(betrag);
    if (debit)
        item.m_betrag = -item.m_betrag;
    // Of a payer and a payee the other party: the account holder is the one
    // the line does not name.
    if (m_zahlerSpalte >= 0 && m_empfaengerSpalte >= 0 && IsAssigned(SLOT_NAME)) {
        CString name = fields.GetAt(item.m_betrag < 0 ? m_empfaengerSpalte : m_zahlerSpalte);
        name.Replace('\0', ' ');
        item.m_name = name.Trim(' ');
    }
    const bool dated = item.m_datum.GetStoredDay() > 0;
    // A damaged line is refused whether it looks dated or not; an amount
    // too large in a dated one still refuses the file.
    if (!schaden.IsEmpty() && !(dated && amountFehler.ausserhalb))
        amountFehler = CsvFehler{schaden, false};
    if ((dated || !schaden.IsEmpty()) && !amountFehler.zelle.IsEmpty()) {
        if (fehler)
            *fehler = amountFehler;
        return false;
    }
    return dated && item.m_betrag != 0;
}

bool CsvFormat::HasDatumOderBetrag(const CTokenList& fields) const
{
    CDatum datum;
    if (IsAssigned(SLOT_DATUM)) {
        CString zelle = fields.GetAt(m_spalten[SLOT_DATUM]);
        if (ParseDatum(zelle.Trim(' '), datum))
            return true;
    }
    for (int slot = SLOT_BETRAG; slot <= SLOT_BETRAG_KZ; ++slot)
        if (IsAssigned(slot) && fields.GetAt(m_spalten[slot]).FindOneOf("0123456789") >= 0)
            return true;
    return false;
}

bool CsvFormat::MatchesLayout(const CTokenList& fields) const
{
    const auto hatBuchstaben = [](const CString& zelle) {
        return std::any_of(zelle.view().begin(), zelle.view().end(),
                           [](char c) { return CsvZeichenArt(c) == CsvZeichen::Buchstabe; });
    };
    if (IsAssigned(SLOT_WAEHRUNG)) {
        // A cell of neither letters nor digits ("-") names no currency either.
        CString zelle = fields.GetAt(GetSpalte(SLOT_WAEHRUNG));
        zelle.Trim(' ');
        if ((hatBuchstaben(zelle) || zelle.FindOneOf("0123456789") >= 0) && WaehrungDesWorts(zelle.str()).IsEmpty())
            return false;
    }
    // Words that are no currency where the balance stands (an account
    // number); a balance written wrong is the import's to refuse, naming it.
    if (IsAssigned(SLOT_SALDO) && m_saldoPosition == SALDO_ERSTE_ZEILE &&
        hatBuchstaben(fields.GetAt(GetSpalte(SLOT_SALDO)))) {
        int32_t saldo = 0;
        CString waehrung;
        CsvFehler fehler;
        if (!ParseSaldoLine(fields, saldo, waehrung, &fehler) && !fehler.zelle.IsEmpty())
            return false;
    }
    return true;
}

bool CsvFormat::ParseSaldoLine(const CTokenList& fields, int32_t& saldo, CString& waehrung, CsvFehler* fehler,
                               DateiDezimalzeichen datei) const
{
    const int col = GetSpalte(SLOT_SALDO);
    if (col < 0 || col >= fields.GetCount())
        return false;
    CString field = fields.GetAt(col);
    // A cell without digits ("-", a word) holds no balance: none is taken,
    // never a 0 that is not written.
    if (field.FindOneOf("0123456789") < 0 && field.Find('\0') < 0)
        return false;
    int32_t wert = 0;
    CString betragWaehrung;
    bool tooLarge = false;
    if (!ParseCsvBetrag(field, wert, betragWaehrung, &tooLarge, datei)) {
        if (fehler)
            *fehler = CsvFehler{field, tooLarge};
        return false;
    }
    CString eigene;   // the currency the line names for its balance
    if (m_waehrungFest == 1) {
        eigene = m_festeWaehrung;
    } else if (IsAssigned(SLOT_WAEHRUNG)) {
        CString w = fields.GetAt(GetSpalte(SLOT_WAEHRUNG));
        if (w.Find('\0') >= 0) {
            // The balance's currency is damaged: the balance is not read.
            if (fehler)
                *fehler = CsvFehler{field + " " + w, false};
            return false;
        }
        w = WaehrungDerZelle(w);
        if (w.GetLength() == 3)
            eigene = w;
    }
    // A balance written in another currency would be stored as the line's.
    if (!eigene.IsEmpty() && !betragWaehrung.IsEmpty() && WaehrungsCode(eigene) != WaehrungsCode(betragWaehrung)) {
        if (fehler)
            *fehler = CsvFehler{field, false};
        return false;
    }
    saldo = wert;
    waehrung = !eigene.IsEmpty() ? eigene : betragWaehrung.IsEmpty() ? betragWaehrung : WaehrungsCode(betragWaehrung);
    if (waehrung.IsEmpty())
        waehrung = GetWaehrung();
    return true;
}

CString ZellenWort(const CString& zelle)
{
    std::string wort;
    bool blank = false;
    for (const char c : zelle.view()) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !wort.empty();
            continue;
        }
        if (blank)
            wort += ' ';
        blank = false;
        wort += c;
    }
    CString s(wort);
    return s.MakeLower();
}
