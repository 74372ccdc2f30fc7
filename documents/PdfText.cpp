#include "documents/PdfText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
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

bool IsLetter(char c) { return Cp1252IsAlpha(static_cast<unsigned char>(c)); }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c); }

// How a word of a list must stand in a text: Label begins where no letter or
// digit stands before it, Word and Start where no letter does; Label and
// Word end a word when they end in a letter; Inside stands anywhere.
enum class Match { Label, Word, Start, Inside };

// Where \p word stands in \p lower from \p from on. A text layer may cut a
// word into pieces ("rech nungsdatum", "mehr wertsteuer", "lie ferdatum"):
// where the match begins a word and \p word is four characters or longer,
// up to two single blanks may stand between two of its letters. Returns the
// start, -1 when absent; \p end receives the index after the match.
int FindWord(const CString& lower, const char* word, int& end, Match match, int from = 0)
{
    const int n = lower.GetLength();
    const bool cuttable = strlen(word) >= 4;
    for (int at = lower.Find(word[0], from); at >= 0; at = lower.Find(word[0], at + 1)) {
        const bool starts = at == 0 || (match == Match::Label ? !IsWordChar(lower[at - 1]) : !IsLetter(lower[at - 1]));
        if (!starts && match != Match::Inside)
            continue;
        int i = at + 1, splits = 0;
        const char* p = word + 1;
        while (*p && i < n) {
            if (lower[i] == *p) {
                ++i;
                ++p;
            } else if (lower[i] == ' ' && cuttable && starts && splits < 2 && IsLetter(p[-1]) && IsLetter(*p) &&
                       i + 1 < n && lower[i + 1] == *p) {
                ++i;
                ++splits;
            } else {
                break;
            }
        }
        if (*p)
            continue;
        if ((match == Match::Label || match == Match::Word) && i < n && IsLetter(lower[i]) && IsLetter(p[-1]))
            continue;
        end = i;
        return at;
    }
    return -1;
}

bool Contains(const CString& lower, const char* word)
{
    int end = 0;
    return FindWord(lower, word, end, Match::Inside) >= 0;
}

bool ContainsWord(const CString& lower, const char* word)
{
    int end = 0;
    return FindWord(lower, word, end, Match::Word) >= 0;
}

// Where \p label stands in \p lower from \p from on as whole words, also
// where the text layer cut it ("br uttosumme", "zahlbetr ag"). Returns the
// start, -1 when absent; \p end receives the index after the match.
int FindLabel(const CString& lower, const char* label, int& end, int from = 0)
{
    return FindWord(lower, label, end, Match::Label, from);
}

// A word that begins with \p start ("mwst" in "MwSt.-Betrag").
bool HasWordStart(const CString& lower, const char* start)
{
    int end = 0;
    return FindWord(lower, start, end, Match::Start) >= 0;
}

// A signed amount of either number format, with two decimals: 1.234,56,
// 1,234.56, 1 234,56, -12,50, 12,50-. The text from \p from on is searched;
// \p start receives the index of its first digit, \p end the index after it.
// Dates (20.09.2018) are no amounts.
bool ReadSignedAmount(const CString& text, int from, int& betrag, int* end = nullptr, int* start = nullptr)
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
            } else if ((c == '.' || c == ',') && j + 1 < n && IsDigit(text[j + 1])) {
                lastSep = int(digits.size());
                lastSepChar = c;
                ++j;
            } else if ((c == '\'' || c == ' ') && j + 3 < n && IsDigit(text[j + 1]) && IsDigit(text[j + 2]) &&
                       IsDigit(text[j + 3]) && (j + 4 >= n || !IsDigit(text[j + 4])) && lastSepChar != ',' &&
                       lastSepChar != '.') {
                // A blank or an apostrophe groups thousands only before three
                // digits: "1 234,56", not the "1,92 0,37" of two amounts.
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
        if (start)
            *start = i;
        return true;
    }
    return false;
}

// ---- Dates -----------------------------------------------------------------

struct MonthName { const char* name; int month; };
const MonthName kMonthNames[] = {
    {"januar", 1},     {"j\xE4nner", 1},  {"january", 1},   {"janvier", 1},     {"janv", 1},       {"jan", 1},
    {"februar", 2},    {"february", 2},   {"f\xE9vrier", 2}, {"fevrier", 2},    {"f\xE9vr", 2},    {"feb", 2},
    {"fev", 2},        {"m\xE4rz", 3},    {"maerz", 3},     {"mrz", 3},         {"m\xE4r", 3},     {"march", 3},
    {"mars", 3},       {"mar", 3},        {"april", 4},     {"avril", 4},       {"avr", 4},        {"apr", 4},
    {"mai", 5},        {"may", 5},        {"juni", 6},      {"june", 6},        {"juin", 6},       {"jun", 6},
    {"juli", 7},       {"july", 7},       {"juillet", 7},   {"juil", 7},        {"jul", 7},        {"august", 8},
    {"ao\xFBt", 8},    {"aout", 8},       {"aug", 8},       {"september", 9},   {"septembre", 9},  {"sept", 9},
    {"sep", 9},        {"oktober", 10},   {"october", 10},  {"octobre", 10},    {"okt", 10},       {"oct", 10},
    {"november", 11},  {"novembre", 11},  {"nov", 11},      {"dezember", 12},   {"december", 12},  {"d\xE9" "cembre", 12},
    {"decembre", 12},  {"d\xE9" "c", 12}, {"dez", 12},      {"dec", 12}};

// The month a (lower-case) word names, 0 when none.
int MonthOfName(CString word)
{
    word.TrimRight(".,");
    for (const MonthName& m : kMonthNames)
        if (word == m.name)
            return m.month;
    return 0;
}

