/*
 * Turns a seed into an invoice and, beside it, the answers a reader of the page should arrive at.
 * GenerateBeleg draws each choice from one Rng in sequence, places Items from the top down while
 * it moves y and page along, gathers the totals in rows, and settles datum early but satz and
 * brutto only once the totals are known. Dates, percentages and amounts that are not the answer
 * are strewn in on purpose. WriteBelegPdf is a separate step that needs only the items and relies
 * on their page order. An added, removed or moved draw changes the later choices of a seed.
 */
#pragma once
// Writes invoices as invoicing programs and e-invoice viewers lay them out,
// with the date, the amount to be paid and the VAT rate that each one
// truly has: German, English and French; labels beside, above and in line
// with their values; item tables, discounts, prepayments, cash-discount
// terms, insurance tax, 0 % and several rates, credit notes, month names,
// month-first dates, a viewer's header line with dates of its own, labels
// whose words the text layer splits and values set a few points lower than
// their label. The same seed always gives the same invoice.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "documents/PdfWriter.h"
#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/Dc.h"

namespace beleg_gen {

/// One text on the page: left edge (or right edge when \p right), base line
/// from the page's top, size in points. A '|' in the text splits the word
/// there into two pieces set a little apart, as some PDF writers do.
struct Item {
    int x = 0, y = 0;
    std::string text;
    int size = 10;
    bool bold = false;
    bool right = false;
    int page = 0;       ///< from 0; the items stand in page order
};

// The items are what gets printed; datum, brutto and satz are the expected reading. The two are
// filled side by side, so a change to a printed amount, date or rate must be made to the expected
// value as well.
struct Beleg {
    std::string what;      ///< the layout's traits, for failure messages
    std::vector<Item> items;
    CDatum datum;          ///< the invoice's own date
    int brutto = 0;        ///< the amount to be paid, negative for a credit note
    int satz = -1;         ///< VAT rate in hundredths, -1 = the invoice names none
};

/// Writes \p items as a one-page A4 PDF with the program's PDF writer.
inline bool WriteBelegPdf(const std::string& path, const std::vector<Item>& items)
{
    // The page is 595 by 842 points with y growing upwards, while Item::y counts from the top,
    // hence the 842 - item.y below: an item at y = 62 gets its base line at 780.
    CPdfWriter w;
    w.BeginDocument(595, 842);
    int page = 0;
    for (const Item& item : items) {
        // Pages are only ever added, not revisited. An item of page 0 that came after one of page
        // 1 would land on page 1.
        for (; page < item.page; ++page)
            w.NewPage();
        w.SetFont(item.bold ? 1 : 0, item.size);
        std::string text = item.text;
        const size_t split = text.find('|');
        if (split != std::string::npos && !item.right) {
            const std::string first = text.substr(0, split), second = text.substr(split + 1);
            RECT a{item.x, 842 - item.y, 580, 842 - item.y + item.size + 2};
            w.WriteText(first.c_str(), a, 0);
            // The gap grows with the type size but is at least 3 points: 10 gives 3, 14 gives 4,
            // and 8 would give 2 and is raised to 3. The second piece starts at the measured width
            // of the first plus this gap.
            const int gap = std::max(3, item.size * 3 / 10);
            RECT b{item.x + w.TextWidth(first.c_str()) + gap, 842 - item.y, 580, 842 - item.y + item.size + 2};
            w.WriteText(second.c_str(), b, 0);
            continue;
        }
        // Right-aligned text is set in one piece, since only the left-aligned branch above places
        // two halves; the mark itself must not be printed.
        if (split != std::string::npos)
            text.erase(split, 1);
        // Right-aligned items use x as the right border of a box that begins at 40; the others run
        // from x to 580.
        RECT r{item.right ? 40 : item.x, 842 - item.y, item.right ? item.x : 580, 842 - item.y + item.size + 2};
        w.WriteText(text.c_str(), r, item.right ? UINT(DT_RIGHT) : 0u);
    }
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path.c_str());
}

// A 32-bit xorshift generator of its own rather than one from the standard library's
// distributions, whose results may differ between implementations. It keeps no state beyond
// m_state, so the seed and the sequence of calls fix each result.
class Rng {
public:
    // The multiplier is odd, so different seeds start from different states, and the addend keeps
    // seed 0 from starting at 0, a state xorshift cannot leave. The first Next() mixes the state
    // before anything is drawn from it.
    explicit Rng(uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u) { Next(); }
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Gives 0 to n - 1. For n of 1 or less it returns 0 without advancing the state, so such a
    // call does not shift the later draws.
    int Below(int n) { return n <= 1 ? 0 : int(Next() % uint32_t(n)); }
    // Below(100) gives 0 to 99, so 0 is never true and 100 is always true. One draw is used up
    // whatever the percentage.
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T, size_t N> const T& Pick(const T (&a)[N]) { return a[Below(int(N))]; }

private:
    uint32_t m_state;
};

