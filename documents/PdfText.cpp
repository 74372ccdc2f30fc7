#include "documents/PdfText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/Money.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Cp1252.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading integer; reading stops at the first non-digit.
int LeadingInt(const CString& s)
{
    const char* p = s.GetString();
    bool neg = *p == '-';
    if (neg)
        ++p;
    long v = 0;
    for (; IsDigit(*p) && v < 100000000; ++p)
        v = v * 10 + (*p - '0');
    return int(neg ? -v : v);
}

CString Lower(const CString& s)
{
    CString l(s);
    l.MakeLower();
    return l;
}

bool Contains(const CString& lower, const char* word) { return lower.Find(word) >= 0; }

bool ContainsWord(const CString& lower, const char* word)
{
    const int n = int(strlen(word));
    for (int at = lower.Find(word); at >= 0; at = lower.Find(word, at + 1)) {
        const bool before = at == 0 || !isalpha(static_cast<unsigned char>(lower[at - 1]));
        const bool after = at + n >= lower.GetLength() || !isalpha(static_cast<unsigned char>(lower[at + n]));
        if (before && after)
            return true;
    }
    return false;
}

// A signed amount of either number format, with two decimals: 1.234,56,
// 1,234.56, 1 234,56, -12,50, 12,50-. The text from \p from on is searched;
// \p end receives the index after the amount.
bool ReadSignedAmount(const CString& text, int from, int& betrag, int* end = nullptr)
{
    const int n = text.GetLength();
    for (int i = from; i < n; ++i) {
        if (!IsDigit(text[i]))
            continue;
        // The digits, separators and blanks inside digit groups.
        std::string digits;
        int lastSep = -1;       // index in digits where the last separator stood
        char lastSepChar = 0;
        int j = i;
        while (j < n) {
            const char c = text[j];
            if (IsDigit(c)) {
                digits += c;
                ++j;
            } else if ((c == '.' || c == ',' || c == '\'' || c == ' ') && j + 1 < n && IsDigit(text[j + 1])) {
                lastSep = int(digits.size());
                lastSepChar = c;
                ++j;
            } else {
                break;
            }
        }
        const int fraction = lastSep < 0 ? 0 : int(digits.size()) - lastSep;
        const bool decimal = lastSep >= 0 && fraction == 2 && (lastSepChar == '.' || lastSepChar == ',');
        if (!decimal || digits.size() > 11) {
            i = j;
            continue;
        }
        const long long whole = std::atoll(digits.substr(0, size_t(lastSep)).c_str());
        const long long cents = whole * 100 + std::atoll(digits.substr(size_t(lastSep)).c_str());
        if (cents > 2147483647LL) {
            i = j;
            continue;
        }
        // A minus sign in front (possibly behind a currency sign) or behind.
        bool negative = false;
        for (int k = i - 1; k >= 0 && k >= i - 4; --k) {
            const char c = text[k];
            if (c == '-' || c == '\x96') {
                negative = true;
                break;
            }
            if (c != ' ' && c != '\x80' && c != '$' && c != '\xA3' && !isalpha(static_cast<unsigned char>(c)))
                break;
            if (isalpha(static_cast<unsigned char>(c)) && k < i - 3)
                break;
        }
        if (j < n && text[j] == '-')
            negative = true;
        betrag = int(negative ? -cents : cents);
        if (end)
            *end = j;
        return true;
    }
    return false;
}

// A date word of the labelled readers: the Part's words, trailing marks
// dropped, and the ISO form 2024-03-12.
bool ParseLabelDate(CString word, CDatum& datum)
{
    word.TrimRight(",;:).");
    word.TrimLeft("(:");
    if (ParseDatumWord(word, datum))
        return true;
    if (word.GetLength() == 10 && word[4] == '-' && word[7] == '-' && IsDigit(word[0]))
        return datum.SetDate(LeadingInt(word.Mid(8)), LeadingInt(word.Mid(5)), LeadingInt(word)) && datum.GetYear() > 1900;
    return false;
}

bool FirstDateIn(CString rest, CDatum& datum)
{
    rest.Replace('\t', ' ');
    while (!rest.IsEmpty()) {
        const CString word = TakeNextWord(rest);
        if (word.IsEmpty())
            break;
        if (ParseLabelDate(word, datum))
            return true;
    }
    return false;
}

