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

bool IsLetter(char c) { return Cp1252IsAlpha(static_cast<unsigned char>(c)); }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c); }

bool ContainsWord(const CString& lower, const char* word)
{
    const int n = int(strlen(word));
    for (int at = lower.Find(word); at >= 0; at = lower.Find(word, at + 1)) {
        const bool before = at == 0 || !IsLetter(lower[at - 1]);
        const bool after = at + n >= lower.GetLength() || !IsLetter(lower[at + n]);
        if (before && after)
            return true;
    }
    return false;
}

// Where \p label stands in \p lower from \p from on as whole words: it
// begins a word and, when it ends in a letter, ends one. A text layer that
// cut a word into pieces ("br uttosumme", "zahlbetr ag") still matches: up to
// two single blanks may stand between the label's letters. Returns the
// start, -1 when absent; \p end receives the index after the match.
int FindLabel(const CString& lower, const char* label, int& end, int from = 0)
{
    const int n = lower.GetLength();
    for (int at = lower.Find(label[0], from); at >= 0; at = lower.Find(label[0], at + 1)) {
        if (at > 0 && IsWordChar(lower[at - 1]))
            continue;
        int i = at, splits = 0;
        const char* p = label;
        while (*p && i < n) {
            if (lower[i] == *p) {
                ++i;
                ++p;
            } else if (lower[i] == ' ' && splits < 2 && IsLetter(p[-1]) && IsLetter(*p) && i + 1 < n &&
                       lower[i + 1] == *p) {
                ++i;
                ++splits;
            } else {
                break;
            }
        }
        if (*p || (i < n && IsLetter(lower[i]) && IsLetter(p[-1])))
            continue;
        end = i;
        return at;
    }
    return -1;
}

// A word that begins with \p start ("mwst" in "MwSt.-Betrag").
bool HasWordStart(const CString& lower, const char* start)
{
    for (int at = lower.Find(start); at >= 0; at = lower.Find(start, at + 1))
        if (at == 0 || !IsLetter(lower[at - 1]))
            return true;
    return false;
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

// Invoice-date labels and their weight. "vom", "du" and "dated" name the
// invoice's own date only in its title line ("Rechnung Nr. 17 vom").
const Label kDateLabels[] = {
    {"rechnungsdatum", 3},     {"invoice date", 3},      {"date of invoice", 3}, {"invoice dated", 3},
    {"date de facture", 3},    {"date de la facture", 3}, {"date facture", 3},   {"date de facturation", 3},
    {"factuurdatum", 3},       {"belegdatum", 3},        {"datum der rechnung", 3}, {"ausstellungsdatum", 3},
    {"issue date", 3},         {"date of issue", 3},     {"date d'\xE9mission", 3}, {"gutschriftsdatum", 3},
    {"rechnungs-datum", 3},    {"billing date", 3},      {"datum", 2},           {"date", 2},
    {"vom", 1},                {"dated", 1},             {"du", 1}};

// The words that open an invoice's title line.
bool IsTitleWord(const CString& word)
{
    static const char* const kTitles[] = {"rechnung", "gutschrift", "invoice", "facture", "avoir", "credit",
                                          "rechnungskorrektur", "stornorechnung", "factuur", "bill"};
    for (const char* t : kTitles)
        if (word == t)
            return true;
    // "Schlussrechnung", "Beitragsrechnung"
    return word.GetLength() > 8 && word.Right(8) == "rechnung";
}

// ---- Amounts ---------------------------------------------------------------

// Total labels; what is to be paid beats the gross total, that a plain total.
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
    {"totaalbedrag", 3},
    {"summe", 2},            {"total", 2},             {"gesamt", 2},           {"brutto", 2},
    {"gross", 2},            {"totaal", 2},
    {"betrag", 1},           {"montant", 1},           {"amount", 1}};

