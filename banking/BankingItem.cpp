/*
 * Keeps one bank transaction as a storable record and splits its purpose text into SEPA fields.
 * ParseSepaFields cuts m_verwendung at its keys, fills the SEPA members and works out which part
 * of the amount is a fee. The flag word ties the steps together: FLAG_SEPAGEPARST decides whether
 * Serialize exchanges the SEPA block, and seven further bits hold a booking day as a distance from
 * m_datum. The free functions at the end tidy purpose text, read a fee out of prose and search for
 * keywords; the parser uses the last two.
 */
#include "banking/BankingItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/Money.h"
#include "foundation/TextFunctions.h"
#include "store/VarArchiv.h"

CBankingItem::CBankingItem() : CVarData(VT_BANKINGITEM)
{
    // Called with its class name because a virtual call in a constructor would not reach a derived
    // class's Init anyway.
    CBankingItem::Init();
}

// Brings a used object back to the state of a new one. m_lesart becomes 0, which IsFruehereLesart
// reports as an earlier reading until a mark is set.
void CBankingItem::Init()
{
    ClearBase();
    m_quelle = QUELLE_FINTS;
    m_kontoId = 0;
    m_datum.Clear();
    m_uhrzeit.Clear();
    m_betrag = 0;
    m_gebuehr = 0;
    m_waehrung.Empty();
    m_buchungsschluessel = 0;
    m_verwendung.Empty();
    m_name.Empty();
    m_kontonummer.Empty();
    m_bank.Empty();
    m_buchungstext.Empty();
    m_zusatztext.Empty();
    for (int& f : m_flags)
        f = 0;
    m_regelId = 0;
    m_lesart = 0;
    m_gebuchtAuf.Empty();
    m_gebuchterBetrag = 0;
    ClearSepa();
}

namespace {

// The code of the noted day: 0 none, 1 not known, from 2 on the days from
// the value date, kBuchungstagVor before it first.
constexpr int kCodeUnbekannt = 1;
// The code of the value date itself: 2 + 63 = 65. Codes 2 to 64 are the days before it and 66 to
// 127 the days after it, up to 65 + 62 = 127, the largest number seven bits hold.
constexpr int kCodeNull = 2 + CBankingItem::kBuchungstagVor;
static_assert(kCodeNull + CBankingItem::kBuchungstagNach == (1 << 7) - 1, "the days fill the seven bits");

}  // namespace

// Only the distance from m_datum is kept, so m_datum must be set first; changing it later moves
// the noted day along with it. A day three days after m_datum gets code 65 + 3 = 68, binary
// 1000100, which sets flags 11 and 15.
void CBankingItem::SetBuchungstag(const CDatum& tag)
{
    SetFlag(FLAG_VALUTA, true);
    // Stays in force when either date is unset or the day lies more than 63 days before m_datum.
    int code = kCodeUnbekannt;
    if (tag.IsSet() && m_datum.IsSet()) {
        const CDatum a = tag.GetClamped(), b = m_datum.GetClamped();
        // DaysSince is asked of the later date, and the sign is put back for a day before m_datum.
        const int tage = a < b ? -b.DaysSince(a) : a.DaysSince(b);
        if (tage >= -kBuchungstagVor)
            code = kCodeNull + std::min(tage, kBuchungstagNach);
    }
    // Writes all seven bits, zeros included, so nothing of a code noted before survives.
    for (int k = 0; k < 7; ++k)
        SetFlag(kBuchungstagBits[k], (code >> k) & 1);
}

void CBankingItem::ClearBuchungstag()
{
    SetFlag(FLAG_VALUTA, false);
    for (const int bit : kBuchungstagBits)
        SetFlag(bit, false);
}