// Labels of dates that are not the invoice date.
const char* const kOtherDates[] = {"liefer", "leistung", "f\xE4llig", "faellig", "zahlbar", "due", "delivery",
                                   "livraison", "\xE9" "ch\xE9" "ance", "echeance", "vervaldatum", "leverdatum",
                                   "bestell", "order", "auftrag", "geburt", "valid", "g\xFCltig", "period",
                                   "zeitraum", "bis ", "until",
                                   // the date of another receipt this one refers to
                                   "zur ", "bezug", "referenz", "original", "storniert", "for invoice"};
bool NamesOtherDate(const CString& lower)
{
    for (const char* w : kOtherDates)
        if (Contains(lower, w))
            return true;
    return false;
}

struct Label { const char* text; int weight; };

// Invoice-date labels, the specific ones first.
const Label kDateLabels[] = {{"rechnungsdatum", 3}, {"invoice date", 3}, {"date of invoice", 3},
                             {"date de facture", 3}, {"date de la facture", 3}, {"factuurdatum", 3},
                             {"belegdatum", 3}, {"rechnung vom", 3}, {"datum der rechnung", 3},
                             {"ausstellungsdatum", 3}, {"issue date", 3}, {"date of issue", 3},
                             {"datum", 2}, {"date", 2}, {"vom", 1}};

// Total labels; what is to be paid and the gross total beat a plain "Total".
const Label kTotalLabels[] = {
    {"gesamtbetrag", 3},  {"rechnungsbetrag", 3}, {"bruttobetrag", 3}, {"zu zahlen", 3},    {"zahlbetrag", 3},
    {"endbetrag", 3},     {"gesamtsumme", 3},     {"amount due", 3},   {"total due", 3},    {"balance due", 3},
    {"grand total", 3},   {"total amount", 3},    {"invoice total", 3}, {"montant ttc", 3},  {"total ttc", 3},
    {"net \xE0 payer", 3}, {"te betalen", 3},     {"totaalbedrag", 3}, {"brutto", 2},       {"gross", 2},
    {"endsumme", 2},      {"summe", 2},           {"total", 2},        {"gesamt", 2},       {"totaal", 2},
    {"montant", 1},       {"betrag", 1}};

// Lines that carry a net amount, a VAT amount or a part sum, not the total.
bool IsNotGrossLine(const CString& lower)
{
    static const char* const kNet[] = {"netto", "zwischensumme", "subtotal", "sub-total", "sub total", "sous-total",
                                       "exkl", "excl", "ohne mwst", "hors taxe", "zonder btw", "rabatt", "discount",
                                       "anzahlung", "bereits", "paid", "bezahlt", "skonto", "subtotaal"};
    for (const char* w : kNet)
        if (Contains(lower, w))
            return true;
    if (ContainsWord(lower, "net") || ContainsWord(lower, "ht") || ContainsWord(lower, "excl"))
        return true;
    static const char* const kVat[] = {"mwst", "ust", "umsatzsteuer", "mehrwertsteuer", "vat", "tva", "btw", "tax"};
    const bool inclusive = Contains(lower, "inkl") || Contains(lower, "incl") || Contains(lower, "ttc") ||
                           Contains(lower, "brutto") || Contains(lower, "gross");
    if (!inclusive)
        for (const char* w : kVat)
            if (ContainsWord(lower, w) || (strlen(w) > 3 && Contains(lower, w)))
                return true;
    return false;
}

}  // namespace

CPdfText::CPdfText() = default;
CPdfText::~CPdfText() = default;

void CPdfText::RemoveAllRuns()
{
    m_texts.RemoveAll();
    m_positions.RemoveAll();
    m_pages.RemoveAll();
}

void CPdfText::AddPageText(const char* pageText, int page)
{
    if (!pageText)
        return;
    const std::string ansi = Utf8ToCp1252(pageText);
    CTokenList lines(ansi.c_str(), "\n");
    for (int l = 0; l < lines.GetCount(); ++l) {
        const CString line = lines.GetAt(l);
        if (line.IsEmpty())
            continue;
        CTokenList fields;
        if (fields.SplitQuoted(line, ',') <= 5)
            continue;
        CString text = fields.GetAt(5);
        text.Remove('"');
        text.Remove('\r');
        text.Trim();
        if (text.IsEmpty())
            continue;
        const DWORD pos = (DWORD(LeadingInt(fields.GetAt(1))) << 16) | (DWORD(LeadingInt(fields.GetAt(0))) & 0xFFFF);
        m_texts.Add(text);
        m_positions.Add(pos);
        m_pages.Add(DWORD(page));
    }
}

