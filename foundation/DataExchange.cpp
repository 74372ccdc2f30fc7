/*
 * Turns dates, amounts, percentages and numbers into the text of an edit field and reads typed
 * text back into values. Amounts and percentages travel as whole hundredths in 32 bits: EditAmount
 * writes the ungrouped forms, and ReadBetragEdit does the lenient reading, in 64 bits until the
 * range is checked. IsBetragEditText is a separate, stricter test of the same text, needed because
 * ReadBetragEdit drops the characters it does not know and still gives a number. The last
 * functions find combo box entries by the number they carry.
 */
#include "foundation/DataExchange.h"

#include <limits>
#include <string>

#include "foundation/LeadingInt.h"
#include "foundation/Money.h"
#include "foundation/TokenList.h"

namespace {

// "%03d " with the decimal mark before the last three characters, then the
// unit: the unformatted amount of an edit (1234,56 EUR; -0,05 %).
CString EditAmount(int32_t betrag, const char* unit)
{
    CString text;
    // The width pads to three digits, with one place more for a minus, so a digit stands before
    // the mark: 5 gives "005 " and then 0,05, -5 gives "-005 " and then -0,05.
    text.Format(betrag < 0 ? "%04d " : "%03d ", betrag);
    text.Insert(text.GetLength() - 3, GetDecimalMark());
    if (unit)
        text += unit;
    return text;
}

} // namespace

CString DatumEditText(const CDatum& datum)
{
    return FormatDatum(datum);
}

bool ReadDatumEdit(const char* text, CDatum& datum)
{
    const CString typed = CString(text ? text : "").Trim();
    // Blanks alone count as an empty text and clear the date.
    if (typed.IsEmpty()) {
        datum.Clear();
        return true;
    }
    // Parsed into a local date, so that a refused text leaves the caller's date as it was.
    CDatum parsed;
    if (!parsed.ParseTyped(typed))
        return false;
    datum = parsed;
    return true;
}

CString IntWithUnitEditText(int32_t value, const char* unit)
{
    CString text;
    text.Format("%d %s", value, unit ? unit : "");
    return text;
}

int32_t ReadIntWithUnitEdit(const char* text)
{
    return ReadLeadingInt(text ? text : "");
}

CString PercentEditText(int32_t percent)
{
    return EditAmount(percent, "%");
}

int32_t ReadPercentEdit(const char* text)
{
    return ParseBetrag(text);
}

CString BetragWithUnitEditText(int32_t betrag, const char* unit)
{
    return EditAmount(betrag, unit);
}

int32_t ReadBetragWithUnitEdit(const char* text)
{
    return ParseBetrag(text);
}

CString BetragWaehrungEditText(int32_t betrag, const char* waehrung, const char* defaultWaehrung)
{
    return EditAmount(betrag, waehrung && *waehrung ? waehrung : defaultWaehrung);
}

void ReadBetragWaehrungEdit(const char* text, int32_t& betrag, CString& waehrung, const char* defaultWaehrung)
{
    CString trimmed(text ? text : "");
    trimmed.Trim(' ');
    const CTokenList words(trimmed, " ");
    betrag = ReadBetragEdit(words.GetAt(0));
    if (words.GetCount() > 1)
        waehrung = words.GetAt(1);
    else
        waehrung = defaultWaehrung ? defaultWaehrung : "";
}

CString IntOrEmptyEditText(int32_t value)
{
    CString text;
    if (value > 0)
        text.Format("%d", value);
    return text;
}

int32_t ReadIntOrEmptyEdit(const char* text)
{
    return ReadLeadingInt(text ? text : "");
}

bool ReadBelegEdit(const char* text, int32_t& beleg)
{
    const CString typed = CString(text ? text : "").Trim();
    int64_t number = 0;
    for (int i = 0; i < typed.GetLength(); ++i) {
        if (typed[i] < '0' || typed[i] > '9')
            return false;
        number = number * 10 + (typed[i] - '0');
        // Checked after each digit, so the 64-bit number cannot overflow however long the text is:
        // 2147483648 is refused at its tenth digit.
        if (number > std::numeric_limits<int32_t>::max())
            return false;
    }
    // An empty text skips the loop and arrives here as 0.
    beleg = static_cast<int32_t>(number);
    return true;
}

CString PercentOptionalEditText(int32_t percent)
{
    return percent < 0 ? CString() : BetragWithUnitEditText(percent, "%");
}

int32_t ReadPercentOptionalEdit(const char* text)
{
    // -1 is a negative value, which PercentOptionalEditText shows as an empty field again; a typed
    // 0 goes on to the reader and is not taken for "none".
    if (!text || !*text)
        return -1;
    return ReadBetragWithUnitEdit(text);
}