// A day written before or after a month name: "24.", "1er", "11,", "3rd".
int DayWord(CString word)
{
    word.TrimRight(".,");
    int i = 0;
    while (i < word.GetLength() && IsDigit(word[i]))
        ++i;
    if (i < 1 || i > 2)
        return 0;
    const CString suffix = word.Mid(i);
    if (!suffix.IsEmpty() && suffix != "er" && suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th")
        return 0;
    const int day = LeadingInt(word);
    return day >= 1 && day <= 31 ? day : 0;
}

int YearWord(CString word)
{
    word.TrimRight(".,;:)");
    if (word.GetLength() != 4 || word.SpanIncluding("0123456789") != word)
        return 0;
    const int year = LeadingInt(word);
    return year >= 1990 && year <= 2100 ? year : 0;
}

// A numeric date word, its order given: 12.03.2024, 03/12/2024, 12-03-24,
// and the ISO form 2024-03-12.
bool ParseNumDate(CString word, bool monthFirst, CDatum& datum)
{
    word.TrimRight(",;:).");
    word.TrimLeft("(:");
    // "2024-03-12T10:15:00"
    if (word.GetLength() > 10 && word[4] == '-' && (word[10] == 't' || word[10] == 'T'))
        word = word.Left(10);
    const int len = word.GetLength();
    if (len == 10 && IsDigit(word[0]) && IsDigit(word[3]) && (word[4] == '-' || word[4] == '/' || word[4] == '.') &&
        word[7] == word[4]) {
        const int year = LeadingInt(word);
        return year >= 1990 && year <= 2100 && LeadingInt(word.Mid(5)) <= 12 &&
               datum.SetDate(LeadingInt(word.Mid(8)), LeadingInt(word.Mid(5)), year);
    }
    if (len < 8 || len > 10 || !IsDigit(word[0]))
        return false;
    int run = 0;
    while (run < len && IsDigit(word[run]))
        ++run;
    if (run > 2 || run >= len)
        return false;
    const char sep = word[run];
    if (sep != '.' && sep != '/' && sep != '-')
        return false;
    const char sepText[2] = {sep, 0};
    CTokenList parts(word, sepText);
    if (parts.GetCount() != 3 || parts.GetAt(2).SpanIncluding("0123456789") != parts.GetAt(2))
        return false;
    const int day = LeadingInt(parts.GetAt(monthFirst ? 1 : 0));
    const int month = LeadingInt(parts.GetAt(monthFirst ? 0 : 1));
    const int year = LeadingInt(parts.GetAt(2));
    const int yearLen = parts.GetAt(2).GetLength();
    if (day < 1 || day > 31 || month < 1 || month > 12 || (yearLen != 2 && yearLen != 4) ||
        (yearLen == 4 && (year < 1990 || year > 2100)))
        return false;
    return datum.SetDate(day, month, year);
}

struct Word { int start, end; CString text; };

std::vector<Word> SplitWords(const CString& text)
{
    std::vector<Word> words;
    const int n = text.GetLength();
    for (int i = 0; i < n;) {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const int start = i;
        while (i < n && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            words.push_back({start, i, text.Mid(start, i - start)});
    }
    return words;
}

// The runs of letters in \p text: "Lieferschein/Rechnung", "RE-Nr." hold two.
std::vector<Word> LetterRuns(const CString& text)
{
    std::vector<Word> runs;
    const int n = text.GetLength();
    for (int i = 0; i < n;) {
        if (!IsLetter(text[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && IsLetter(text[i]))
            ++i;
        runs.push_back({start, i, text.Mid(start, i - start)});
    }
    return runs;
}

// The first date in \p text from \p from on: a numeric word, or a day, a
// month name and a year ("24. Januar 2014", "March 11, 2017", "11 mars
// 2017", "11-Mar-2017"). \p start receives where it begins.
bool FirstDateIn(const CString& text, bool monthFirst, CDatum& datum, int from = 0, int* start = nullptr)
{
    CString lower(text);
    lower.MakeLower();
    const std::vector<Word> words = SplitWords(lower);
    for (size_t k = 0; k < words.size(); ++k) {
        if (words[k].start < from)
            continue;
        const CString& w = words[k].text;
        bool found = ParseNumDate(w, monthFirst, datum);
        if (!found && k + 2 < words.size()) {
            const int year = YearWord(words[k + 2].text);
            int day = DayWord(w), month = MonthOfName(words[k + 1].text);
            if (!day || !month) {
                month = MonthOfName(w);
                day = DayWord(words[k + 1].text);
            }
            found = year && day && month && datum.SetDate(day, month, year);
        }
        if (!found && w.Find('-') > 0) {
            CTokenList parts(w, "-");
            found = parts.GetCount() == 3 && DayWord(parts.GetAt(0)) && MonthOfName(parts.GetAt(1)) &&
                    YearWord(parts.GetAt(2)) &&
                    datum.SetDate(DayWord(parts.GetAt(0)), MonthOfName(parts.GetAt(1)), YearWord(parts.GetAt(2)));
        }
        if (found) {
            if (start)
                *start = words[k].start;
            return true;
        }
    }
    return false;
}

// Words that make a date another one than the invoice's: delivery and
// due dates, terms, orders and other receipts referred to, and the stamps
// of the program that rendered the page.
const char* const kOtherDates[] = {
    "liefer", "leistung", "f\xE4llig", "faellig", "zahlbar", "zahlung", "zahlungsziel", "skonto", "due",
    "delivery", "supply", "shipped", "payment", "paid", "discount", "livraison", "\xE9" "ch\xE9" "ance",
    "echeance", "r\xE9gler", "avant le", "escompte", "vervaldatum", "leverdatum", "bestell", "order",
    "commande", "auftrag", "angebot", "quote", "geburt", "valid", "g\xFCltig", "period", "zeitraum", "bis ",
    "until", "anzahlung", "acompte", "abschlag", "teilrechnung", "zur ", "bezug", "referenz", "original",
    "storniert", "for invoice", "erstellt", "created", "cr\xE9\xE9", "gedruckt", "printed", "generated",
    "version", "stylesheet", "update", "druck", "seite ", "kunde seit", "customer since"};
bool NamesOtherDate(const CString& lower)
{
    for (const char* w : kOtherDates)
        if (Contains(lower, w))
            return true;
    return false;
}

struct Label { const char* text; int weight; };

// Invoice-date labels and their weight: an invoice's own date label beats
// a plain "Datum", and either beats the weak "vom", "du" and "dated", which
// date the receipt only on a line that names it ("Rechnung Nr. 17 vom").
const Label kDateLabels[] = {
    {"rechnungsdatum", 6},     {"invoice date", 6},      {"date of invoice", 6}, {"invoice dated", 6},
    {"date de facture", 6},    {"date de la facture", 6}, {"date facture", 6},   {"date de facturation", 6},
    {"factuurdatum", 6},       {"belegdatum", 6},        {"datum der rechnung", 6}, {"ausstellungsdatum", 6},
    {"issue date", 6},         {"date of issue", 6},     {"date d'\xE9mission", 6}, {"gutschriftsdatum", 6},
    {"rechnungs-datum", 6},    {"billing date", 6},      {"datum", 4},           {"date", 4},
    {"vom", 1},                {"dated", 1},             {"du", 1}};
constexpr int kWeakDateLabel = 1;     // the weak label on a line that names the receipt
constexpr int kWeakTitleLabel = 2;    // ... on the receipt's title line
constexpr int kStrongDateLabel = 6;

// Whether \p word (lower case, marks around it allowed) names a receipt:
// an invoice, a receipt, a credit note ("credit" and "note" come as two
// words, which count joined), a delivery note, or their number.
// "XRechnung" names a format.
bool IsPaperWord(const CString& word)
{
    static const char* const kWords[] = {"rechnung", "beleg", "quittung", "gutschrift", "lieferschein", "lieferung",
                                         "kassenbon", "invoice", "receipt", "facture", "avoir", "bill", "factuur",
                                         "creditnote", "creditmemo"};
    static const char* const kStarts[] = {"rechnungsn", "rechnungskorrektur", "belegn", "lieferschein",
                                          "gutschrift", "quittung"};
    for (const Word& run : LetterRuns(word)) {
        const CString& part = run.text;
        for (const char* w : kWords)
            if (part == w)
                return true;
        for (const char* w : kStarts)
            if (part.Find(w) == 0)
                return true;
        // "Schlussrechnung", "Korrekturrechnung", not "XRechnung"
        if (part.GetLength() > 9 && part.Right(8) == "rechnung")
            return true;
    }
    return false;
}

// Whether \p word (lower case) is a word for "number": "Nr.", "No." without
// their dots.
bool IsNumberWord(const CString& word)
{
    return word == "nr" || word == "no" || word == "nummer" || word == "number" || word == "num\xE9ro" ||
           word == "n\xB0";
}

// Words that make the paper named after them another one than the receipt
// itself: "zur Rechnung 4711 vom", "gemäß unserer Abschlagsrechnung vom".
bool IsReferenceWord(CString word)
{
    static const char* const kWords[] = {"zu", "zur", "zum", "ihre", "ihrer", "ihres", "ihren", "unserer", "unseren",
                                         "gem\xE4\xDF", "gemaess", "laut", "lt", "aus", "bezug", "betreff", "betr",
                                         "storno", "to", "for", "of", "per", "re", "ref", "votre", "notre", "selon",
                                         "suivant", "sur"};
    word.Trim(".,:;()");
    for (const char* w : kWords)
        if (word == w)
            return true;
    return false;
}

// Whether the weak date label at \p pos of \p line dates the receipt: a
// word before it names the paper, and no reference word before that one
// makes it another paper, or the line opens with a number. \p title: the
// paper opens the line.
bool WeakLabelDatesReceipt(const CString& line, int pos, bool& title)
{
    const std::vector<Word> words = SplitWords(line.Left(pos));
    for (int k = int(words.size()) - 1; k >= 0; --k) {
        // A paper word the text layer cut in two ("Rech nung") counts from
        // its first piece.
        int first = -1;
        if (IsPaperWord(words[size_t(k)].text))
            first = k;
        else if (k > 0 && IsPaperWord(words[size_t(k - 1)].text + words[size_t(k)].text))
            first = k - 1;
        if (first < 0)
            continue;
        if (first > 0 && IsReferenceWord(words[size_t(first - 1)].text))
            return false;
        title = first == 0;
        return true;
    }
    // "Nr. 2024-117 vom": a line that opens with a number is the receipt's.
    if (words.empty())
        return false;
    CString opening = words.front().text;
    opening.Trim(".:#");
    title = false;
    return IsNumberWord(opening);
}

// ---- Amounts ---------------------------------------------------------------

// Total labels; what is to be paid beats the gross total, that a plain total.
constexpr int kToPay = 4;
const Label kTotalLabels[] = {
    {"zu zahlen", 4},        {"zahlbetrag", 4},        {"noch offen", 4},       {"restbetrag", 4},
    {"offener betrag", 4},   {"zu zahlender betrag", 4}, {"zu zahlender beitrag", 4}, {"amount due", 4},
    {"balance due", 4},      {"total due", 4},         {"due payable", 4},      {"amount payable", 4},
    {"total payable", 4},    {"total to pay", 4},      {"amount to pay", 4},    {"amount to be paid", 4},
    {"net \xE0 payer", 4},   {"montant \xE0 payer", 4}, {"total \xE0 payer", 4}, {"reste \xE0 payer", 4},
    {"somme \xE0 payer", 4}, {"te betalen", 4},       {"f\xE4lliger betrag", 4}, {"zahlungsbetrag", 4},
    {"total amount due", 4}, {"rechnungsendbetrag", 3},
    {"gesamtbetrag", 3},     {"rechnungsbetrag", 3},   {"bruttobetrag", 3},     {"bruttosumme", 3},
    {"endbetrag", 3},        {"gesamtsumme", 3},       {"rechnungssumme", 3},   {"endsumme", 3},
    {"gesamtbeitrag", 3},    {"gesamtpreis", 3},       {"grand total", 3},      {"total amount", 3},
    {"invoice total", 3},    {"invoice amount", 3},    {"gross total", 3},      {"total gross", 3},
    {"gross amount", 3},     {"total ttc", 3},         {"montant ttc", 3},      {"montant total", 3},
    {"totaalbedrag", 3},     {"korrekturbetrag", 3},   {"erstattungsbetrag", 3}, {"gutschriftsbetrag", 3},
    {"gutschriftbetrag", 3},
    {"summe", 2},            {"total", 2},             {"gesamt", 2},           {"brutto", 2},
    {"gross", 2},            {"totaal", 2},
    {"betrag", 1},           {"montant", 1},           {"amount", 1}};

// Lines that carry a net amount, a VAT or insurance tax amount, a part sum,
// a discount, a payment made or the amount of the paper a correction
// corrects, not the total.
bool IsNotGrossLine(const CString& lower)
{
    static const char* const kNet[] = {"netto", "zwischensumme", "subtotal", "sub-total", "sub total", "sous-total",
                                       "exkl", "excl", "ohne mwst", "hors taxe", "zonder btw", "rabatt", "discount",
                                       "anzahlung", "bereits", "paid", "bezahlt", "skonto", "subtotaal", "abschl",
                                       "acompte", "remise", "escompte", "received", "deposit", "prepayment",
                                       "vorauszahlung", "gutschein", "voucher", "erhalten", "urspr", "original"};
    for (const char* w : kNet)
        if (Contains(lower, w))
            return true;
    if ((ContainsWord(lower, "net") && !Contains(lower, "\xE0 payer")) || ContainsWord(lower, "ht") ||
        ContainsWord(lower, "excl"))
        return true;
    static const char* const kVat[] = {"mwst", "ust", "umsatzsteuer", "mehrwertsteuer", "vat", "tva", "btw", "tax",
                                       "versicherungsteuer", "versicherungssteuer"};
    const bool inclusive = Contains(lower, "inkl") || Contains(lower, "incl") || Contains(lower, "ttc") ||
                           Contains(lower, "brutto") || Contains(lower, "gross") || Contains(lower, "einschlie") ||
                           Contains(lower, "inclus");
    if (!inclusive)
        for (const char* w : kVat)
            if (ContainsWord(lower, w) || (strlen(w) > 3 && Contains(lower, w)))
                return true;
    return false;
}

// What may stand between a total's label and its amount: marks, currencies,
// "inkl. 19 % MwSt.", "(brutto)", "in EUR", "der Rechnungskorrektur". Any
// other word makes the label part of a longer one ("Gesamtbetrag der
// Zu-/Abschläge"). A word the text layer cut counts joined.
bool IsFiller(const CString& lower)
{
    static const char* const kWords[] = {"eur", "euro", "euros", "usd", "chf", "gbp", "inkl", "incl", "inklusive",
                                         "including", "inclusive", "mwst", "ust", "vat", "tva", "ttc", "brutto",
                                         "gross", "btw", "der", "rechnung", "invoice", "facture", "tax", "taxes",
                                         "ht", "de", "la", "in", "en", "zu", "ges", "total",
                                         "einschlie\xDFlich", "einschliesslich", "umsatzsteuer", "mehrwertsteuer",
                                         "included", "compris", "tvac", "korrektur", "rechnungskorrektur",
                                         "korrekturrechnung", "gutschrift", "stornorechnung", "storno", "erstattung",
                                         "credit", "note", "avoir", "versicherungsteuer", "versicherungssteuer"};
    auto known = [](const CString& word) {
        for (const char* w : kWords)
            if (word == w)
                return true;
        return false;
    };
    const std::vector<Word> words = LetterRuns(lower);
    for (size_t k = 0; k < words.size(); ++k) {
        CString word = words[k].text;
        // Up to two more pieces a single blank away.
        size_t last = k;
        while (!known(word) && last + 1 < words.size() && last < k + 2 &&
               words[last + 1].start == words[last].end + 1 && lower[words[last].end] == ' ')
            word += words[++last].text;
        if (!known(word))
            return false;
        k = last;
    }
    return true;
}

// The head words of an item table, whose "Gesamt" or "Amount" column head
// stands over a line's value, not over the total.
bool IsItemTableHead(const CString& lower)
{
    static const char* const kHeads[] = {"menge", "anzahl", "einzelpreis", "e-preis", "st\xFC" "ckpreis",
                                         "beschreibung", "bezeichnung", "artikel", "qty", "quantity",
                                         "description", "unit price", "d\xE9signation", "qt\xE9", "quantit\xE9",
                                         "prix unitaire", "pos."};
    for (const char* h : kHeads)
        if (Contains(lower, h))
            return true;
    return false;
}

// ---- Rates -----------------------------------------------------------------

// A word of a VAT line; an insurance tax ("Versicherungsteuer") is none.
bool HasVatWord(const CString& lower)
{
    static const char* const kVat[] = {"mwst", "ust", "umsatzsteuer", "mehrwertsteuer", "vat", "tva", "btw", "iva"};
    for (const char* w : kVat)
        if (HasWordStart(lower, w))
            return true;
    return ContainsWord(lower, "steuer") || ContainsWord(lower, "steuersatz");
}

// Words that say no VAT is charged.
bool NamesTaxExemption(const CString& lower)
{
    static const char* const kFree[] = {"steuerfrei", "steuerbefreit", "innergemeinschaftliche lieferung",
                                        "steuerschuldnerschaft des leistungsempf", "reverse charge",
                                        "reverse-charge", "vat exempt", "exempt from vat", "tax exempt",
                                        "exon\xE9ration de tva", "autoliquidation", "tva non applicable",
                                        "\xA7 19 ustg", "kleinunternehmer"};
    for (const char* w : kFree)
        if (Contains(lower, w))
            return true;
    return false;
}

// ---- The document as a whole ------------------------------------------------

// Whether the document's numeric dates put the month first: the dates that
// only one order reads settle it, else an English text without a pound sign
// writing its dates with slashes does, else the user's date format.
bool DatesMonthFirst(const CPdfText& text)
{
    int dayFirst[2] = {0, 0}, monthFirst[2] = {0, 0}, slashes = 0;
    int german = 0, english = 0, french = 0;
    bool pound = false;
    static const char* const kDe[] = {"rechnung", "datum", "betrag", "summe", "mwst", "zahlbar", "netto", "menge",
                                      "und", "der", "die", "bis", "rechnungsdatum", "gesamtbetrag", "ust"};
    static const char* const kEn[] = {"invoice", "date", "total", "amount", "due", "subtotal", "qty", "description",
                                      "payment", "the", "of", "and", "price", "customer", "tax", "vat"};
    static const char* const kFr[] = {"facture", "montant", "tva", "ttc", "ht", "le", "la", "du", "des", "client",
                                      "prix", "payer", "d\xE9signation", "qt\xE9"};
    for (int i = 0; i < text.m_texts.GetSize(); ++i) {
        CString lower = text.m_texts.GetAt(i);
        lower.MakeLower();
        pound |= lower.Find('\xA3') >= 0 || Contains(lower, "gbp");
        for (const char* w : kDe)
            german += ContainsWord(lower, w);
        for (const char* w : kEn)
            english += ContainsWord(lower, w);
        for (const char* w : kFr)
            french += ContainsWord(lower, w);
        for (const Word& w : SplitWords(lower)) {
            CString word = w.text;
            word.TrimRight(",;:).");
            word.TrimLeft("(");
            CDatum d;
            if (!ParseNumDate(word, false, d) && !ParseNumDate(word, true, d))
                continue;
            const int a = LeadingInt(word);
            int sep = 0;
            while (sep < word.GetLength() && IsDigit(word[sep]))
                ++sep;
            if (sep > 2)
                continue;  // ISO
            // The slashed dates vote apart: a viewer's dotted stamp does not
            // settle the order of a US invoice's dates.
            const int kind = word[sep] == '/' ? 1 : 0;
            slashes += kind;
            const int b = LeadingInt(word.Mid(sep + 1));
            if (a > 12 && b <= 12)
                ++dayFirst[kind];
            else if (b > 12 && a <= 12)
                ++monthFirst[kind];
        }
    }
    const int kind = slashes > 0 ? 1 : 0;
    if (dayFirst[kind] != monthFirst[kind])
        return monthFirst[kind] > dayFirst[kind];
    if (english > german && english > french)
        return slashes > 0 && !pound;
    if (german > english || french > english)
        return false;
    return GetDatumFormat() == 3 || GetDatumFormat() == 4;
}

// A credit note's title: its total is money that flows back. The title
// word opens a run of the first page and stands alone, or is followed by
// its number or date ("Gutschrift Nr. 42 vom ...", "Credit note CN-17"),
// however long the line runs on; an item ("Gutschrift Retoure", "Gutschrift
// 10,00") or a sentence ("Gutschriften werden verrechnet") is none.
bool IsCreditNote(const CPdfText& text)
{
    static const char* const kTitles[] = {"gutschrift", "gutschriftsanzeige", "credit note", "creditnote",
                                          "credit memo", "avoir", "stornorechnung", "facture d'avoir"};
    static const char* const kFollow[] = {"vom", "du", "dated", "date", "datum", "zu", "zur", "zum"};
    for (int i = 0; i < text.m_texts.GetSize(); ++i) {
        if (text.m_pages.GetAt(i) != 0)
            continue;
        const CString lower = Lower(text.m_texts.GetAt(i));
        for (const char* t : kTitles) {
            int end = 0;
            if (FindLabel(lower, t, end) != 0)
                continue;
            CString rest = lower.Mid(end);
            rest.TrimLeft(" :#-/");
            if (rest.IsEmpty())
                return true;
            int betrag = 0, start = 0;
            if (ReadSignedAmount(rest, 0, betrag, nullptr, &start) && rest.Left(start).FindOneOf("0123456789") < 0 &&
                IsFiller(rest.Left(start)))
                break;  // the title word with an amount: an item
            CString word = TakeNextWord(rest);
            word.TrimRight(".,:;");
            if (word.FindOneOf("0123456789") >= 0 || IsNumberWord(word))
                return true;  // its number
            for (const char* f : kFollow)
                if (word == f)
                    return true;
            break;
        }
    }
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

namespace {

// Signs and blanks that Windows-1252 lacks, in the forms the amounts are read
// in: a typeset minus would turn into "?" and leave a credit positive, and a
// thin blank grouping thousands ("1 234,56") would cut the amount in two.
std::string PlainSignsAndBlanks(std::string_view utf8)
{
    static const std::pair<const char*, char> kSigns[] = {
        {"\xE2\x88\x92", '-'},  // minus sign
        {"\xE2\x80\x92", '-'},  // figure dash
        {"\xEF\xB9\xA3", '-'},  // small hyphen-minus
        {"\xEF\xBC\x8D", '-'},  // fullwidth hyphen-minus
        {"\xE2\x80\xAF", ' '},  // narrow no-break space
        {"\xE2\x80\x89", ' '},  // thin space
        {"\xE2\x80\x87", ' '},  // figure space
        {"\xC2\xA0", ' '},       // no-break space
    };
    std::string plain(utf8);
    for (const auto& [sign, with] : kSigns)
        for (size_t at = plain.find(sign); at != std::string::npos; at = plain.find(sign, at + 1))
            plain.replace(at, strlen(sign), 1, with);
    return plain;
}

}  // namespace

void CPdfText::AddPageText(const char* pageText, int page)
{
    if (!pageText)
        return;
    const std::string ansi = Utf8ToCp1252(PlainSignsAndBlanks(pageText));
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
        // "20.09" of the date 20.09.2018 is no amount: skip the whole word.
        const bool date = a.GetLength() <= 2 && b.GetLength() == 2 && i + 1 < n && (rest[i] == '.' || rest[i] == '/') &&
                          IsDigit(rest[i + 1]);
        while (date && i < n && (IsDigit(rest[i]) || rest[i] == '.' || rest[i] == '/'))
            ++i;
        rest = i < n ? rest.Mid(i) : CString();
        if (!date && !a.IsEmpty() && b.GetLength() == 2) {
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
    // The runs on the same line to the right, nearest first; a value in a
    // larger font or a lower table cell sits a few points below the label.
    std::vector<std::pair<int, int>> right;
    for (int k = 0; k < m_texts.GetSize(); ++k) {
        const int dy = RunY(i) - RunY(k);
        if (k != i && m_pages.GetAt(k) == m_pages.GetAt(i) && dy >= -3 && dy <= 7 && RunX(k) > RunX(i))
            right.emplace_back(RunX(k), k);
    }
    std::sort(right.begin(), right.end());
    for (const auto& [x, k] : right)
        after += "  " + m_texts.GetAt(k);
    return after;
}

namespace {

int RunXOf(const CPdfText& t, int i) { return int(t.m_positions.GetAt(i) & 0xFFFF); }
int RunYOf(const CPdfText& t, int i) { return int(t.m_positions.GetAt(i) >> 16); }

// The runs of run \p i's whole line, in their order: the runs of its page
// whose base line lies within 3 points.
std::vector<int> LineRuns(const CPdfText& t, int i)
{
    std::vector<int> runs;
    for (int k = 0; k < t.m_texts.GetSize(); ++k)
        if (t.m_pages.GetAt(k) == t.m_pages.GetAt(i) && std::abs(RunYOf(t, k) - RunYOf(t, i)) <= 3)
            runs.push_back(k);
    return runs;
}

// The lower-case text of run \p i's whole line.
CString LineText(const CPdfText& t, int i)
{
    CString line;
    for (int k : LineRuns(t, i))
        line += " " + t.m_texts.GetAt(k);
    return Lower(line);
}

// The lower-case text of run \p i's whole line in the order of its runs
// from the left, and in \p offset where run \p i begins in it.
CString LineWith(const CPdfText& t, int i, int& offset)
{
    std::vector<std::pair<int, int>> runs;
    for (int k : LineRuns(t, i))
        runs.emplace_back(RunXOf(t, k), k);
    std::sort(runs.begin(), runs.end());
    CString line;
    offset = 0;
    for (const auto& [x, k] : runs) {
        if (!line.IsEmpty())
            line += " ";
        if (k == i)
            offset = line.GetLength();
        line += t.m_texts.GetAt(k);
    }
    return Lower(line);
}

// The run of the nearest line above run \p i on its page, more than 3 and
// at most \p maxDy points higher, among the runs \p takes accepts (all when
// null); of several on that line the first. -1 when there is none.
int LineAbove(const CPdfText& t, int i, int maxDy, const std::function<bool(int)>& takes = nullptr)
{
    int above = -1, aboveDy = 0;
    for (int k = 0; k < t.m_texts.GetSize(); ++k) {
        const int dy = RunYOf(t, k) - RunYOf(t, i);
        if (t.m_pages.GetAt(k) != t.m_pages.GetAt(i) || dy <= 3 || dy > maxDy || (above >= 0 && dy >= aboveDy))
            continue;
        if (takes && !takes(k))
            continue;
        above = k;
        aboveDy = dy;
    }
    return above;
}

// Whether the weak date label at \p at of run \p i dates the receipt (see
// WeakLabelDatesReceipt). A label that opens its line reads on from the
// line right above it, a title set on two lines ("Rechnung Nr. 17" over
// "vom 12.03.2024").
bool WeakLabelDatesReceiptAt(const CPdfText& t, int i, int at, bool& title)
{
    int offset = 0;
    CString line = LineWith(t, i, offset);
    if (SplitWords(line.Left(offset + at)).empty()) {
        const int above = LineAbove(t, i, 24);
        if (above >= 0) {
            int aboveOffset = 0;
            const CString upper = LineWith(t, above, aboveOffset) + " ";
            line = upper + line;
            offset += upper.GetLength();
        }
    }
    return WeakLabelDatesReceipt(line, offset + at, title);
}

// The run under the column head \p i: on the nearest line 6 to 30 points
// lower, the one that overlaps the head's column most. The column reaches
// from the head to the next head of its line; widths are guessed at 5
// points a character. -1 when none overlaps.
int RunUnderHead(const CPdfText& t, int i)
{
    const int headLeft = RunXOf(t, i) - 10;
    int headRight = 0xFFFF;
    for (int k = 0; k < t.m_texts.GetSize(); ++k)
        if (t.m_pages.GetAt(k) == t.m_pages.GetAt(i) && std::abs(RunYOf(t, k) - RunYOf(t, i)) <= 3 &&
            RunXOf(t, k) > RunXOf(t, i))
            headRight = std::min(headRight, RunXOf(t, k));
    int best = -1, bestDy = 0, bestOverlap = 0;
    for (int k = 0; k < t.m_texts.GetSize(); ++k) {
        const int dy = RunYOf(t, i) - RunYOf(t, k);
        if (t.m_pages.GetAt(k) != t.m_pages.GetAt(i) || dy < 6 || dy > 30 || (best >= 0 && dy > bestDy + 2))
            continue;
        const int left = RunXOf(t, k), right = left + 5 * t.m_texts.GetAt(k).GetLength();
        const int overlap = std::min(right, headRight) - std::max(left, headLeft);
        if (overlap <= 0)
            continue;
        if (best < 0 || dy < bestDy - 2 || overlap > bestOverlap) {
            best = k;
            bestDy = dy;
            bestOverlap = overlap;
        }
    }
    return best;
}

// Whether \p lower holds a word of three letters or more; a cell or a row
// of a till receipt's tax table ("A= 19,0%  1,92  0,37") holds none.
bool HasWord(const CString& lower)
{
    int run = 0;
    for (int i = 0; i < lower.GetLength(); ++i) {
        run = IsLetter(lower[i]) ? run + 1 : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

// Whether another row of run \p k's column stands under it: an amount on
// the nearest line up to 30 points lower in the same column. A value over
// such a row is a table's first row, not a total standing alone.
bool HasRowBelow(const CPdfText& t, int k)
{
    const int below = RunUnderHead(t, k);
    int betrag = 0;
    return below >= 0 && ReadSignedAmount(t.m_texts.GetAt(below), 0, betrag);
}

// Where run \p i stands in reading order: by page, then from the top.
long long ReadingKey(const CPdfText& t, int i)
{
    return (long long)t.m_pages.GetAt(i) * 0x10000 + (0xFFFF - RunYOf(t, i));
}

// Whether a line that adds a tax (VAT or insurance tax, with its amount;
// not one saying what a total includes) stands below run \p a's line and
// above run \p b's.
bool TaxLineBetween(const CPdfText& t, int a, int b)
{
    const long long from = ReadingKey(t, a), to = ReadingKey(t, b);
    for (int k = 0; k < t.m_texts.GetSize(); ++k) {
        const long long key = ReadingKey(t, k);
        if (key <= from + 3 || key >= to - 3)
            continue;
        const CString lower = Lower(t.m_texts.GetAt(k));
        const bool tax = HasVatWord(lower) || Contains(lower, "versicherungsteuer") ||
                         Contains(lower, "versicherungssteuer") || Contains(lower, "sales tax");
        static const char* const kIncluded[] = {"inkl", "incl", "enth", "darin", "davon", "hierin", "einschlie",
                                                "inclus"};
        bool included = false;
        for (const char* w : kIncluded)
            included |= Contains(lower, w);
        if (!tax || included)
            continue;
        int betrag = 0;
        if (ReadSignedAmount(LineText(t, k), 0, betrag))
            return true;
    }
    return false;
}

// The head of run \p i's column: up through the rows of its table (runs of
// figures, each at most 40 points above the last, overlapping run \p i's
// column) to the first run that holds a word or no digit. -1 when the
// column ends before.
int ColumnHeadOf(const CPdfText& t, int i)
{
    const int left = RunXOf(t, i) - 10, right = RunXOf(t, i) + 5 * t.m_texts.GetAt(i).GetLength() + 10;
    int row = i;
    for (int step = 0; step < 60; ++step) {
        const int above = LineAbove(t, row, 40, [&t, left, right](int k) {
            const int kLeft = RunXOf(t, k), kRight = kLeft + 5 * t.m_texts.GetAt(k).GetLength();
            return std::min(kRight, right) - std::max(kLeft, left) > 0;
        });
        if (above < 0)
            return -1;
        const CString& text = t.m_texts.GetAt(above);
        if (HasWord(Lower(text)) || text.FindOneOf("0123456789") < 0)
            return above;
        row = above;
    }
    return -1;
}

// Whether the head of a column says that its percentages are VAT rates:
// its own VAT word ("USt-Satz", "MwSt %"), or for a head that says only
// "%" or "Satz" one in its head row or the table's title right above.
bool ColumnHeadNamesVat(const CPdfText& t, int i)
{
    const int head = ColumnHeadOf(t, i);
    if (head < 0)
        return false;
    const CString lower = Lower(t.m_texts.GetAt(head));
    if (HasVatWord(lower))
        return true;
    static const char* const kRateOnly[] = {"satz", "rate", "taux", "prozent", "in", "steuersatz"};
    for (const Word& w : SplitWords(lower)) {
        CString word = w.text;
        word.Trim(".,:;()%/-");
        bool rate = word.IsEmpty();
        for (const char* r : kRateOnly)
            rate |= word == r;
        if (!rate)
            return false;
    }
    if (HasVatWord(LineText(t, head)))
        return true;
    // The nearest line above the head row, up to 24 points.
    const int title = LineAbove(t, head, 24);
    return title >= 0 && HasVatWord(LineText(t, title));
}

// The total that follows a label in \p after: the amounts standing there
// with nothing but marks, currencies and VAT words before them, the
// largest of them ("Summe 100,00 19,00 119,00").
bool AmountAfterLabel(const CString& after, int& betrag)
{
    int from = 0, value = 0, end = 0, start = 0;
    bool any = false;
    while (ReadSignedAmount(after, from, value, &end, &start)) {
        if (!IsFiller(Lower(after.Mid(from, start - from))))
            break;
        if (!any || std::abs(value) > std::abs(betrag))
            betrag = value;
        any = true;
        from = end;
    }
    return any;
}

// Lines of payment terms, whose dates are no invoice date.
bool NamesTerms(const CString& lower)
{
    static const char* const kTerms[] = {"f\xE4llig", "zahlbar", "due", "payment", "paid", "\xE9" "ch\xE9" "ance",
                                         "skonto", "discount", "escompte", "r\xE9gler", "bis ", "until"};
    for (const char* w : kTerms)
        if (Contains(lower, w))
            return true;
    return false;
}

// Whether the date at \p start of run \p i (\p lower its text) follows a
// weak label that does not date the receipt ("Tarifstand vom 01.07.2022").
bool DatesAnotherPaper(const CPdfText& t, int i, const CString& lower, int start)
{
    const std::vector<Word> before = SplitWords(lower.Left(start));
    if (before.empty())
        return false;
    bool weak = false;
    for (const Label& label : kDateLabels)
        weak |= label.weight == kWeakDateLabel && before.back().text == label.text;
    if (!weak)
        return false;
    bool title = false;
    return !WeakLabelDatesReceiptAt(t, i, before.back().start, title);
}

}  // namespace

CDatum CPdfText::FindRechnungsDatum() const
{
    const bool monthFirst = DatesMonthFirst(*this);
    CDatum best;
    int bestWeight = 0;
    for (int i = 0; i < m_texts.GetSize() && bestWeight < kStrongDateLabel; ++i) {
        const CString lower = Lower(m_texts.GetAt(i));
        for (const Label& label : kDateLabels) {
            if (label.weight <= bestWeight && label.weight > kWeakTitleLabel)
                continue;
            int end = 0;
            bool found = false;
            for (int at = FindLabel(lower, label.text, end); at >= 0 && !found;
                 at = FindLabel(lower, label.text, end, at + 1)) {
                int weight = label.weight;
                const std::vector<Word> before = SplitWords(lower.Left(at));
                if (weight == kWeakDateLabel) {
                    // "Rechnung Nr. 17 vom": only a line that names the receipt
                    // gives its date, its title line before any other.
                    bool title = false;
                    if (!WeakLabelDatesReceiptAt(*this, i, at, title))
                        continue;
                    weight = title ? kWeakTitleLabel : kWeakDateLabel;
                }
                if (weight <= bestWeight)
                    continue;
                // "Due date", "Date of delivery": the word before the label and
                // what stands between it and its value name another date. A
                // compound ending in the label ("Lieferschein-Datum") counts
                // with the piece before it, which the text layer may have cut
                // off ("Liefer schein-Datum").
                CString prev;
                if (!before.empty()) {
                    prev = before.back().text + " ";
                    if (before.back().end == at && before.size() > 1)
                        prev = before[before.size() - 2].text + " " + prev;
                }
                const CString after = TextAfterLabel(i, end);
                CDatum d;
                int start = 0;
                if (FirstDateIn(after, monthFirst, d, 0, &start) && !NamesOtherDate(prev + Lower(after.Left(start)))) {
                    found = true;
                } else if (!NamesOtherDate(prev + lower.Mid(end))) {
                    // A label above its value.
                    const int k = RunUnderHead(*this, i);
                    found = k >= 0 && FirstDateIn(m_texts.GetAt(k), monthFirst, d, 0, &start) && start == 0;
                }
                if (found) {
                    best = d;
                    bestWeight = weight;
                }
            }
        }
    }
    if (best.IsSet())
        return best;
    // No label: the first date that no word names as another one; then the
    // first that stands in no payment terms. A date after a weak label on a
    // line that names no receipt is another paper's ("Preisliste vom").
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < m_texts.GetSize(); ++i) {
            const CString lower = Lower(m_texts.GetAt(i));
            if (pass == 0 ? NamesOtherDate(lower) : NamesTerms(lower))
                continue;
            CDatum d;
            for (int from = 0, start = 0; FirstDateIn(m_texts.GetAt(i), monthFirst, d, from, &start); from = start + 1)
                if (!DatesAnotherPaper(*this, i, lower, start))
                    return d;
        }
    }
    return FindBelegDatum(*this);
}

int CPdfText::FindBruttoBetrag() const
{
    // Every run's strongest total label that has its amount.
    struct Total { int betrag, weight, run; };
    std::vector<Total> totals;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString lower = Lower(m_texts.GetAt(i));
        if (IsNotGrossLine(lower))
            continue;
        for (const Label& label : kTotalLabels) {
            int end = 0;
            if (FindLabel(lower, label.text, end) < 0)
                continue;
            int betrag = 0;
            bool found = AmountAfterLabel(TextAfterLabel(i, end), betrag);
            if (!found && lower.Mid(end).FindOneOf("0123456789") < 0 && !IsItemTableHead(LineText(*this, i))) {
                // A label over its value, unless it heads a column of
                // several rows: the first item of a table is no total.
                const int k = RunUnderHead(*this, i);
                found = k >= 0 && !HasRowBelow(*this, k) && AmountAfterLabel(m_texts.GetAt(k), betrag);
            }
            if (found) {
                totals.push_back({betrag, label.weight, i});
                break;
            }
        }
    }
    // From the top of the receipt: a stronger label wins, of equal ones the
    // larger amount; but a sum followed by a tax line ("Gesamtbeitrag",
    // "Versicherungsteuer 19 %") is net, and the larger sum after the tax
    // is the gross total.
    std::stable_sort(totals.begin(), totals.end(), [this](const Total& a, const Total& b) {
        return ReadingKey(*this, a.run) < ReadingKey(*this, b.run);
    });
    int best = 0, bestWeight = 0, bestRun = -1;
    for (const Total& t : totals) {
        const bool taxed = bestRun >= 0 && bestWeight < kToPay && std::abs(t.betrag) > std::abs(best) &&
                           TaxLineBetween(*this, bestRun, t.run);
        if (taxed || t.weight > bestWeight || (t.weight == bestWeight && std::abs(t.betrag) > std::abs(best))) {
            best = t.betrag;
            bestWeight = std::max(t.weight, taxed ? bestWeight : 0);
            bestRun = t.run;
        }
    }
    if (bestWeight == 0) {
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
    }
    // A credit note gives money back, however its amounts are printed.
    if (best > 0 && IsCreditNote(*this))
        best = -best;
    return best;
}

int CPdfText::FindUstSatz() const
{
    struct Rate { int satz; int steuer; bool item; };
    std::vector<Rate> rates;
    bool exempt = false;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString& text = m_texts.GetAt(i);
        const CString lower = Lower(text);
        exempt |= NamesTaxExemption(lower);
        for (int pct = text.Find('%'); pct > 0; pct = text.Find('%', pct + 1)) {
            int start = pct;
            while (start > 0 && text[start - 1] == ' ')
                --start;
            const int digitsEnd = start;
            while (start > 0 && (IsDigit(text[start - 1]) || text[start - 1] == ',' || text[start - 1] == '.'))
                --start;
            if (start == digitsEnd || !IsDigit(text[start]) || (start > 0 && IsLetter(text[start - 1])))
                continue;
            const int satz = ParseBetrag(text.Mid(start, digitsEnd - start));
            if (satz < 0 || satz >= 3000)
                continue;
            // Only a percentage on a VAT line is a VAT rate: a cash discount,
            // a rebate or an insurance tax is none. A percentage alone in its
            // cell takes the words of its line or of its own column's head,
            // not of a line far above it (a VAT id over a discount column).
            static const char* const kOther[] = {"skonto", "rabatt", "discount", "remise", "escompte", "nachlass"};
            bool vat = HasVatWord(lower), item = false;
            if (!vat && !HasWord(lower)) {
                const CString line = LineText(*this, i);
                vat = HasVatWord(line);
                if (!vat && ColumnHeadNamesVat(*this, i)) {
                    // A rate column of an item table: the amount beside the
                    // rate is the item's, not its tax.
                    vat = true;
                    item = HasWord(line);
                }
            }
            for (const char* w : kOther)
                vat &= !Contains(lower, w);
            if (!vat)
                continue;
            // The VAT amount of the rate: the smallest amount after the sign,
            // as it stands beside the net and gross ones in a tax table row.
            const CString after = TextAfterLabel(i, pct + 1);
            int steuer = 0, betrag = 0, from = 0, end = 0;
            while (ReadSignedAmount(after, from, betrag, &end)) {
                if (betrag != 0 && (steuer == 0 || std::abs(betrag) < steuer))
                    steuer = std::abs(betrag);
                from = end;
            }
            // A column head over its VAT amount.
            const int k = from == 0 ? RunUnderHead(*this, i) : -1;
            if (k >= 0 && ReadSignedAmount(m_texts.GetAt(k), 0, betrag))
                steuer = std::abs(betrag);
            rates.push_back({satz, steuer, item});
        }
    }
    if (rates.empty())
        return exempt ? 0 : -1;
    // The rates of VAT lines and tax tables with their tax amounts before
    // those of item rows.
    const bool taxLines = std::any_of(rates.begin(), rates.end(), [](const Rate& r) { return !r.item; });
    int best = -1, bestSteuer = -1;
    for (const Rate& r : rates) {
        if (r.item == taxLines)
            continue;
        if (r.steuer > bestSteuer) {
            best = r.satz;
            bestSteuer = r.steuer;
        }
    }
    return best;
}

// Defined with the reader: ExtractPdfText.
bool ExtractPdfText(const CString& file, CPdfText& text);

void ReadBelegWerte(const CPdfText& text, BelegWerte& werte)
{
    werte = BelegWerte();
    werte.datum = text.FindRechnungsDatum();
    werte.brutto = text.FindBruttoBetrag();
    const int satz = text.FindUstSatz();
    werte.ustSatzGelesen = satz >= 0;
    werte.ustSatz = std::max(0, satz);
}

bool ReadBelegWerte(const CString& file, BelegWerte& werte)
{
    werte = BelegWerte();
    CPdfText text;
    if (!ExtractPdfText(file, text))
        return false;
    ReadBelegWerte(text, werte);
    return true;
}