CString TakeNextWord(CString& rest)
{
    CString word;
    while (!rest.IsEmpty() && word.IsEmpty()) {
        if (rest[0] == ' ') {
            rest = rest.Mid(1);
            continue;
        }
        const int space = rest.Find(' ');
        if (space < 0) {
            word = rest;
            rest.Empty();
        } else {
            word = rest.Left(space);
            rest = rest.Mid(space + 1);
        }
    }
    return word;
}

bool ParseDatumWord(const CString& word, CDatum& datum)
{
    const int len = word.GetLength();
    if (len < 8 || len > 10 || !IsDigit(word[0]))
        return false;
    int run = 0;
    while (run < len && IsDigit(word[run]))
        ++run;
    if (run > 2 || run >= len)
        return false;
    const char sep[2] = {word[run], 0};
    CTokenList parts(word, sep);
    if (parts.GetCount() < 3)
        return false;
    const bool monthFirst = GetDatumFormat() == 3 || GetDatumFormat() == 4;
    const int day = LeadingInt(parts.GetAt(monthFirst ? 1 : 0));
    const int month = LeadingInt(parts.GetAt(monthFirst ? 0 : 1));
    const int year = LeadingInt(parts.GetAt(2));
    if (day < 1 || day > 31 || month < 1 || month > 12 || year > 2100)
        return false;
    return datum.SetDate(day, month, year);
}

CDatum FindBelegDatum(const CPdfText& text)
{
    CDatum latest;
    for (int i = 0; i < text.m_texts.GetSize(); ++i) {
        CString copy = text.m_texts.GetAt(i);
        while (copy.GetLength() >= 8) {
            CDatum d;
            if (ParseDatumWord(TakeNextWord(copy), d) && (!latest.IsSet() || d.IsAfter(latest)))
                latest = d;
        }
    }
    return latest;
}

bool ReadAnyAmount(CString& rest, int& betrag)
{
    while (rest.GetLength() >= 4) {
        int i = 0;
        const int n = rest.GetLength();
        while (i < n && !IsDigit(rest[i]))
            ++i;
        if (i >= n) {
            rest.Empty();
            return false;
        }
        auto digitRun = [&](CString& out) {
            while (i < n && IsDigit(rest[i]))
                out += rest[i++];
        };
        CString a, b;
        digitRun(a);
        if (i < n && rest[i] == '.') {
            ++i;
            digitRun(b);
        }
        if (i < n && rest[i] == ',') {
            a += b;
            b.Empty();
            ++i;
            digitRun(b);
        }
        rest = i < n ? rest.Mid(i) : CString();
        if (!a.IsEmpty() && b.GetLength() == 2) {
            betrag = int(std::atoll(a.Right(9)) * 100 + LeadingInt(b));
            return true;
        }
    }
    return false;
}

int CPdfText::FindMaxBetrag()
{
    int max = 0;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        CString copy = m_texts.GetAt(i);
        int betrag = 0;
        while (ReadAnyAmount(copy, betrag)) {
            Add(FormatInt(betrag));
            max = std::max(max, betrag);
        }
    }
    return max;
}

CString ReadLocaleAmountText(CString& rest)
{
    const CString mark = GetDecimalMark();
    const char decimal = mark.IsEmpty() ? ',' : mark[0];
    const char group = decimal == ',' ? '.' : ',';
    CString amount;
    while (!rest.IsEmpty() && amount.IsEmpty()) {
        const int n = rest.GetLength();
        int i = 0;
        while (i < n && !IsDigit(rest[i]))
            ++i;
        int groups = 0;
        bool sawMark = false;
        for (; i < n; ++i) {
            const char c = rest[i];
            if (IsDigit(c) || c == decimal) {
                amount += c;
                sawMark |= c == decimal;
            } else if (c == group) {
                ++groups;
            } else if (c != ' ') {
                break;
            }
        }
        if (groups > 1 || !sawMark || amount.GetLength() < 4)
            amount.Empty();
        rest = i + 1 < n ? rest.Mid(i) : CString();
    }
    return amount;
}