enum Lang { DE, EN, FR };

inline const char* const kMonthsDe[] = {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli",
                                        "August", "September", "Oktober", "November", "Dezember"};
inline const char* const kMonthsEn[] = {"January", "February", "March", "April", "May", "June", "July",
                                        "August", "September", "October", "November", "December"};
// The literals hold one byte per accented letter. "d\xE9" "cembre" is in two parts because a hex
// escape swallows all hex digits that follow, and the c would become part of it. Other literals
// further down are cut for the same reason.
inline const char* const kMonthsFr[] = {"janvier", "f\xE9vrier", "mars", "avril", "mai", "juin", "juillet",
                                        "ao\xFBt", "septembre", "octobre", "novembre", "d\xE9" "cembre"};

// How the invoice writes its dates.
enum DateStyle { NUM_DOT, NUM_SLASH_DMY, NUM_SLASH_MDY, ISO, MONTH_NAME, MONTH_FIRST_NAME };

// The attribute lets the compiler check arguments against a literal format. It sits on a
// declaration of its own because GCC does not accept it at this place on a definition.
inline std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Fmt(const char* format, ...)
{
    // vsnprintf cuts off what exceeds 511 characters instead of writing past the buffer, so a
    // longer line would be shortened silently.
    char buf[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

inline std::string FormatDate(const CDatum& d, DateStyle style, Lang lang)
{
    // The month must be 1 to 12, since month - 1 indexes the name tables without a check.
    const int day = d.GetDay(), month = d.GetMonth(), year = d.GetYear();
    switch (style) {
    case NUM_DOT: return Fmt("%02d.%02d.%04d", day, month, year);
    case NUM_SLASH_DMY: return Fmt("%02d/%02d/%04d", day, month, year);
    case NUM_SLASH_MDY: return Fmt("%02d/%02d/%04d", month, day, year);
    case ISO: return Fmt("%04d-%02d-%02d", year, month, day);
    // Uses the English month names whatever lang is; GenerateBeleg picks this style for English
    // invoices only.
    case MONTH_FIRST_NAME: return Fmt("%s %d, %04d", kMonthsEn[month - 1], day, year);
    case MONTH_NAME:
        if (lang == DE)
            return Fmt("%d. %s %04d", day, kMonthsDe[month - 1], year);
        if (lang == FR)
            return Fmt("%d %s %04d", day, kMonthsFr[month - 1], year);
        return Fmt("%d %s %04d", day, kMonthsEn[month - 1], year);
    }
    return {};
}

// 1.234,56 (German), 1,234.56 (English) or 1 234,56 (French).
inline std::string FormatAmount(int cents, Lang lang)
{
    const bool negative = cents < 0;
    // Widened before the sign is turned, because the negation of the smallest int does not fit an
    // int.
    long long v = negative ? -(long long)cents : cents;
    std::string whole = std::to_string(v / 100);
    const char group = lang == DE ? '.' : lang == EN ? ',' : ' ';
    // Works from the right so that an inserted separator does not move the places still to come:
    // 1234567 gets one at 4, then at 1, and becomes 1,234,567. The condition at > 0 keeps a
    // separator from leading the number, as with 123.
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(size_t(at), 1, group);
    return std::string(negative ? "-" : "") + whole + (lang == EN ? "." : ",") + Fmt("%02lld", v % 100);
}

// Exactly one side is filled by GenerateBeleg, and the text carries its own space where one is
// wanted, so money() can simply join the three parts.
struct Currency { const char* before; const char* after; };

inline Beleg GenerateBeleg(uint32_t seed)
{
    Rng rng(seed);
    Beleg b;
    // About 55 % of the seeds are German; the second draw splits the rest, giving roughly 25 %
    // English and 20 % French.
    const Lang lang = rng.Below(100) < 55 ? DE : rng.Chance(55) ? EN : FR;
    // A plain function call, so all three arguments are evaluated. A draw inside one of them is
    // used up even when another language is chosen.
    auto L = [lang](const char* de, const char* en, const char* fr) { return lang == DE ? de : lang == EN ? en : fr; };
    std::vector<std::string> traits{L("de", "en", "fr")};

    // Currency and how dates are written.
    Currency cur{"", " EUR"};
    DateStyle style = NUM_DOT;
    if (lang == DE) {
        cur = rng.Chance(50) ? Currency{"", " EUR"} : Currency{"", " \x80"};
        // The second chance is drawn only when the first fails, which makes about 20 % month
        // names, 8 % ISO and 72 % dotted dates.
        style = rng.Chance(20) ? MONTH_NAME : rng.Chance(10) ? ISO : NUM_DOT;
    } else if (lang == FR) {
        cur = {"", " \x80"};
        style = rng.Chance(25) ? MONTH_NAME : NUM_SLASH_DMY;
    } else {
        // Kinds 2 and 3 both end in the euro branch, so half of the English invoices are in euros,
        // where the date order cannot be told from the currency.
        const int kind = rng.Below(4);
        if (kind == 0) {
            cur = {"$", ""};
            style = rng.Chance(60) ? NUM_SLASH_MDY : MONTH_FIRST_NAME;
        } else if (kind == 1) {
            cur = {"\xA3", ""};
            style = rng.Chance(70) ? NUM_SLASH_DMY : MONTH_NAME;
        } else {
            cur = {"\x80 ", ""};
            static const DateStyle kEuro[] = {MONTH_FIRST_NAME, MONTH_NAME, ISO, NUM_DOT, NUM_SLASH_MDY};
            style = rng.Pick(kEuro);
        }
    }
    traits.push_back(Fmt("date style %d", int(style)));
    // The minus sign comes from FormatAmount and therefore stands after a leading currency sign:
    // -500 cents in dollars prints as $-5.00.
    auto money = [&](int cents) { return std::string(cur.before) + FormatAmount(cents, lang) + cur.after; };

    // Days stop at 28 so that each one exists in every month; the years run from 2017 to 2025. The
    // lambda shifted() below starts from this value, so it has to be set first.
    b.datum = CDatum(1 + rng.Below(28), 1 + rng.Below(12), 2017 + rng.Below(9));
    auto date = [&](const CDatum& d) { return FormatDate(d, style, lang); };
    auto shifted = [&](int days) {
        CDatum d = b.datum;
        d.AddDays(days);
        return d;
    };
    CDatum due = shifted(rng.Chance(50) ? 14 : 30);
    const CDatum delivery = shifted(-rng.Below(10));

    const bool credit = rng.Chance(8);
    // The conditions before the draw short-circuit: insurance invoices are German and never credit
    // notes, and in the other cases no number is drawn here.
    const bool insurance = lang == DE && !credit && rng.Chance(6);
    std::vector<Item>& items = b.items;
    int page = 0;
    // page is captured by reference, so setting it to 1 further down sends the items added from
    // then on to the second page without a change to the calls.
    auto add = [&items, &page](int x, int y, std::string text, int size = 10, bool bold = false, bool right = false) {
        items.push_back({x, y, std::move(text), size, bold, right, page});
    };

    // A viewer's header with its own dates.
    if (rng.Chance(25)) {
        traits.push_back("viewer header");
        CDatum stamp = b.datum;
        // Lies 3 to 302 days after the invoice date, so the time stamp in the header never equals
        // the date a reader should find.
        stamp.AddDays(3 + rng.Below(300));
        if (rng.Chance(50)) {
            add(40, 22, L("Visualisierung der XML-Daten", "Visualisation of the XML data", "Visualisation des donn\xE9" "es XML"), 7);
            add(40, 32, Fmt("Stylesheet Version 2.%d (%s)", rng.Below(9), FormatDate(CDatum(15, 6, 2021), NUM_DOT, lang).c_str()), 7);
        } else {
            add(40, 22, Fmt("%s %s %02d:%02d | Updatedatum %s", L("Erstellt am", "Created", "Cr\xE9\xE9 le"),
                            FormatDate(stamp, ISO, lang).c_str(), rng.Below(24), rng.Below(60),
                            FormatDate(CDatum(1, 3, 2023), NUM_DOT, lang).c_str()), 7);
        }
    }

    // Seller, its address line, the recipient.
    static const char* const kSellers[] = {"Muster Software GmbH", "Harbour Supplies Ltd", "Atelier Dubois SARL",
                                           "Elektro Brandt e.K.", "Nordlicht Medien GmbH & Co. KG",
                                           "Greenfield Office Inc.", "Boulangerie Martin", "Lenz Versicherung AG"};
    add(40, 62, insurance ? "Lenz Versicherung AG" : rng.Pick(kSellers), 14, true);
    add(40, 76, L("Hauptstra\xDF" "e 12 \x95 10115 Berlin \x95 USt-IdNr. DE123456789",
                  "12 High Street \x95 Bristol BS1 4DJ \x95 VAT Reg. No. GB123456789",
                  "12 rue de la Paix \x95 75002 Paris \x95 TVA FR12345678901"), 8);
    add(40, 120, L("Firma Beispiel GmbH", "Example Trading Co.", "Soci\xE9t\xE9 Exemple"));
    add(40, 134, L("Am Markt 5", "5 Market Square", "5 place du March\xE9"));
    add(40, 148, L("80331 M\xFCnchen", "London EC1A 1BB", "69001 Lyon"));

    // The head: number, date, customer, delivery and due dates.
    const int number = 1000 + rng.Below(90000);
    const char* title = credit ? L("Gutschrift", "Credit note", "Avoir")
                       : insurance ? "Beitragsrechnung" : L("Rechnung", "Invoice", "Facture");
    static const char* const kDateLabelsDe[] = {"Rechnungsdatum", "Rechnungsdatum:", "Datum:", "Belegdatum", "Datum"};
    static const char* const kDateLabelsEn[] = {"Invoice date", "Invoice Date:", "Date:", "Date of issue", "Date"};
    static const char* const kDateLabelsFr[] = {"Date de facture", "Date de la facture :", "Date :", "Date"};
    const std::string dateLabel = lang == DE ? rng.Pick(kDateLabelsDe) : lang == EN ? rng.Pick(kDateLabelsEn)
                                                                                    : rng.Pick(kDateLabelsFr);
    static const char* const kDeliveryDe[] = {"Lieferdatum", "Leistungsdatum:", "Datum der Lieferung:"};
    static const char* const kDeliveryEn[] = {"Delivery date", "Date of delivery", "Date of supply:"};
    static const char* const kDeliveryFr[] = {"Date de livraison", "Date de livraison :"};
    const std::string deliveryLabel = lang == DE ? rng.Pick(kDeliveryDe) : lang == EN ? rng.Pick(kDeliveryEn)
                                                                                      : rng.Pick(kDeliveryFr);
    const std::string dueLabel = L(rng.Chance(50) ? "F\xE4llig am" : "Zahlungsziel", rng.Chance(50) ? "Due date" : "Payment due",
                                   "Date d'\xE9" "ch\xE9" "ance");
    const std::string numberLabel = L("Rechnungsnummer", "Invoice number", "Num\xE9ro de facture");
    const std::string customerLabel = L("Kundennummer", "Customer no.", "N\xB0 client");

    // Selects the layout of the head: 0 and 3 labels beside values, 1 column heads above them, 2
    // everything in the title line, 4 place and date without a label, 5 label and value in one
    // text.
    const int head = rng.Below(6);
    if (head == 4) {
        // No date label: the place and the date at the top right.
        traits.push_back("place and date");
        add(40, 215, Fmt("%s %s %d", title, L("Nr.", "No.", "n\xB0"), number), 16, true);
        add(540, 110, Fmt("%s, %s%s", L("Berlin", "Bristol", "Paris"), L("den ", "", "le "), date(b.datum).c_str()),
            10, false, true);
        // The delivery date is the one with a label here, while the invoice date has none; a
        // reader that trusts labels alone would pick the wrong one.
        if (rng.Chance(50))
            add(40, 240, Fmt("%s%s %s", deliveryLabel.c_str(), deliveryLabel.back() == ':' ? "" : ":",
                             date(delivery).c_str()));
    } else if (head == 5) {
        // Label and value in one run, the labels in capitals or not.
        traits.push_back("head in runs");
        const bool caps = rng.Chance(40);
        // Changes the labels byte by byte. The cast is needed because toupper is undefined for
        // negative values, which accented bytes are where char is signed.
        auto up = [caps](std::string t) {
            if (caps)
                for (char& c : t)
                    c = char(toupper(static_cast<unsigned char>(c)));
            return t;
        };
        add(40, 215, up(title), 16, true);
        std::string label = dateLabel;
        if (label.back() != ':')
            label += ":";
        add(330, 110, up(numberLabel + ": ") + Fmt("%d", number));
        if (rng.Chance(50))
            add(330, 124, up(deliveryLabel + (deliveryLabel.back() == ':' ? " " : ": ")) + date(delivery));
        add(330, 138, up(label) + " " + date(b.datum));
    }
    // Heads 4 and 5 are already placed. The empty branch keeps them out of the final else, which
    // would print the title line of head 2 on top.
    if (head >= 4) {
    } else if (head == 0 || head == 3) {
        // Labels beside their values in a block on the right; the values of
        // some programs sit a few points lower in a larger font.
        const int drop = head == 3 ? 3 + rng.Below(3) : 0;
        traits.push_back(drop ? "head beside, values lower" : "head beside");
        add(40, 215, title, 16, true);
        std::vector<std::pair<std::string, std::string>> rows{{numberLabel, Fmt("%d", number)},
                                                              {dateLabel, date(b.datum)}};
        if (rng.Chance(60))
            rows.push_back({customerLabel, Fmt("K-%d", 100 + rng.Below(900))});
        // Index 1 puts the delivery date before the invoice date, index 2 right after it, so the
        // first date in the block is not always the invoice's own.
        if (rng.Chance(60))
            rows.insert(rows.begin() + 1 + rng.Below(2), {deliveryLabel, date(delivery)});
        if (rng.Chance(40))
            rows.push_back({dueLabel, date(due)});
        int y = 110;
        for (const auto& [label, value] : rows) {
            add(330, y, label, 9);
            // With a drop of 3 to 5 points the value no longer shares its label's base line, yet
            // it stays well above the next row, 16 points down.
            add(440, y + drop, value, drop ? 11 : 10, drop != 0);
            y += 16;
        }
    } else if (head == 1) {
        // Column heads over their values.
        traits.push_back("head above");
        add(40, 215, title, 16, true);
        std::vector<std::pair<std::string, std::string>> cols{{numberLabel, Fmt("%d", number)},
                                                              {dateLabel, date(b.datum)},
                                                              {customerLabel, Fmt("%d", 10000 + rng.Below(90000))}};
        if (rng.Chance(50))
            cols.push_back({deliveryLabel, date(delivery)});
        // Columns are 130 points apart, so the four possible ones start at 40, 170, 300 and 430.
        int x = 40;
        for (const auto& [label, value] : cols) {
            std::string l = label;
            if (!l.empty() && l.back() == ':')
                l.pop_back();
            add(x, 240, l, 8, true);
            add(x, 252, value);
            x += 130;
        }
    } else {
        // "Rechnung Nr. 4711 vom 12.03.2024" in one line.
        traits.push_back("head in line");
        add(40, 215, Fmt("%s %s %d %s %s", title, L("Nr.", "No.", "n\xB0"), number, L("vom", "dated", "du"),
                         date(b.datum).c_str()), 14, true);
        if (rng.Chance(50))
            add(40, 240, Fmt("%s %s", deliveryLabel.c_str(), date(delivery).c_str()));
    }

    // A line that names another receipt's date.
    int y = 275;
    if (rng.Chance(30)) {
        // 20 to 79 days before the invoice date, so it never coincides with it, nor with the
        // delivery date, which goes back at most 9 days.
        CDatum earlier = shifted(-20 - rng.Below(60));
        traits.push_back("reference");
        if (lang == DE) {
            static const char* const kRefs[] = {"Wir berechnen Ihnen gem\xE4\xDF unserer Abschlagsrechnung vom %s:",
                                                "Bezug: Ihre Bestellung vom %s", "Teilrechnung vom %s wurde ber\xFC" "cksichtigt."};
            add(40, y, Fmt(rng.Pick(kRefs), date(earlier).c_str()));
        } else if (lang == EN) {
            add(40, y, Fmt("Your order of %s, ref. PO-%d", date(earlier).c_str(), rng.Below(9000)));
        } else {
            add(40, y, Fmt("Votre commande du %s", date(earlier).c_str()));
        }
        y += 20;
    }

    // The item table.
    const bool unitGross = lang == DE && rng.Chance(25);
    add(40, y, L("Pos.", "No.", "N\xB0"), 8, true);
    add(70, y, L("Beschreibung", "Description", "D\xE9signation"), 8, true);
    add(300, y, L("Menge", "Qty", "Qt\xE9"), 8, true);
    // With unitGross the unit prices include VAT at rateA, but the last column stays net: 100,00
    // at 19 % prints 119,00 per unit, and two of them give 200,00.
    add(400, y, unitGross ? "Bruttopreis" : L("Einzelpreis", "Unit price", "Prix unitaire"), 8, true, true);
    add(540, y, L("Gesamt", "Amount", "Montant"), 8, true, true);
    y += 16;

    // Rates: one, two, or 0 %.
    static const int kRatesDe[] = {1900, 1900, 1900, 700};
    static const int kRatesFr[] = {2000, 2000, 1000, 550};
    // Repeated entries weight the choice: three of four German draws give 19 %. Dollar invoices
    // get 0 here because their sales tax is added later as a row of its own.
    int rateA = lang == DE ? rng.Pick(kRatesDe) : lang == FR ? rng.Pick(kRatesFr) : cur.before[0] == '$' ? 0 : 2000;
    const bool usSalesTax = cur.before[0] == '$';
    const bool zero = !insurance && !usSalesTax && rng.Chance(10);
    const bool twoRates = !insurance && !zero && !usSalesTax && lang != EN && rng.Chance(20);
    if (zero)
        rateA = 0;
    // For German invoices this is the other one of 19 % and 7 %.
    const int rateB = lang == DE ? (rateA == 700 ? 1900 : 700) : 550;
    long long netA = 0, netB = 0;
    const int lines = 1 + rng.Below(5);
    for (int i = 0; i < lines; ++i) {
        const int qty = 1 + rng.Below(rng.Chance(30) ? 40 : 4);
        const int price = 150 + rng.Below(rng.Chance(30) ? 250000 : 20000);
        const long long total = (long long)qty * price;
        // Every second line goes to the second rate and is marked with a star. With a single line
        // netB stays 0.
        const bool second = twoRates && i % 2 == 1;
        (second ? netB : netA) += total;
        static const char* const kWhat[] = {"Beratung", "Consulting", "Conseil", "Kabel 3x1,5 mm\xB2", "Toner",
                                            "Support 2 % SLA", "Lizenz", "Licence", "Wartung", "Service"};
        add(40, y, Fmt("%d", i + 1));
        add(70, y, Fmt("%s%s", rng.Pick(kWhat), second ? " *" : ""));
        add(300, y, Fmt("%d", qty));
        // In 64 bits: a price above 1.800,00 (in cents) times 11900 passes 32 bits.
        const int unit = unitGross ? int(int64_t(price) * (10000 + rateA) / 10000) : price;
        add(400, y, FormatAmount(unit, lang), 10, false, true);
        add(540, y, FormatAmount(int(total), lang), 10, false, true);
        y += 14;
    }
    // Item sums above 400.000,00 are replaced by fixed nets. From here on the carried sum, the
    // totals and b.brutto follow these values and not the printed lines.
    if (netA + netB > 40000000) {
        netA = 1234567;
        netB = twoRates ? 45678 : 0;
    }
    if (rng.Chance(15)) {
        // The totals on a second page, the item sum carried over.
        traits.push_back("two pages");
        const std::string carried = FormatAmount(int(netA + netB), lang);
        add(300, 760, L("\xDC" "bertrag", "Carried forward", "Report"));
        add(540, 760, carried, 10, false, true);
        // Must come after the carried sum at the foot of page 1 and before its repetition at the
        // top of page 2; y restarts under that repetition.
        page = 1;
        add(40, 60, Fmt("%s %d, %s 2", title, number, L("Seite", "page", "page")), 8);
        add(300, 100, L("\xDC" "bertrag", "Brought forward", "Report"));
        add(540, 100, carried, 10, false, true);
        y = 120;
    }
    y += 10;

    // Discount.
    long long discount = 0;
    std::vector<std::pair<std::string, long long>> rows;  // label, amount (cents)
    const long long itemsNet = netA + netB;
    if (rng.Chance(20)) {
        discount = itemsNet * 3 / 100;
        // One of the labels begins like a label of the grand total, and the others carry a
        // percentage that is no VAT rate.
        rows.push_back({lang == DE && rng.Chance(50) ? "Gesamtbetrag der Zu-/Abschl\xE4ge"
                                                     : L("Rabatt 3 %", "Discount 3 %", "Remise 3 %"), -discount});
        traits.push_back("discount");
        // Spreads the discount over both rates by their share, and netB takes the remainder so
        // that no cent is lost: 100,00 and 50,00 less 4,50 become 97,00 and 48,50. Without a
        // second rate netB comes out as 0.
        netA -= discount * netA / std::max(1LL, itemsNet);
        netB = itemsNet - discount - netA;
    }
    const long long net = netA + netB;
    // Rates are hundredths of a percent, and adding 5000 before the division rounds half up:
    // 123,45 at 19 % is 23,4555 and becomes 23,46. This works because the nets are not negative; a
    // credit note's sign is applied later.
    const long long vatA = zero ? 0 : (netA * rateA + 5000) / 10000;
    const long long vatB = twoRates ? (netB * rateB + 5000) / 10000 : 0;
    struct TaxRow { std::string rate; long long net, vat; };
    std::vector<TaxRow> taxTable;
    long long insTax = insurance ? (net * 1900 + 5000) / 10000 : 0;
    const long long gross = net + vatA + vatB + insTax;
    rows.push_back({insurance ? "Nettobeitrag" : L(rng.Chance(50) ? "Nettobetrag" : "Summe netto",
                                                  rng.Chance(50) ? "Subtotal" : "Net amount", "Total HT"), net});
    if (insurance) {
        rows.push_back({"Versicherungsteuer 19 %", insTax});
        // The row shows 19 %, but insurance tax is not VAT, so the expected rate is none.
        b.satz = -1;
    } else if (usSalesTax) {
        const long long tax = (net * 825 + 5000) / 10000;
        (void)tax;
        b.satz = -1;
    } else if (!zero && rng.Chance(25)) {
        // A tax breakdown under the totals, as e-invoice viewers print it.
        traits.push_back("tax table");
        // This row names no percentage; the rates stand only in the table printed below the
        // totals.
        rows.push_back({L("Summe USt", "Total VAT", "Total TVA"), vatA + vatB});
        // With two rates the one that yields more tax is expected, not the one with the larger
        // net: 7,00 at 7 % against 9,50 at 19 % gives 1900. A tie goes to rateA.
        b.satz = twoRates && vatB > vatA ? rateB : rateA;
        auto pct = [](int rate) { return Fmt("%d,%02d %%", rate / 100, rate % 100); };
        taxTable.push_back({pct(rateA), netA, vatA});
        if (twoRates)
            taxTable.push_back({pct(rateB), netB, vatB});
    } else {
        auto vatLine = [&](int rate) {
            // Prints a decimal only where the rate has one: 1900 becomes 19 and 550 becomes 5,5.
            const std::string r = rate % 100 ? Fmt("%d,%d", rate / 100, rate % 100 / 10) : Fmt("%d", rate / 100);
            if (lang == DE)
                return Fmt(rng.Chance(50) ? "zzgl. %s %% MwSt." : "USt %s %%", r.c_str());
            if (lang == EN)
                return Fmt("VAT %s%%", r.c_str());
            return Fmt("TVA %s %%", r.c_str());
        };
        rows.push_back({vatLine(rateA), vatA});
        if (twoRates)
            rows.push_back({vatLine(rateB), vatB});
        // A zero-rated invoice arrives here with rateA = 0 and prints 0 %, so 0 is expected, which
        // differs from the -1 for no rate at all.
        b.satz = twoRates && vatB > vatA ? rateB : rateA;
        if (twoRates)
            traits.push_back("two rates");
        if (zero)
            traits.push_back("0 %");
    }
    static const char* const kGrossDe[] = {"Gesamtbetrag", "Rechnungsbetrag", "Br|uttosumme", "Endbetrag", "Summe",
                                           "Gesamtsumme brutto", "Bruttobetrag", "Rechnungsbetrag (brutto)",
                                           "Gesamt EUR", "Summe brutto", "Endbetrag inkl. MwSt."};
    static const char* const kGrossEn[] = {"Total", "Grand total", "Total amount", "Invoice total", "Total (incl. VAT)",
                                           "Total incl. VAT", "TOTAL"};
    static const char* const kGrossFr[] = {"Total TTC", "Montant TTC", "Total", "Montant total TTC"};
    const std::string grossLabel = insurance ? "Gesamtbeitrag"
                                   : lang == DE ? rng.Pick(kGrossDe) : lang == EN ? rng.Pick(kGrossEn) : rng.Pick(kGrossFr);
    long long toPay = gross;
    const bool usTax = usSalesTax;
    if (usTax) {
        const long long tax = (net * 825 + 5000) / 10000;
        // 8.25 % on top of the net, rounded as the VAT is: 100.00 gives 8.25. b.satz stays -1,
        // because sales tax is not VAT.
        rows.push_back({"Sales tax 8.25%", tax});
        toPay = net + tax;
    }
    rows.push_back({grossLabel, toPay});
    if (!credit && rng.Chance(20)) {
        // Integer division leaves the odd cent in the rest: of 100,01 the prepayment is 50,00 and
        // 50,01 remain. The full total stays in rows above, so a reader has to prefer the rest to
        // the larger sum.
        const long long prepaid = toPay / 2;
        traits.push_back("prepayment");
        rows.push_back({Fmt("%s %s", L("abzgl. Anzahlung vom", "Less payment received", "Acompte vers\xE9 le"),
                            lang == EN ? "" : date(shifted(-15)).c_str()), -prepaid});
        toPay -= prepaid;
        static const char* const kPayDe[] = {"Zu zahlen", "Zahlbetr|ag", "Noch zu zahlen", "Restbetrag zu zahlen"};
        static const char* const kPayEn[] = {"Amount due", "Balance due", "Due payable:", "Total to pay"};
        static const char* const kPayFr[] = {"Net \xE0 payer", "Reste \xE0 payer", "Montant \xE0 payer"};
        rows.push_back({lang == DE ? rng.Pick(kPayDe) : lang == EN ? rng.Pick(kPayEn) : rng.Pick(kPayFr), toPay});
    } else if (!credit && lang != DE && rng.Chance(30)) {
        static const char* const kPayEn[] = {"Amount due", "Due payable:", "Total to pay", "Balance due"};
        static const char* const kPayFr[] = {"Net \xE0 payer", "Montant \xE0 payer", "Total \xE0 payer"};
        // Repeats the total unchanged under a second label, so either row gives the right amount.
        rows.push_back({lang == EN ? rng.Pick(kPayEn) : rng.Pick(kPayFr), toPay});
    }
    const bool printNegative = credit && rng.Chance(50);
    // The expected amount is negative for each credit note, even when the page prints no minus
    // sign; then only the title tells the sign.
    b.brutto = int(credit ? -toPay : toPay);
    if (credit)
        traits.push_back(printNegative ? "credit note, minus signs" : "credit note");

    // The totals: beside, in one run, or as column heads over their values.
    const int foot = rng.Below(4);
    // Turns the sign of the totals rows only; the item table and the tax table keep unsigned
    // amounts.
    auto shown = [&](long long v) { return money(int(printNegative ? -v : v)); };
    // The columns are 100 points apart, so longer labels would run into each other. When this or
    // the limit of five rows fails, foot 3 falls back to totals beside their labels.
    const bool shortLabels = std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.first.size() <= 20; });
    if (foot == 3 && rows.size() <= 5 && shortLabels) {
        traits.push_back("totals as column heads");
        // Aligns the block to the right: the last column starts at 440 however many there are, so
        // three rows start at 240, 340 and 440.
        int x = 40 + (5 - int(rows.size())) * 100;
        for (const auto& [label, value] : rows) {
            add(x, y, label, 8, true);
            add(x + 95, y + 14, shown(value), 10, false, true);
            x += 100;
        }
        y += 40;
    } else {
        const bool inRun = foot == 2;
        traits.push_back(inRun ? "totals in one run" : "totals beside");
        for (const auto& [label, value] : rows) {
            // Compares addresses, which works only because the loop binds by reference; with a
            // copy no row would count as the last. That row holds the amount to be paid and is set
            // bold.
            const bool last = &label == &rows.back().first;
            if (inRun) {
                std::string l = label;
                // In one run the mark would make WriteBelegPdf split label and amount at that
                // place, so it is taken out here.
                if (l.find('|') != std::string::npos)
                    l.erase(l.find('|'), 1);
                add(300, y, Fmt("%s%s %s", l.c_str(), l.back() == ':' ? "" : ":", shown(value).c_str()), 10, last);
            } else {
                add(300, y, label, 10, last);
                add(540, y, shown(value), 10, last, true);
            }
            y += 15;
        }
    }
    if (!taxTable.empty()) {
        y += 10;
        add(300, y, L("USt-Satz", "VAT rate", "Taux TVA"), 8, true);
        add(380, y, L("Nettobetrag", "Net amount", "Base HT"), 8, true);
        add(460, y, L("Steuerbetrag", "VAT amount", "Montant TVA"), 8, true);
        for (const TaxRow& r : taxTable) {
            // These nets and taxes stand below the amount to be paid, so the last amount on the
            // page is not the answer.
            y += 14;
            add(300, y, r.rate);
            add(450, y, FormatAmount(int(r.net), lang), 10, false, true);
            add(540, y, FormatAmount(int(r.vat), lang), 10, false, true);
        }
        y += 10;
    }
    if (zero) {
        add(40, y + 5, L("Steuerfreie innergemeinschaftliche Lieferung gem\xE4\xDF \xA7 4 Nr. 1b UStG",
                         "VAT exempt intra-community supply, reverse charge",
                         "Exon\xE9ration de TVA, article 262 ter I du CGI"), 8);
        y += 15;
    }

    // Payment terms with their own dates, percentages and amounts.
    y += 15;
    if (!credit) {
        const CDatum skontoBis = shifted(10);
        // Both amounts in the sentence are decoys: for 119,00 it names 2,38 and 116,62, the latter
        // even after a word for the amount to pay, while b.brutto stays at 119,00.
        const long long skonto = toPay * 2 / 100;
        if (rng.Chance(40)) {
            traits.push_back("cash discount");
            add(40, y, Fmt(L("Bei Zahlung bis %s gew\xE4hren wir 2 %% Skonto (%s), Zahlbetrag dann %s.",
                             "2%% discount if paid by %s (%s), then %s to pay.",
                             "Escompte de 2 %% pour paiement avant le %s (%s), soit %s."),
                           date(skontoBis).c_str(), money(int(skonto)).c_str(), money(int(toPay - skonto)).c_str()),
                8);
            y += 12;
        }
        add(40, y, Fmt(L("Zahlbar bis %s ohne Abzug.", "Payment due by %s.", "\xC0 r\xE9gler avant le %s."),
                       date(due).c_str()), 8);
        y += 12;
    }
    // Half of the month-first invoices go without this line, and then a date such as 03/04/2024
    // does not show by itself which number is the month.
    if (style == NUM_SLASH_MDY && rng.Chance(50)) {
        // A date whose day is above 12 shows the order.
        CDatum late(13 + rng.Below(15), b.datum.GetMonth(), b.datum.GetYear());
        add(40, y, Fmt("Shipped %s via UPS Ground", date(late).c_str()), 8);
    }
    // The footer is added last and so stands on the last page only, as does the page number below;
    // on two pages it reads 2 of 2.
    add(40, 780, L("Sparkasse Berlin \x95 IBAN DE12 1005 0000 0123 4567 89 \x95 BIC BELADEBEXXX",
                   "Barclays \x95 Sort code 20-00-00 \x95 Account 12345678",
                   "BNP Paribas \x95 IBAN FR76 3000 4000 0312 3456 7890 143"), 7);
    add(40, 790, L("Amtsgericht Berlin HRB 12345 \x95 Gesch\xE4" "ftsf\xFChrer: Max Muster", "Registered in England No. 1234567",
                   "SARL au capital de 10 000 \x80 \x95 RCS Paris 123 456 789"), 7);
    add(500, 800, Fmt(L("Seite %d von %d", "Page %d of %d", "Page %d/%d"), page + 1, page + 1), 7);

    // Starts with the seed, so a failing invoice can be generated again from its message alone.
    std::string what = Fmt("#%u", seed);
    for (const std::string& t : traits)
        what += ", " + t;
    b.what = what;
    return b;
}

}  // namespace beleg_gen