// Reverses SetBuchungstag and leaves the caller's tag untouched unless the answer is Bekannt.
CBankingItem::Buchungstag CBankingItem::GetBuchungstag(CDatum& tag) const
{
    int code = 0;
    for (int k = 0; k < 7; ++k)
        code |= (GetFlag(kBuchungstagBits[k]) ? 1 : 0) << k;
    // Code 0 beside a set FLAG_VALUTA is a transaction stored before the day was noted, so it
    // counts as nothing noted rather than as unknown.
    if (!GetFlag(FLAG_VALUTA) || code == 0)
        return Buchungstag::Ohne;
    if (code == kCodeUnbekannt || !m_datum.IsSet())
        return Buchungstag::Unbekannt;
    tag = m_datum.GetClamped();
    // Code 68 gives 68 - 65 = 3 days after m_datum; a code below 65 goes back in time.
    tag.AddDays(code - kCodeNull);
    return Buchungstag::Bekannt;
}

// Empties the values only. The flags are the caller's business, as Serialize calls this after it
// has read them.
void CBankingItem::ClearSepa()
{
    m_sepaVerwendung.Empty();
    m_credId.Empty();
    m_kundenId.Empty();
    m_endToEndId.Empty();
    m_oamt = 0;
    m_coam = 0;
}

// One sequence serves both reading and writing, so the order of the calls is the stored format;
// moving one makes existing records unreadable.
void CBankingItem::Serialize(CVarArchiv& ar)
{
    ar.ExchangeInt(m_quelle);
    ar.ExchangeInt(m_kontoId);
    ar.ExchangeDatum(m_datum);
    ar.ExchangeUhrzeit(m_uhrzeit);
    ar.ExchangeInt(m_betrag);
    ar.ExchangeInt(m_gebuehr);
    ar.ExchangeString(m_waehrung);
    ar.ExchangeInt(m_buchungsschluessel);
    ar.ExchangeString(m_verwendung);
    ar.ExchangeString(m_name);
    ar.ExchangeString(m_kontonummer);
    ar.ExchangeString(m_bank);
    ar.ExchangeString(m_buchungstext);
    ar.ExchangeString(m_zusatztext);
    // Has to come before the SEPA block: on reading, the test below looks at the flag that has
    // just been loaded here.
    ar.ExchangeFlags16(m_flags);
    ar.ExchangeInt(m_regelId);
    ar.ExchangeInt(m_lesart);
    ar.ExchangeString(m_gebuchtAuf);
    ar.ExchangeInt(m_gebuchterBetrag);
    if (!IsSepaGeparst()) {
        // An object that is read into again would otherwise keep the SEPA values of the record
        // before.
        if (!ar.IsStoring())
            ClearSepa();
        return;
    }
    ar.ExchangeString(m_sepaVerwendung);
    ar.ExchangeString(m_credId);
    ar.ExchangeString(m_kundenId);
    ar.ExchangeString(m_endToEndId);
    ar.ExchangeInt(m_oamt);
    ar.ExchangeInt(m_coam);
}

bool CBankingItem::HasSepaVerwendung() const
{
    return IsSepaGeparst() && !m_sepaVerwendung.IsEmpty();
}

bool CBankingItem::NeedsSepaParse() const
{
    if (HasSepaVerwendung())
        return false;
    return m_verwendung.Find("SVWZ+") >= 0 || m_verwendung.Find("svwz+") >= 0;
}