CString BetragEditText(int32_t betrag, const char* unit)
{
    return FormatBetragGrouped(betrag, unit ? unit : "");
}

int32_t ReadBetragEdit(const char* text, bool* tooLarge)
{
    std::string t(text ? text : "");
    if (t.find('.') != std::string::npos && t.find(',') != std::string::npos)
        std::erase(t, GetDecimalMark() == "." ? ',' : '.'); // the grouping goes

    std::string kept;
    for (char c : t) {
        if ((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == '+')
            kept += c;
    }
    const CTokenList pieces(kept.c_str(), kept.find('.') != std::string::npos ? "." : ",");

    // All pieces but the last make the whole part (1.234.567: 1234 and 56).
    CString wholeText = pieces.GetAt(0);
    for (int i = 1; i < pieces.GetCount() - 1; ++i)
        wholeText += pieces.GetAt(i);
    bool overflow = false;
    const int64_t whole = ReadLeadingInt(wholeText.view(), &overflow);
    int64_t fraction = 0;
    if (pieces.GetCount() > 1) {
        // Two digits of the last piece count, and the rest is cut, not rounded: 12,345 gives 12
        // and 34. A single digit means tenths, so the 5 of 12,5 becomes 50.
        const CString last = pieces.GetAt(pieces.GetCount() - 1);
        fraction = ReadLeadingInt(last.Left(2).view());
        if (last.GetLength() < 2)
            fraction *= 10;
    }
    // The whole part of -0,5 is 0 and cannot carry a sign, so the minus is looked up in the first
    // piece: 0 - 50 gives -50. Below zero the fraction is subtracted as well: -3,50 is -300 - 50 =
    // -350.
    const bool negative = whole == 0 && pieces.GetAt(0).Find('-') >= 0;
    const int64_t result = (whole > 0 || (whole == 0 && !negative)) ? whole * 100 + fraction : whole * 100 - fraction;
    // The lower limit is the negated upper one, so the smallest 32-bit value is refused too and a
    // result can be negated without overflow.
    const bool beyond =
        overflow || result > std::numeric_limits<int32_t>::max() || result < -std::numeric_limits<int32_t>::max();
    // Written on every call, with false as well, so the caller need not preset it.
    if (tooLarge)
        *tooLarge = beyond;
    if (beyond)
        return 0;
    return static_cast<int32_t>(result);
}

bool IsBetragEditText(const char* text, const char* unit)
{
    CString rest = CString(text ? text : "").Trim();
    const CString einheit = CString(unit ? unit : "").Trim();
    // The euro goes by its code or its sign, whichever the field shows.
    const bool euro = einheit.CompareNoCase("EUR") == 0 || einheit == "\x80";
    // One unit at most comes off: the first end that fits is cut and the break stops there, so a
    // second unit stays for ReadBetragText to judge. Empty entries are skipped, since every text
    // ends with an empty one.
    for (const CString& end : {einheit, CString(euro ? "EUR" : ""), CString(euro ? "\x80" : "")}) {
        if (!end.IsEmpty() && rest.GetLength() >= end.GetLength() &&
            rest.Right(end.GetLength()).CompareNoCase(end) == 0) {
            rest = rest.Left(rest.GetLength() - end.GetLength()).Trim();
            break;
        }
    }
    // A field holding just its unit, such as "EUR", gets here too and counts as empty.
    if (rest.IsEmpty())
        return true;
    // Taken as typed means no digit dropped and no mark guessed: the rule
    // of every amount read. One too large is an amount still; the reader
    // refuses it.
    int32_t betrag = 0;
    return ReadBetragText(rest.view(), BetragHerkunft::Getippt, betrag) != BetragLesung::KeinBetrag;
}

// The narrowing drops the upper half of a 64-bit value, and the unsigned division drops the low
// byte: 307207 = 1200 * 256 + 7 gives 1200. The result lies between 0 and 16777215, so
// FindItemDataIndex finds no entry for a negative konto.
int32_t KontoFromItemData(DWORD_PTR data)
{
    // Item data is 32 bits wide in the data the boxes are filled from.
    return static_cast<int32_t>(static_cast<uint32_t>(data) / 256u);
}

int FindItemDataIndex(const std::vector<DWORD_PTR>& itemData, int32_t konto)
{
    for (size_t i = 0; i < itemData.size(); ++i) {
        if (KontoFromItemData(itemData[i]) == konto)
            return static_cast<int>(i);
    }
    return -1;
}

int FindNumberIndex(const std::vector<CString>& itemTexts, int32_t number)
{
    for (size_t i = 0; i < itemTexts.size(); ++i) {
        // Just the leading number of an entry is compared, so 12 finds "12 Tage".
        if (ReadLeadingInt(itemTexts[i].view()) == number)
            return static_cast<int>(i);
    }
    return -1;
}