int CPdfText::FindRechnungsBetrag() const
{
    const CString mark = GetDecimalMark();
    const char decimal = mark.IsEmpty() ? ',' : mark[0];
    int max = 0;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        CString copy = m_texts.GetAt(i);
        while (copy.GetLength() >= 4) {
            CString amount = ReadLocaleAmountText(copy);
            amount.Remove(' ');
            const int at = amount.Find(decimal);
            if (at < 0 || amount.Find(decimal, at + 1) >= 0 || amount.GetLength() - at - 1 != 2)
                continue;
            CString whole = amount.Left(at);
            if (whole.SpanIncluding("0123456789") != whole)
                continue;
            int fraction = LeadingInt(amount.Mid(at + 1));
            while (fraction > 99)
                fraction /= 10;
            max = std::max(max, int(std::atoll(whole.Right(9)) * 100 + fraction));
        }
    }
    return max;
}

int CPdfText::FindMwStSatz() const
{
    int r = 0;
    for (int t = 0; t < m_texts.GetSize(); ++t) {
        const CString text = m_texts.GetAt(t);
        const int pct = text.Find('%');
        if (pct <= 0)
            continue;
        int i = pct - 1;
        while (i >= 0 && text[i] == ' ')
            --i;
        while (i >= 0 && IsDigit(text[i]))
            --i;
        if (i >= 0 && (text[i] == ',' || text[i] == '.')) {
            --i;
            while (i >= 0 && IsDigit(text[i]))
                --i;
        }
        const int start = i + 1;
        if (start > pct - 2)
            continue;
        CString number = text.Mid(start, pct - start);
        number.Trim();
        const int value = ParseBetrag(number);
        if (value == 1900)
            r = 1900;
        else if (value == 700) {
            if (r != 1900)
                r = 700;
        } else if (r == 0 && value >= 201 && value <= 2999)
            r = value;
    }
    return r;
}

CString CPdfText::GetTextAt(int page, int x, int y) const
{
    int nearest = -1, best = 0, hits = 0, hit = -1;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString& text = m_texts.GetAt(i);
        if (text.IsEmpty() || (page >= 0 && int(m_pages.GetAt(i)) != page))
            continue;
        const int rx = RunX(i), ry = RunY(i);
        const int dist = std::abs(rx - x) + std::abs(ry - y);
        if (nearest < 0 || dist < best) {
            nearest = i;
            best = dist;
        }
        if (x >= rx && x <= rx + 10 * text.GetLength() && y >= ry - 2 && y <= ry + 14) {
            hit = i;
            ++hits;
        }
    }
    if (hits == 1)
        return m_texts.GetAt(hit);
    return nearest >= 0 ? m_texts.GetAt(nearest) : CString();
}

CString CPdfText::TextAfterLabel(int i, int labelEnd) const
{
    CString after = m_texts.GetAt(i).Mid(labelEnd);
    // The runs on the same line to the right, nearest first.
    std::vector<std::pair<int, int>> right;
    for (int k = 0; k < m_texts.GetSize(); ++k)
        if (k != i && m_pages.GetAt(k) == m_pages.GetAt(i) && std::abs(RunY(k) - RunY(i)) <= 3 && RunX(k) > RunX(i))
            right.emplace_back(RunX(k), k);
    std::sort(right.begin(), right.end());
    for (const auto& [x, k] : right)
        after += "  " + m_texts.GetAt(k);
    return after;
}