namespace {

// Tested in this order; the first that begins a line wins.
const char* const kSepaKeys[] = {"IBAN+", "BIC+",  "EREF+", "KREF+", "MREF+", "CRED+", "DEBT+",
                                 "CAMT+", "COAM+", "OAMT+", "SVWZ+", "ABWA+", "ABWS+", "PURP+"};

// Compares case-sensitively at the very start of the line; a key that is indented or stands
// further along is not found.
const char* FindSepaKey(std::string_view line)
{
    for (const char* key : kSepaKeys)
        if (line.starts_with(key))
            return key;
    return nullptr;
}

/// \p text without the white space at its ends that CString::Trim takes.
std::string_view OhneRand(std::string_view text)
{
    const auto rand = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && rand(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && rand(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

// Can be run again on the same item, since flags and SEPA members are reset first. The lines are
// collected per key, then the members are filled, then the amount is split and the return reasons
// are looked for.
void CBankingItem::ParseSepaFields()
{
    SetFlag(FLAG_SEPAGEPARST, false);
    SetFlag(FLAG_WIDERSPRUCH, false);
    SetFlag(FLAG_KONTOFEHLER, false);
    ClearSepa();

    // Copied only where its ends are to be trimmed: a purpose may hold
    // megabytes.
    const bool trimmen = OhneRand(m_verwendung.view()).size() != m_verwendung.view().size();
    CString getrimmt;
    if (trimmen) {
        getrimmt = m_verwendung;
        getrimmt.Trim();
    }
    // A reference to one of two existing strings, so nothing is copied here. The views taken below
    // point into it, which is why m_verwendung must not change while the lines are read.
    const CString& text = trimmen ? getrimmt : m_verwendung;
    std::map<std::string, CString> values;
    const char* key = nullptr;
    // The lines are read where they stand, not copied: a purpose may hold
    // megabytes.
    const std::string_view alles = text.view();
    // A missing line feed makes end the text size, so start becomes size + 1 and the loop stops
    // after the last line.
    for (size_t start = 0; start <= alles.size();) {
        const size_t end = std::min(alles.find('\n', start), alles.size());
        const std::string_view line = alles.substr(start, end - start);
        start = end + 1;
        if (const char* found = FindSepaKey(line)) {
            key = found;
            CString value(line.substr(std::strlen(found)));
            // A key that occurs twice keeps its last value; the lines that follow continue that
            // one.
            values[key] = std::move(value.Trim());
            continue;
        }
        if (!key)
            continue;  // lines before the first key
        CString& value = values[key];
        const std::string_view zeile = OhneRand(line);
        if (!value.IsEmpty()) {
            // Purpose lines keep their breaks, while the other values are joined by a blank:
            // "KREF+AB" followed by "12" gives "AB 12".
            if (std::strcmp(key, "SVWZ+") == 0)
                value += '\n';
            else if (value[value.GetLength() - 1] != ' ')
                value += ' ';
        }
        value += CString(zeile);
    }
    const auto has = [&](const char* k) { return values.count(k) != 0; };
    const auto get = [&](const char* k) { return has(k) ? values[k] : CString(); };
    // Without this key the flag stays off, and account number and bank are not filled in either.
    if (!has("SVWZ+"))
        return;

    SetFlag(FLAG_SEPAGEPARST, true);
    m_sepaVerwendung = std::move(values["SVWZ+"]);   // not looked at again
    const CString purp = get("PURP+");
    if (!purp.IsEmpty()) {
        if (!m_sepaVerwendung.IsEmpty())
            m_sepaVerwendung += '\n';
        m_sepaVerwendung += purp;
    }
    m_credId = has("CRED+") ? get("CRED+") : get("DEBT+");
    m_kundenId = has("MREF+") ? get("MREF+") : get("KREF+");
    m_endToEndId = get("EREF+");
    // Takes out the blanks that joining the lines put in: "AB12 34" becomes "AB1234".
    m_endToEndId.Remove(' ');

    const int32_t a = std::abs(m_betrag);
    bool returnReasons = false;
    if (has("OAMT+")) {
        m_oamt = ParseBetrag(get("OAMT+"));
        if (m_oamt != 0) {
            if (has("COAM+")) {
                m_coam = ParseBetrag(get("COAM+"));
                const int32_t coam = std::abs(m_coam);
                // Payment and fee do not reach the amount, yet the fee is plausible: the fee is
                // kept and the payment takes the rest. With a = 1700, m_oamt = 1000 and coam =
                // 350, m_oamt becomes 1350.
                if (std::abs(m_oamt) + coam < a && coam > 100 && coam < 1000)
                    m_oamt = a - coam;
            }
            // The fee is always the remainder here, so both parts add up to the amount: 1350 less
            // a payment of 1000 leaves 350.
            m_coam = a - std::abs(m_oamt);
        } else {
            m_coam = ParseBetrag(has("COAM+") ? get("COAM+") : get("CAMT+"));
            m_oamt = a - std::abs(m_coam);
        }
        returnReasons = true;
    } else if (has("COAM+")) {
        m_coam = ParseBetrag(get("COAM+"));
        m_oamt = a - std::abs(m_coam);
    } else if (m_betrag < 0) {
        m_coam = ParseFeeFromText("fremdentgelte", text);
        // A fee as large as the whole amount cannot be a part of it and is dropped.
        if (m_coam < 1 || m_coam >= a)
            m_coam = 0;
        if (m_coam > 0) {
            m_oamt = a - m_coam;
            returnReasons = true;
        }
    }
    if (returnReasons) {
        static const char* const kWiderspruch[] = {"widerspruch"};
        static const char* const kKontoFehler[] = {"konto erloschen", "konto aufgeloest", "iban fehlerhaft"};
        // An objection takes precedence, so at most one of the two flags is set.
        if (ContainsAnyNoCase(text, kWiderspruch, 1))
            SetFlag(FLAG_WIDERSPRUCH, true);
        else if (ContainsAnyNoCase(text, kKontoFehler, 3))
            SetFlag(FLAG_KONTOFEHLER, true);
    }
    if (m_kontonummer.IsEmpty() && has("IBAN+"))
        m_kontonummer = get("IBAN+");
    if (m_bank.IsEmpty() && has("BIC+"))
        m_bank = get("BIC+");
}

// Works line by line: "a  b " CR LF, an empty line and " c" become "a b" CR LF "c". A null pointer
// gives an empty text.
CString NormalizePurposeText(const char* text)
{
    // One pass into one buffer: a purpose may hold megabytes.
    const std::string_view in(text ? text : "");
    std::string out;
    out.reserve(in.size());
    size_t zeile = 0;   // where the line being written begins in out
    // One blank is enough to remove, because the loop never lets two stand in a row.
    const auto ende = [&] {
        if (out.size() > zeile && out.back() == ' ')
            out.pop_back();
    };
    for (const char c : in) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            ende();
            if (out.size() > zeile)
                out += "\r\n";
            zeile = out.size();
            continue;
        }
        // Blanks before a line's text, and after a blank, are dropped.
        if (c == ' ' && (out.size() == zeile || out.back() == ' '))
            continue;
        out += c;
    }
    ende();
    return CString(std::move(out));
}

// Takes the first digit after the keyword and reads up to the next "EUR": "3,50 " becomes "3.50"
// and then 350.
int32_t ParseFeeFromText(const char* keyword, const char* text)
{
    const std::string_view t(text ? text : "");
    const int at = FindNoCase(t.data(), keyword);
    if (at < 0)
        return 0;
    size_t digit = size_t(at);
    while (digit < t.size() && (t[digit] < '0' || t[digit] > '9'))
        ++digit;
    // Covers both a text without a digit, where digit equals the size, and a digit that is the
    // last character.
    if (digit + 1 >= t.size())
        return 0;
    const int eur = FindNoCase(t.data(), "EUR", int(digit + 1));
    if (eur < 0 || size_t(eur) == digit + 1)
        return 0;
    CString number(t.substr(digit, size_t(eur) - digit));
    number.Trim();
    number.Replace(',', '.');
    // Only digits with at most one decimal point make a number.
    if (number.IsEmpty() || number.SpanIncluding("0123456789.") != number || number.Find('.') != number.ReverseFind('.'))
        return 0;
    const double value = std::atof(number);
    // Keeps the result within int32_t: 20000000 times 100 is 2000000000, just below the limit of
    // 2147483647.
    if (value > 20000000.0)
        return 0;
    // Rounded, not cut off: 1.15 * 100 comes out slightly below 115 in a double.
    return static_cast<int32_t>(std::lround(value * 100.0));
}

// Lowers copies of text and keywords, so the caller's strings stay as they are. The array must
// hold at least count entries.
bool ContainsAnyNoCase(const char* text, const char* const* keywords, int count)
{
    CString lower(text);
    lower.MakeLower();
    for (int i = 0; i < count; ++i) {
        CString key(keywords[i]);
        key.MakeLower();
        if (lower.Find(key) >= 0)
            return true;
    }
    return false;
}