// Lines that carry a net amount, a VAT amount, a part sum, a discount or a
// payment made, not the total.
bool IsNotGrossLine(const CString& lower)
{
    static const char* const kNet[] = {"netto", "zwischensumme", "subtotal", "sub-total", "sub total", "sous-total",
                                       "exkl", "excl", "ohne mwst", "hors taxe", "zonder btw", "rabatt", "discount",
                                       "anzahlung", "bereits", "paid", "bezahlt", "skonto", "subtotaal", "abschl",
                                       "acompte", "remise", "escompte", "received", "deposit", "prepayment",
                                       "vorauszahlung", "gutschein", "voucher", "erhalten", "versicherungsteuer"};
    for (const char* w : kNet)
        if (Contains(lower, w))
            return true;
    if ((ContainsWord(lower, "net") && !Contains(lower, "\xE0 payer")) || ContainsWord(lower, "ht") ||
        ContainsWord(lower, "excl"))
        return true;
    static const char* const kVat[] = {"mwst", "ust", "umsatzsteuer", "mehrwertsteuer", "vat", "tva", "btw", "tax"};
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
// "inkl. 19 % MwSt.", "(brutto)", "in EUR". Any other word makes the label
// part of a longer one ("Gesamtbetrag der Zu-/Abschläge").
bool IsFiller(const CString& lower)
{
    static const char* const kWords[] = {"eur", "euro", "euros", "usd", "chf", "gbp", "inkl", "incl", "inklusive",
                                         "including", "inclusive", "mwst", "ust", "vat", "tva", "ttc", "brutto",
                                         "gross", "btw", "der", "rechnung", "invoice", "facture", "tax", "taxes",
                                         "ht", "de", "la", "in", "en", "zu", "ges", "total",
                                         "einschlie\xDFlich", "einschliesslich", "umsatzsteuer", "mehrwertsteuer",
                                         "included", "compris", "tvac"};
    int i = 0;
    const int n = lower.GetLength();
    while (i < n) {
        if (!IsLetter(lower[i])) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < n && IsLetter(lower[i]))
            ++i;
        const CString word = lower.Mid(start, i - start);
        bool known = false;
        for (const char* w : kWords)
            known |= word == w;
        if (!known)
            return false;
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

// A credit note's title: its total is money that flows back.
bool IsCreditNote(const CPdfText& text)
{
    static const char* const kTitles[] = {"gutschrift", "credit note", "creditnote", "credit memo", "avoir",
                                          "stornorechnung", "facture d'avoir"};
    for (int i = 0; i < text.m_texts.GetSize(); ++i) {
        CString lower = text.m_texts.GetAt(i);
        // A title stands on the first page and carries no amount; an item
        // "Gutschrift Retoure -10,00" is none.
        int betrag = 0;
        if (lower.GetLength() > 60 || text.m_pages.GetAt(i) != 0 || ReadSignedAmount(lower, 0, betrag))
            continue;
        lower.MakeLower();
        for (const char* t : kTitles) {
            int end = 0;
            if (FindLabel(lower, t, end) == 0)
                return true;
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

// The lower-case text of run \p i's whole line: the runs of its page whose
// base line lies within 3 points.
CString LineText(const CPdfText& t, int i)
{
    CString line;
    for (int k = 0; k < t.m_texts.GetSize(); ++k)
        if (t.m_pages.GetAt(k) == t.m_pages.GetAt(i) && std::abs(RunYOf(t, k) - RunYOf(t, i)) <= 3)
            line += " " + t.m_texts.GetAt(k);
    return Lower(line);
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

// Whether a column head with a VAT word ("USt-Satz", "MwSt %") stands
// or a tax table's head line ("Steuer  %  Netto  Steuer") stands over run
// \p i, up to 300 points higher.
bool HasVatHeadAbove(const CPdfText& t, int i)
{
    for (int k = 0; k < t.m_texts.GetSize(); ++k) {
        const int dy = RunYOf(t, k) - RunYOf(t, i);
        const CString& head = t.m_texts.GetAt(k);
        if (t.m_pages.GetAt(k) != t.m_pages.GetAt(i) || dy <= 3 || dy > 300 || head.GetLength() > 40)
            continue;
        const int left = RunXOf(t, k) - 30, right = RunXOf(t, k) + 5 * head.GetLength() + 10;
        if (RunXOf(t, i) >= left && RunXOf(t, i) <= right && HasVatWord(Lower(head)))
            return true;
    }
    return false;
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

CString TrimmedWord(CString word)
{
    word.TrimRight(".,:;");
    return word;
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

}  // namespace

CDatum CPdfText::FindRechnungsDatum() const
{
    const bool monthFirst = DatesMonthFirst(*this);
    CDatum best;
    int bestWeight = 0;
    for (int i = 0; i < m_texts.GetSize() && bestWeight < 3; ++i) {
        const CString lower = Lower(m_texts.GetAt(i));
        for (const Label& label : kDateLabels) {
            if (label.weight <= bestWeight && label.weight > 1)
                continue;
            int end = 0;
            bool found = false;
            for (int at = FindLabel(lower, label.text, end); at >= 0 && !found;
                 at = FindLabel(lower, label.text, end, at + 1)) {
                int weight = label.weight;
                const std::vector<Word> before = SplitWords(lower.Left(at));
                if (weight == 1) {
                    // "Rechnung Nr. 17 vom": the title line names the invoice's
                    // own date; a "...rechnung vom" further in another receipt's.
                    const bool title = !before.empty() && IsTitleWord(TrimmedWord(before.front().text));
                    bool reference = false;
                    for (const Word& w : before)
                        reference |= IsTitleWord(TrimmedWord(w.text));
                    if (title)
                        weight = 3;
                    else if (reference || label.text[0] != 'v')
                        continue;
                }
                if (weight <= bestWeight)
                    continue;
                // "Due date", "Date of delivery": the word before the label and
                // what stands between it and its value name another date.
                const CString prev = before.empty() ? CString() : before.back().text + " ";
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
    // first that stands in no payment terms.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < m_texts.GetSize(); ++i) {
            const CString lower = Lower(m_texts.GetAt(i));
            CDatum d;
            if (!(pass == 0 ? NamesOtherDate(lower) : NamesTerms(lower)) &&
                FirstDateIn(m_texts.GetAt(i), monthFirst, d))
                return d;
        }
    }
    return FindBelegDatum(*this);
}

int CPdfText::FindBruttoBetrag() const
{
    int best = 0, bestWeight = 0;
    for (int i = 0; i < m_texts.GetSize(); ++i) {
        const CString lower = Lower(m_texts.GetAt(i));
        if (IsNotGrossLine(lower))
            continue;
        // The strongest label of the run that has its amount.
        for (const Label& label : kTotalLabels) {
            if (label.weight < bestWeight)
                break;
            int end = 0;
            if (FindLabel(lower, label.text, end) < 0)
                continue;
            int betrag = 0;
            bool found = AmountAfterLabel(TextAfterLabel(i, end), betrag);
            if (!found && lower.Mid(end).FindOneOf("0123456789") < 0 && !IsItemTableHead(LineText(*this, i))) {
                // A column head over its value.
                const int k = RunUnderHead(*this, i);
                found = k >= 0 && AmountAfterLabel(m_texts.GetAt(k), betrag);
            }
            if (!found)
                continue;
            if (label.weight > bestWeight || std::abs(betrag) > std::abs(best)) {
                best = betrag;
                bestWeight = label.weight;
            }
            break;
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
    struct Rate { int satz; int steuer; };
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
            // cell takes the words of its line.
            static const char* const kOther[] = {"skonto", "rabatt", "discount", "remise", "escompte", "nachlass"};
            bool vat = HasVatWord(lower);
            if (!vat && !HasWord(lower))
                vat = HasVatWord(LineText(*this, i)) || HasVatHeadAbove(*this, i);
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
            rates.push_back({satz, steuer});
        }
    }
    if (rates.empty())
        return exempt ? 0 : -1;
    int best = -1, bestSteuer = -1;
    for (const Rate& r : rates) {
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