CDatum CPdfText::FindRechnungsDatum() const
{
    CDatum best;
    int bestWeight = 0;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString lower = Lower(m_texts.GetAt(i));
        for (const Label& label : kDateLabels) {
            const int at = lower.Find(label.text);
            if (at < 0 || label.weight <= bestWeight)
                continue;
            // "Lieferdatum", "Due date": the label names another date.
            if (NamesOtherDate(lower.Left(at + int(strlen(label.text)) + 1)))
                break;
            CDatum d;
            const int end = at + int(strlen(label.text));
            if (FirstDateIn(TextAfterLabel(i, end), d)) {
                best = d;
                bestWeight = label.weight;
            } else {
                // A label above its value: the run just below.
                for (int k = i + 1; k < m_texts.GetSize() && k < i + 4; ++k)
                    if (m_pages.GetAt(k) == m_pages.GetAt(i) && RunY(k) < RunY(i) && RunY(i) - RunY(k) < 24 &&
                        std::abs(RunX(k) - RunX(i)) < 40 && FirstDateIn(m_texts.GetAt(k), d)) {
                        best = d;
                        bestWeight = label.weight;
                        break;
                    }
            }
            break;
        }
    }
    if (best.IsSet())
        return best;
    // No label: the first date that is not named as another date.
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString lower = Lower(m_texts.GetAt(i));
        CDatum d;
        if (!NamesOtherDate(lower) && FirstDateIn(m_texts.GetAt(i), d))
            return d;
    }
    return FindBelegDatum(*this);
}

int CPdfText::FindBruttoBetrag() const
{
    int best = 0, bestWeight = 0;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString lower = Lower(m_texts.GetAt(i));
        for (const Label& label : kTotalLabels) {
            const int at = lower.Find(label.text);
            if (at < 0)
                continue;
            if (label.weight < bestWeight || IsNotGrossLine(lower))
                break;
            int betrag = 0;
            if (ReadSignedAmount(TextAfterLabel(i, at + int(strlen(label.text))), 0, betrag)) {
                // The same weight again: the larger amount is the total.
                if (label.weight > bestWeight || std::abs(betrag) > std::abs(best)) {
                    best = betrag;
                    bestWeight = label.weight;
                }
            }
            break;
        }
    }
    if (bestWeight > 0)
        return best;
    // No labelled total: the largest amount written with two decimals.
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString& text = m_texts.GetAt(i);
        int from = 0, betrag = 0, end = 0;
        while (ReadSignedAmount(text, from, betrag, &end)) {
            if (std::abs(betrag) > std::abs(best))
                best = betrag;
            from = end;
        }
    }
    return best;
}

int CPdfText::FindUstSatz() const
{
    struct Rate { int satz; int steuer; bool vatWord; };
    std::vector<Rate> rates;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString& text = m_texts.GetAt(i);
        const CString lower = Lower(text);
        for (int pct = text.Find('%'); pct > 0; pct = text.Find('%', pct + 1)) {
            int start = pct;
            while (start > 0 && text[start - 1] == ' ')
                --start;
            int digitsEnd = start;
            while (start > 0 && (IsDigit(text[start - 1]) || text[start - 1] == ',' || text[start - 1] == '.'))
                --start;
            if (start == digitsEnd || !IsDigit(text[start]))
                continue;
            const int satz = ParseBetrag(text.Mid(start, digitsEnd - start));
            if (satz <= 0 || satz >= 3000)
                continue;
            // The VAT amount of the rate: the last amount after the sign.
            const CString after = TextAfterLabel(i, pct + 1);
            int steuer = 0, betrag = 0, from = 0, end = 0;
            while (ReadSignedAmount(after, from, betrag, &end)) {
                steuer = std::abs(betrag);
                from = end;
            }
            const bool vatWord = Contains(lower, "mwst") || Contains(lower, "ust") || Contains(lower, "vat") ||
                                 Contains(lower, "tva") || Contains(lower, "btw") || Contains(lower, "steuer") ||
                                 Contains(lower, "tax");
            rates.push_back({satz, steuer, vatWord});
        }
    }
    const bool anyVatWord = std::any_of(rates.begin(), rates.end(), [](const Rate& r) { return r.vatWord; });
    int best = 0, bestSteuer = -1;
    for (const Rate& r : rates) {
        if (anyVatWord && !r.vatWord)
            continue;
        if (r.steuer > bestSteuer) {
            best = r.satz;
            bestSteuer = r.steuer;
        }
    }
    return best ? best : FindMwStSatz();
}

// Defined with the reader: ExtractPdfText.
bool ExtractPdfText(const CString& file, CPdfText& text);

bool ReadBelegWerte(const CString& file, BelegWerte& werte)
{
    werte = BelegWerte();
    CPdfText text;
    if (!ExtractPdfText(file, text))
        return false;
    werte.datum = text.FindRechnungsDatum();
    werte.brutto = text.FindBruttoBetrag();
    werte.ustSatz = text.FindUstSatz();
    return true;
}
