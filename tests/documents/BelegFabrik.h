/*
 * Make sends a kind and a seed to one family function, which draws the producer, date, layout and
 * amounts from a Zufall and sets its texts through a Bogen. The Bogen only appends to
 * Beleg::texts; WriteBeleg later turns that list into a PDF. Within one build the same seed gives
 * the same receipt, so adding, removing or moving a draw changes the picks after it. Amounts are
 * whole cents and rates are hundredths of a percent. The expected date, amount and rate come from
 * the same variables as the printed ones, and the two must be changed together.
 */
#pragma once
// A second maker of receipts, apart from BelegGenerator.h and sharing none
// of its layouts: invoices as other producers set them. Each producer has
// its habits - a standard face or one of the system's TrueType faces, words
// cut into two text objects, every glyph placed on its own - and each
// family of receipts sets one trap for the reading, in layouts, words and
// amounts the seed picks: a weak "vom" far from the invoice's own date,
// labels cut inside a word, a total's label as the head of an item column,
// a sum followed by its tax, invoice corrections, a discount column under
// a far VAT id, a credit note's long title line; besides them the pages
// e-invoice viewers print. Every receipt knows the date, the amount to be
// paid and the VAT rate it truly has.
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

namespace beleg_fab {

// The first three are chosen by number in SelectFace, the others by name. kFaceCount must stay
// last: it sizes kFaceNames and bounds the draw in PickProducer.
enum Face { kHelvetica, kTimes, kCourier, kDejaVuSans, kLiberationSerif, kLiberationNarrow, kFaceCount };
// Indexed by Face, so the order must match the enum. The names serve both to select a font and to
// describe a failing receipt.
inline const char* const kFaceNames[kFaceCount] = {"Helvetica", "Times", "Courier", "DejaVu Sans",
                                                   "Liberation Serif", "Liberation Sans Narrow"};

/// How a producer sets its text.
struct Producer {
    Face face = kHelvetica;
    bool cuts = false;     ///< a '^' in a text cuts the word there into two text objects
    bool glyphs = false;   ///< every glyph of a text of 10 points or more is a text object of its own
};

/// One text: left edge, or right edge when \p right; base line from the
/// page's top. A '^' marks where the producer may cut a word.
struct Text {
    // In points on a page of 595 by 842, with y growing downwards; Put turns it round for the PDF.
    int x = 0, y = 0;
    // Umlauts are single bytes, such as \xE4, not UTF-8.
    std::string text;
    int size = 10;
    bool bold = false;
    bool right = false;
    // Counted from 0. Texts must be listed with rising page numbers, because WriteBeleg only moves
    // forward.
    int page = 0;
};

/// The traps, one family each.
enum Kind { kPlain, kWeakDate, kCutLabel, kColumnHead, kTaxAfterSum, kCorrection, kDiscountColumn, kCreditTitle,
            // The viewer pages are no trap of their own. Make reaches them through its default
            // branch, which also serves kPlain.
            kViewer };

// A receipt before it is written: the texts to set, and beside them the answers a reader should
// find. Nothing derives one from the other later, so a family function must fill in both.
struct Beleg {
    Kind kind = kPlain;
    std::string what;       ///< family, layout and producer, for failure messages
    Producer producer;
    // Written to the PDF in this order, so the order of the calls on Bogen is also the order of
    // the text objects.
    std::vector<Text> texts;
    CDatum datum;           ///< the invoice's own date
    // In cents. The families reckon in long long and narrow the result when they store it here.
    int brutto = 0;         ///< the amount to be paid; negative when money flows back
    // 1900 stands for 19 %. Where a receipt shows two rates, one is picked: 1900 in TaxAfterSum,
    // the rate with the larger tax in Viewer.
    int satz = -1;          ///< VAT rate in hundredths, -1 = the receipt names none
};

// ---- Writing ------------------------------------------------------------------

inline void SelectFace(CPdfWriter& w, Face face, bool bold, int size)
{
    // The writer's built-in fonts come in pairs, the plain face on the even number and the bold
    // one on the odd. This must run before TextWidth, which measures in the selected font.
    switch (face) {
    case kHelvetica: w.SetFont(bold ? 1 : 0, size); return;
    case kTimes: w.SetFont(bold ? 3 : 2, size); return;
    case kCourier: w.SetFont(bold ? 5 : 4, size); return;
    default: w.SelectFontByName(kFaceNames[face], bold, size); return;
    }
}

inline void Put(CPdfWriter& w, const std::string& text, int x, int y, int size)
{
    // PDF counts from the bottom, the receipts from the top. A text of size 14 at y 220 gets a box
    // from 622 to 638. The box always reaches to 590 on the right, so the text's own width plays
    // no part here.
    RECT r{x, 842 - y, 590, 842 - y + size + 2};
    w.WriteText(text.c_str(), r, 0);
}

/// Writes the receipt as an A4 PDF with the program's PDF writer, in the
/// producer's habits.
inline bool WriteBeleg(const std::string& path, const Beleg& b)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    int page = 0;
    for (const Text& t : b.texts) {
        // Adds as many pages as needed to reach the text's page, so a skipped page number leaves
        // an empty page.
        for (; page < t.page; ++page)
            w.NewPage();
        SelectFace(w, b.producer.face, t.bold, t.size);
        // Starts with one empty piece so that back() is valid from the first character.
        // "Liefer^datum" becomes "Liefer" and "datum" for a producer that cuts, and "Lieferdatum"
        // otherwise; the '^' itself is not printed.
        std::vector<std::string> pieces(1);
        for (char c : t.text) {
            if (c != '^')
                pieces.back() += c;
            else if (b.producer.cuts)
                pieces.emplace_back();
        }
        // The space between two pieces grows with the type: 3 points at size 10, 5 at size 16, and
        // never less than 3. It has to be visible to a text reader while the label still looks
        // like one word.
        const int gap = std::max(3, t.size * 35 / 100);
        int width = 0;
        // The width of the pieces is summed with the gaps between them, so a right-aligned text
        // that was cut still ends at its x.
        for (const std::string& p : pieces)
            width += w.TextWidth(p.c_str());
        width += gap * (int(pieces.size()) - 1);
        // A producer keeps its text on the page.
        int x = t.right ? t.x - width : std::min(t.x, 585 - width);
        // The left margin has the last word. A left-aligned text 300 points wide at x 360 was
        // moved to 285 to end at 585; one wider than the page starts at 10 and runs out on the
        // right.
        x = std::max(x, 10);
        for (const std::string& p : pieces) {
            // Small print below 10 points stays in whole pieces even for a producer that places
            // single glyphs.
            if (b.producer.glyphs && t.size >= 10) {
                // Each glyph goes where the width of the characters before it ends, so the line
                // looks like a whole run. Spaces are not written: they remain as gaps, and a
                // reader has to find the words from the distances.
                for (size_t i = 0; i < p.size(); ++i)
                    if (p[i] != ' ')
                        Put(w, p.substr(i, 1), x + w.TextWidth(p.substr(0, i).c_str()), t.y, t.size);
            } else {
                Put(w, p, x, t.y, t.size);
            }
            x += w.TextWidth(p.c_str()) + gap;
        }
    }
    w.ClosePage();
    // The file is saved only when the PDF could be built; false means that one of the two steps
    // failed.
    return w.WritePdf14() && w.SaveToFile(path.c_str());
}

// ---- Values -------------------------------------------------------------------

/// splitmix64: another source of numbers than the first generator's.
class Zufall {
public:
    // The factor is odd, so different seeds give different states, and the added 77 keeps seed 0
    // from starting at 0.
    explicit Zufall(uint64_t seed) : m_state(seed * 0x2545F4914F6CDD1DULL + 77) {}
    uint64_t Next()
    {
        // The state is a plain counter with an odd step, so it takes on every 64-bit value before
        // it repeats. The lines below mix only the copy z.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Both ends are included: Range(1, 6) takes a remainder from 0 to 5 and adds 1. lo must not be
    // greater than hi, or the divisor could become 0.
    int Range(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }
    // True for one value in n, so OneIn(3) holds in about a third of the cases. It uses up one
    // number whatever the outcome.
    bool OneIn(int n) { return Range(1, n) == 1; }
    // The length comes from the array's type, so an entry can be added to a table without touching
    // the calls. It does shift what existing seeds pick.
    template <typename T, size_t N> const T& Of(const T (&a)[N]) { return a[Range(0, int(N) - 1)]; }

private:
    uint64_t m_state;
};

// Declared apart from its definition because GCC does not take the attribute on a definition. It
// lets the compiler check literal formats against their arguments, from the second parameter on.
inline std::string F(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string F(const char* format, ...)
{
    // Longer results are cut off at 599 characters by vsnprintf. Strings must be passed with
    // c_str(), since a std::string cannot go through the variable arguments as %s.
    char buf[600];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

/// 1.234,56 or, \p english, 1,234.56; a minus in front when negative.
inline std::string Geld(long long cents, bool english = false)
{
    const bool minus = cents < 0;
    // Works on the amount without its sign, so that neither the division nor the remainder is
    // negative and the minus is written just once.
    const long long v = minus ? -cents : cents;
    std::string whole = std::to_string(v / 100);
    // Goes from the right in steps of three, so separators already set do not disturb the next
    // position: 1234567 cents give "12345", then "12.345", then "12.345,67".
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(size_t(at), 1, english ? ',' : '.');
    return (minus ? "-" : "") + whole + (english ? "." : ",") + F("%02lld", v % 100);
}

// Indexed by month minus 1.
inline const char* const kMonate[] = {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli",
                                      "August", "September", "Oktober", "November", "Dezember"};

/// The date as the receipt writes it: 0 dotted, 1 day and month name,
/// 2 ISO, 3 dotted without leading zeros.
inline std::string Tag(const CDatum& d, int style)
{
    // 5 March 2024 becomes "5. M\xE4rz 2024" in style 1, "2024-03-05" in style 2, "5.3.2024" in
    // style 3 and "05.03.2024" in style 0 or any other number.
    switch (style) {
    case 1: return F("%d. %s %d", d.GetDay(), kMonate[d.GetMonth() - 1], d.GetYear());
    case 2: return F("%04d-%02d-%02d", d.GetYear(), d.GetMonth(), d.GetDay());
    case 3: return F("%d.%d.%d", d.GetDay(), d.GetMonth(), d.GetYear());
    default: return F("%02d.%02d.%04d", d.GetDay(), d.GetMonth(), d.GetYear());
    }
}

// Takes the date by value, so the caller's own stays as it is; negative days go back.
inline CDatum Plus(CDatum d, int days)
{
    d.AddDays(days);
    return d;
}

// The share in cents, with a half rounded up for a net of zero or more: 1005 cents at 1900 are
// 190.95 and give 191.
inline long long Anteil(long long net, int rate) { return (net * rate + 5000) / 10000; }

// ---- Laying out ---------------------------------------------------------------

/// The page being laid out, with the blocks most receipts have.
class Bogen {
public:
    // Keeps references only, so the receipt and the generator must outlive it. The generator is
    // the family's own: draws made in the blocks below shift the family's later picks.
    Bogen(Beleg& b, Zufall& z) : m_b(b), m_z(z) {}

    void Text(int x, int y, std::string t, int size = 10, bool bold = false)
    {
        // The values follow the order of the fields in the struct Text; the false is its right
        // flag.
        m_b.texts.push_back({x, y, std::move(t), size, bold, false, m_page});
    }
    void Right(int x, int y, std::string t, int size = 10, bool bold = false)
    {
        // Here x is the right edge. The left one is worked out in WriteBeleg, once the font and
        // its widths are known.
        m_b.texts.push_back({x, y, std::move(t), size, bold, true, m_page});
    }
    // Counts for the texts added afterwards, which keeps the page numbers rising as WriteBeleg
    // needs them.
    void NewPage() { ++m_page; }
    int Page() const { return m_page; }

    /// Seller, its address with the VAT id at \p idX, and the buyer.
    void Briefkopf(int idX = 40, int idY = 74)
    {
        // "Caf\xE9" "bar" is split in two literals because a hex escape swallows every hex digit
        // after it, and the b would count as one. The same goes for the street name below.
        static const char* const kFirmen[] = {"Schreinerei Holzmann GmbH", "K\xFChltechnik Ostsee KG",
                                              "Druckhaus Weber & S\xF6hne", "IT-Service Lindner",
                                              "Bergmann Versicherungsmakler GmbH", "Caf\xE9" "bar Zentral",
                                              "Praxis f\xFCr Physiotherapie Roth"};
        Text(40, 50, m_z.Of(kFirmen), 15, true);
        Text(40, 62, "Industriestra\xDF" "e 7 - 04109 Leipzig - Tel. 0341 998877", 8);
        // One VAT id in four spellings: with and without spaces, under different labels, and once
        // behind a tax number on the same line.
        static const char* const kIds[] = {"USt-IdNr.: DE 287 654 321", "USt-ID: DE287654321",
                                           "Umsatzsteuer-ID DE 287654321", "St.-Nr. 231/456/78901, USt-IdNr. DE287654321"};
        // The place is left to the caller: DiscountColumn puts the id above its discount column,
        // the others keep it under the address.
        Text(idX, idY, m_z.Of(kIds), 8);
        Text(40, 130, "Kanzlei Albers & Partner");
        Text(40, 143, "Frau Dr. Albers");
        Text(40, 156, "Lindenallee 14");
        Text(40, 169, "50667 K\xF6ln");
    }

    /// Rows of label and value in the head block: beside, in one run, or
    /// values a few points lower in a larger face.
    void Kopf(const std::vector<std::pair<std::string, std::string>>& rows, int y = 110)
    {
        // Room for the widest face: 6 points a character.
        int labels = 0, values = 0;
        for (const auto& [label, value] : rows) {
            // An estimate from the number of characters, since no font is selected yet. A '^'
            // counts too, which only adds a little room.
            labels = std::max(labels, 6 * int(label.size()));
            values = std::max(values, 6 * int(value.size()));
        }
        const int style = m_z.Range(0, 2);
        // Starts at 340 or 360 and moves left when the widest label and value need it: 200 and 200
        // points give 545 - 400 = 145. It does not go left of 40.
        const int labelX = std::max(40, std::min(m_z.OneIn(2) ? 340 : 360, 545 - labels - values));
        for (const auto& [label, value] : rows) {
            if (style == 0) {
                Text(labelX, y, label, 9);
                Right(555, y, value, 9);
            } else if (style == 1) {
                // Adds the colon only when the label has none. back() needs a label that is not
                // empty.
                Text(labelX, y, label + (label.back() == ':' ? " " : ": ") + value, 9);
            } else {
                Text(labelX, y, label, 8);
                // The value sits 4 points below its label and in larger type, so the two do not
                // share a base line and a reader must still pair them.
                Text(labelX + labels + 6, y + 4, value, 11, true);
            }
            y += style == 2 ? 18 : 14;
        }
    }

    /// Item rows under column heads; every row is {cells}, the heads and
    /// cells placed at \p xs (right-aligned where \p right). Returns the y
    /// after the table.
    int Tabelle(int y, const std::vector<std::string>& heads, const std::vector<int>& xs,
                const std::vector<bool>& right, const std::vector<std::vector<std::string>>& rows, int rowStep = 14)
    {
        // xs and right need an entry for every head. Unlike cells, empty heads are written too, as
        // empty texts.
        for (size_t c = 0; c < heads.size(); ++c)
            right[c] ? Right(xs[c], y, heads[c], 8, true) : Text(xs[c], y, heads[c], 8, true);
        y += rowStep + 2;
        for (const auto& row : rows) {
            // A row may be shorter than the heads; cells beyond the last column are dropped and
            // empty ones leave their place blank.
            for (size_t c = 0; c < row.size() && c < xs.size(); ++c)
                if (!row[c].empty())
                    right[c] ? Right(xs[c], y, row[c]) : Text(xs[c], y, row[c]);
            y += rowStep;
        }
        // The next block starts here: a table at 280 with two rows of 14 gives 280 + 16 + 28 + 8 =
        // 332.
        return y + 8;
    }

    /// The totals: label left and value right, or both in one run.
    int Summen(int y, const std::vector<std::pair<std::string, long long>>& rows, const char* currency = " EUR",
               bool english = false)
    {
        // Drawn once for the block, so the rows of one receipt are set alike.
        const bool inRun = m_z.OneIn(3);
        int labels = 0;
        for (const auto& row : rows)
            labels = std::max(labels, 6 * int(row.first.size()));
        // Moves the labels left when they are long, so that they stay clear of the values, which
        // end at 555.
        const int x = std::max(40, std::min(m_z.OneIn(2) ? 320 : 360, (inRun ? 460 : 450) - labels));
        for (size_t i = 0; i < rows.size(); ++i) {
            // The last row is set bold. Callers therefore put the amount to be paid last;
            // TaxAfterSum even reads its expected amount from there.
            const bool last = i + 1 == rows.size();
            const std::string value = Geld(rows[i].second, english) + currency;
            if (inRun)
                Text(x, y, rows[i].first + ": " + value, 10, last);
            else {
                Text(x, y, rows[i].first, 10, last);
                Right(555, y, value, 10, last);
            }
            y += 15;
        }
        return y;
    }

    void Fuss(int pages = 1)
    {
        Text(40, 790, "Sparkasse Leipzig - IBAN DE44 8605 5592 1100 2233 44 - BIC WELADE8LXXX", 7);
        Text(40, 800, "Amtsgericht Leipzig HRB 98765 - Gesch\xE4" "ftsf\xFChrung: Petra Holzmann", 7);
        // The current page is counted from 0, hence the 1. The total comes from the caller and is
        // not checked against the pages made.
        Text(480, 812, F("Seite %d von %d", m_page + 1, pages), 7);
    }

private:
    Beleg& m_b;
    Zufall& m_z;
    int m_page = 0;
};

// Whether words are cut is the family's decision, as only labels with a '^' show it. When the
// caller draws that argument, it does so before the face is drawn here.
inline Producer PickProducer(Zufall& z, bool cuts)
{
    Producer p;
    p.face = Face(z.Range(0, kFaceCount - 1));
    p.cuts = cuts;
    p.glyphs = z.OneIn(4);
    return p;
}

inline std::string Describe(const char* family, int layout, const Producer& p, uint32_t seed)
{
    // Carries the family and the seed, so a receipt that fails can be made again. An example: "cut
    // labels #5 layout 2, Times, cut words".
    return F("%s #%u layout %d, %s%s%s", family, seed, layout, kFaceNames[p.face], p.cuts ? ", cut words" : "",
             p.glyphs ? ", glyph by glyph" : "");
}

/// Item lines and their net sum; \p rows gets {text, quantity, unit, total}.
inline long long Posten(Zufall& z, int count, std::vector<std::vector<std::string>>& rows, bool english = false)
{
    // The first entry is split because the c after \xFC would otherwise be read as part of the
    // escape.
    static const char* const kWas[] = {"Montage K\xFC" "chenzeile", "Wartung Klimager\xE4t", "Fahrtkosten",
                                       "Arbeitszeit Geselle", "Material lt. Aufma\xDF", "Entsorgung", "Lizenz Jahresabo",
                                       "Druck Flyer A5", "Beratung vor Ort"};
    long long net = 0;
    for (int i = 0; i < count; ++i) {
        const int menge = z.Range(1, 6);
        // In cents, so 9,00 to 480,00 for one unit.
        const int preis = z.Range(900, 48000);
        net += (long long)menge * preis;
        // Appends to what rows already holds. The line total printed here is the very amount added
        // to the sum, so the table adds up to the returned net.
        rows.push_back({z.Of(kWas), F("%d", menge), Geld(preis, english), Geld((long long)menge * preis, english)});
    }
    return net;
}

// ---- 1: a weak "vom" far from the invoice's own date ---------------------------

inline Beleg WeakDate(uint32_t seed)
{
    // Every family multiplies the seed by a prime of its own and adds its own number, so that the
    // same seed does not start two families alike: seed 1 gives 12 here and 15 in CutLabels.
    Zufall z(seed * 11 + 1);
    Beleg b;
    b.kind = kWeakDate;
    b.producer = PickProducer(z, false);
    Bogen s(b, z);
    // Days stop at 28 so that the date exists in every month.
    b.datum = CDatum(z.Range(1, 28), z.Range(1, 12), z.Range(2019, 2025));
    const int style = z.Range(0, 3);
    // The foreign date lies in 2015 to 2018 and the invoice's own in 2019 or later. They can never
    // be equal, so picking the wrong one always shows.
    const CDatum alt(z.Range(1, 28), z.Range(1, 12), z.Range(2015, 2018));
    // The producing program's or the format's version, with its own date.
    static const char* const kVersion[] = {"XRechnung-Version: 2.1 vom %s", "ZUGFeRD-Version 2.1.1 vom %s",
                                           "Formularversion 3.2 vom %s", "Schema-Version: 1.0.6 vom %s",
                                           "Es gelten unsere AGB in der Fassung vom %s.",
                                           "Preisliste Nr. 7 vom %s", "Tarifstand vom %s"};
    // Either above the letterhead on the left, or on the right close above the place where the
    // date block or the place line stands.
    const int versionY = z.OneIn(2) ? 24 : 92;
    // The drawn text is itself the format, so each entry of kVersion must hold exactly one %s and
    // no other placeholder.
    s.Text(versionY == 24 ? 40 : 340, versionY, F(z.Of(kVersion), Tag(alt, 0).c_str()), 7);
    s.Briefkopf();
    const int nummer = z.Range(1000, 99999);
    const int layout = z.Range(0, 5);
    switch (layout) {
    case 0:  // title and its date as two runs of one line
        s.Text(40, 220, F("Rechnung Nr. %d", nummer), 14, true);
        // A run of its own on the same base line as the title: the date has no label but the weak
        // "vom", just like the version line above.
        s.Text(330, 220, "vom " + Tag(b.datum, style), 11);
        break;
    case 1:  // the title after a possessive
        s.Text(40, 220, F("Unsere Rechnung Nr. %d vom %s", nummer, Tag(b.datum, style).c_str()), 12, true);
        break;
    case 2:  // the number's label, then the date
        s.Text(40, 220, "Rechnung", 16, true);
        s.Text(40, 240, F("Rechnungsnummer %d vom %s", nummer, Tag(b.datum, style).c_str()));
        break;
    case 3:  // place and date, no label at all
        s.Right(555, 110, F("Leipzig, %s%s", z.OneIn(2) ? "den " : "", Tag(b.datum, style).c_str()));
        s.Text(40, 220, F("Rechnung %d", nummer), 16, true);
        break;
    case 4:  // a receipt's own word for itself
        s.Text(40, 220, F("%s Nr. %d vom %s", z.OneIn(2) ? "Beleg" : "Quittung", nummer, Tag(b.datum, style).c_str()),
               13, true);
        break;
    default: {
        // A title line naming an older paper, and the strong label below.
        static const char* const kBezug[] = {"Rechnung zum Vertrag Nr. %d vom %s", "Rechnung zu Ihrem Schreiben vom %s",
                                             "Rechnung gem\xE4\xDF Rahmenvereinbarung vom %s"};
        const char* bezug = z.Of(kBezug);
        // The entries take different arguments: the first needs a number and a date, the others
        // only a date. The %d in the text decides which call is made.
        const std::string titel = std::string(bezug).find("%d") != std::string::npos
                                      ? F(bezug, nummer % 100, Tag(alt, style).c_str())
                                      : F(bezug, Tag(alt, style).c_str());
        s.Text(40, 220, titel, 13, true);
        // Here the "vom" in the title leads to the older date, and only this label names the right
        // one.
        s.Kopf({{"Rechnungsnummer", F("%d", nummer)}, {"Rechnungsdatum", Tag(b.datum, style)}});
        break;
    }
    }
    std::vector<std::vector<std::string>> rows;
    const long long net = Posten(z, z.Range(1, 4), rows);
    int y = s.Tabelle(280, {"Leistung", "Menge", "Einzelpreis", "Betrag"}, {40, 300, 440, 555},
                      {false, true, true, true}, rows);
    const int rate = z.OneIn(3) ? 700 : 1900;
    // Rounded once and used for the printed tax, the printed total and the expected amount, so the
    // three agree to the cent: 10000 net at 1900 give 1900 and 11900.
    const long long vat = Anteil(net, rate);
    y = s.Summen(y + 10, {{"Nettobetrag", net}, {F("MwSt. %d %%", rate / 100), vat}, {"Gesamtbetrag", net + vat}});
    // One more date that is not the invoice's own, 14 days after it.
    s.Text(40, y + 20, F("Zahlbar bis %s ohne Abzug.", Tag(Plus(b.datum, 14), style).c_str()), 9);
    s.Fuss();
    b.brutto = int(net + vat);
    b.satz = rate;
    b.what = Describe("weak date label", layout, b.producer, seed);
    return b;
}

// ---- 2: labels cut inside a word by the text layer ----------------------------

inline Beleg CutLabels(uint32_t seed)
{
    Zufall z(seed * 13 + 2);
    Beleg b;
    b.kind = kCutLabel;
    // This family always cuts, as the '^' marks in its labels would have no effect otherwise.
    b.producer = PickProducer(z, true);
    Bogen s(b, z);
    b.datum = CDatum(z.Range(1, 28), z.Range(1, 12), z.Range(2019, 2025));
    const int style = z.Range(0, 2);
    s.Briefkopf();
    s.Text(40, 220, z.OneIn(2) ? "Rechnung" : "RECHNUNG", 16, true);
    const int layout = z.Range(0, 3);
    // A date of another kind first, its label cut; then the invoice's own.
    static const char* const kAndere[] = {"Liefer^schein-Datum", "Lie^ferdatum", "Leis^tungsdatum", "Liefer^datum",
                                          "Leistungs-^Datum", "Bestell^datum", "Auftrags^datum"};
    // The first two cannot be cut. Next to them stands another date whose label also contains
    // "datum", so a search for that word alone may find the wrong one.
    static const char* const kEigene[] = {"Datum", "Datum:", "Rech^nungsdatum", "Rechnungs^datum",
                                          "Beleg^datum", "Aus^stellungsdatum"};
    // At least two days earlier, so the two dates differ in every receipt.
    const CDatum andere = Plus(b.datum, -z.Range(2, 20));
    std::vector<std::pair<std::string, std::string>> kopf{{"Kunden^nummer", F("%d", z.Range(10000, 99999))},
                                                          {z.Of(kAndere), Tag(andere, style)},
                                                          {z.Of(kEigene), Tag(b.datum, style)}};
    // Puts the other date at the top, before the customer number, and so further from the right
    // one.
    if (layout == 1)
        std::swap(kopf[0], kopf[1]);
    if (layout == 3) {
        // Labels above their values.
        int x = 40;
        for (const auto& [label, value] : kopf) {
            // Three columns at 40, 190 and 340, each value 13 points below its label: here the
            // label must be matched downwards, not to the right.
            s.Text(x, 245, label, 8, true);
            s.Text(x, 258, value);
            x += 150;
        }
    } else {
        s.Kopf(kopf);
    }
    std::vector<std::vector<std::string>> rows;
    const long long net = Posten(z, z.Range(1, 3), rows);
    int y = s.Tabelle(290, {"Bezeichnung", "Anzahl", "Preis", "Summe"}, {40, 300, 440, 555},
                      {false, true, true, true}, rows);
    // 1900 stands twice, which makes 19 % twice as likely as 7 %.
    static const int kRates[] = {700, 1900, 1900};
    const int rate = z.Of(kRates);
    const long long vat = Anteil(net, rate);
    static const char* const kSteuer[] = {"zzgl. Mehr^wertsteuer %d %%", "Um^satzsteuer %d %%", "Mehrwert^steuer %d %%",
                                          "zzgl. Umsatz^steuer (%d %%)"};
    static const char* const kSumme[] = {"Ge^samtbetrag", "Rechnungs^betrag", "Brutto^betrag", "End^betrag"};
    // The totals carry cut labels as well, so the amount and the rate are as hard to read as the
    // date.
    y = s.Summen(y + 10, {{"Zwischen^summe", net}, {F(z.Of(kSteuer), rate / 100), vat}, {z.Of(kSumme), net + vat}});
    s.Text(40, y + 20, F("F\xE4llig^keitsdatum: %s", Tag(Plus(b.datum, 30), style).c_str()), 9);
    s.Fuss();
    b.brutto = int(net + vat);
    b.satz = rate;
    b.what = Describe("cut labels", layout, b.producer, seed);
    return b;
}

// ---- 3: a total's label as the head of an item column -------------------------

inline Beleg ColumnHead(uint32_t seed)
{
    Zufall z(seed * 17 + 3);
    Beleg b;
    b.kind = kColumnHead;
    b.producer = PickProducer(z, z.OneIn(4));
    Bogen s(b, z);
    b.datum = CDatum(z.Range(1, 28), z.Range(1, 12), z.Range(2019, 2025));
    s.Briefkopf();
    s.Text(40, 220, "Rechnung", 16, true);
    s.Kopf({{"Rechnungs-Nr.", F("R%d", z.Range(100, 9999))}, {"Rechnungsdatum", Tag(b.datum, 0)}});
    static const char* const kHeads[] = {"Endbetrag", "Gesamtpreis", "Gesamtbetrag", "Rechnungsbetrag", "Bruttobetrag",
                                         "Gesamt"};
    // Kept as a string because the same word goes into the table head and the description.
    const std::string head = z.Of(kHeads);
    const int layout = z.Range(0, 3);
    const int rate = 1900;
    // Gross item lines (a shop's or a craftsman's own columns, no word the
    // reading knows as an item table's head).
    static const char* const kWas[] = {"Fliesen verlegen", "Silikonfuge", "Anfahrt", "Stundenlohn Meister",
                                       "Heizk\xF6rper tauschen", "Kleinmaterial", "Reinigung"};
    const int count = z.Range(2, 6);
    std::vector<std::vector<std::string>> rows;
    long long gross = 0;
    for (int i = 0; i < count; ++i) {
        const int std = z.Range(1, 8);
        // A multiple of the hours, so the unit price printed as betrag / std has no remainder: 3
        // hours at 5000 give 15000 and back 5000.
        const long long betrag = (long long)std * z.Range(4000, 9500);
        gross += betrag;
        if (layout == 2)
            rows.push_back({z.Of(kWas), Geld(betrag) + " EUR"});
        else
            rows.push_back({F("%d", i + 1), z.Of(kWas), F("%d", std), Geld(betrag / std), Geld(betrag)});
    }
    int y = 0;
    if (layout == 2) {
        y = s.Tabelle(270, {"Leistung", head}, {40, 555}, {false, true}, rows, 13);
    } else {
        const std::vector<std::string> heads = layout == 1
                                                   ? std::vector<std::string>{"Nr", "Leistung", "Std.", "Satz", head}
                                                   : std::vector<std::string>{"", "Text", "Einh.", "Preis", head};
        // Rows set closely or widely, so the distance from the head to the first amount varies.
        y = s.Tabelle(270, heads, {40, 70, 330, 440, 555}, {false, false, true, true, true}, rows,
                      z.OneIn(2) ? 12 : 16);
    }
    static const char* const kTotal[] = {"Summe", "Gesamt", "Total", "Summe brutto", "Gesamt EUR"};
    long long toPay = gross;
    std::vector<std::pair<std::string, long long>> summen;
    if (layout == 3) {
        // A voucher taken off: the total is smaller than the first line.
        const long long gutschein = gross - z.Range(1000, 5000);
        summen.push_back({"abzgl. Gutschein", -gutschein});
        // What remains to pay is exactly the number drawn for the voucher, 10 to 50 euros: a gross
        // sum of 30000 and a draw of 4000 give a voucher of 26000 and 4000 to pay.
        toPay = gross - gutschein;
    }
    summen.push_back({z.Of(kTotal), toPay});
    y = s.Summen(y + 10, summen);
    // The prices already include the tax, so it is taken out of the sum: 11900 * 10000 / 11900 is
    // 10000 net, which leaves 1900.
    s.Text(40, y + 10, F("Im Betrag sind %s EUR Umsatzsteuer (19 %%) enthalten.",
                         Geld(toPay - toPay * 10000 / (10000 + rate)).c_str()), 9);
    s.Fuss();
    b.brutto = int(toPay);
    b.satz = rate;
    b.what = Describe(("column head " + head).c_str(), layout, b.producer, seed);
    return b;
}

// ---- 4: a sum followed by its tax ---------------------------------------------

inline Beleg TaxAfterSum(uint32_t seed)
{
    Zufall z(seed * 19 + 4);
    Beleg b;
    b.kind = kTaxAfterSum;
    b.producer = PickProducer(z, false);
    Bogen s(b, z);
    b.datum = CDatum(z.Range(1, 28), z.Range(1, 12), z.Range(2019, 2025));
    s.Briefkopf();
    const int layout = z.Range(0, 3);
    // Layout 0 is an insurance bill, 1 has one VAT rate, 2 splits the net over two rates, and 3 is
    // an English invoice.
    const bool english = layout == 3;
    const bool insurance = layout == 0;
    s.Text(40, 220, insurance ? "Beitragsrechnung" : english ? "Invoice" : "Rechnung", 16, true);
    s.Kopf({{english ? "Invoice date" : "Datum", english ? Tag(b.datum, 2) : Tag(b.datum, 0)},
            {english ? "Invoice no." : "Nummer", F("%d", z.Range(100, 99999))}});
    std::vector<std::vector<std::string>> rows;
    long long net = 0;
    if (insurance) {
        static const char* const kSparten[] = {"Privathaftpflicht", "Hausrat", "Wohngeb\xE4ude", "Unfall", "Rechtsschutz"};
        const int count = z.Range(1, 3);
        for (int i = 0; i < count; ++i) {
            const long long beitrag = z.Range(4000, 60000);
            net += beitrag;
            // The insured period adds the first and last day of the invoice's year, two dates that
            // compete with its own.
            rows.push_back({z.Of(kSparten), F("01.01.%d - 31.12.%d", b.datum.GetYear(), b.datum.GetYear()), Geld(beitrag)});
        }
    } else {
        std::vector<std::vector<std::string>> items;
        net = Posten(z, z.Range(1, 4), items, english);
        // Drops the unit price, item[2], as this table has only three columns.
        for (auto& item : items)
            rows.push_back({item[0], item[1], item[3]});
    }
    int y = s.Tabelle(270, {insurance ? "Sparte" : english ? "Item" : "Leistung",
                            insurance ? "Zeitraum" : english ? "Qty" : "Menge", english ? "Amount" : "Betrag"},
                      {40, 300, 555}, {false, false, true}, rows);
    const int rate = insurance ? 1900 : english ? 2000 : z.OneIn(3) ? 700 : 1900;
    const long long tax = Anteil(net, rate);
    std::vector<std::pair<std::string, long long>> summen;
    if (insurance) {
        static const char* const kEnde[] = {"Summe", "Gesamt", "Gesamtbeitrag inkl. Versicherungsteuer",
                                            "Zu zahlender Betrag"};
        summen = {{"Gesamtbeitrag", net}, {F("Versicherungsteuer %d %%", rate / 100), tax}, {z.Of(kEnde), net + tax}};
        // Insurance tax is not VAT: the receipt prints 19 %, yet no VAT rate is expected.
        b.satz = -1;
    } else if (english) {
        // The net sum has the longer and more telling label, "Total amount", while the amount to
        // be paid is just "Total".
        summen = {{"Total amount", net}, {F("VAT %d%%", rate / 100), tax}, {"Total", net + tax}};
        b.satz = rate;
    } else {
        // These words usually name the amount to be paid; here they stand at the net sum, and the
        // tax line below tells that more follows.
        static const char* const kAnfang[] = {"Gesamtbetrag", "Rechnungsbetrag", "Endbetrag"};
        static const char* const kEnde[] = {"Summe", "Gesamt", "Betrag", "Summe EUR"};
        const bool two = layout == 2;
        if (two) {
            // A third of the net is taxed at 7 %, the rest at 19 %: 9000 gives 210 on 3000 and
            // 1140 on 6000, so 10350 to pay.
            const long long part = net / 3;
            summen = {{z.Of(kAnfang), net}, {"zzgl. 7 % MwSt. auf", Anteil(part, 700)},
                      {"zzgl. 19 % MwSt. auf", Anteil(net - part, 1900)}};
            summen.push_back({z.Of(kEnde), net + Anteil(part, 700) + Anteil(net - part, 1900)});
            // Two rates are printed; the one for the larger part of the net is expected.
            b.satz = 1900;
        } else {
            summen = {{z.Of(kAnfang), net}, {F("zzgl. %d %% USt.", rate / 100), tax}, {z.Of(kEnde), net + tax}};
            b.satz = rate;
        }
    }
    y = s.Summen(y + 10, summen, english ? "" : " EUR", english);
    s.Fuss();
    // Relies on the total being the last row, so no row may be added after it.
    b.brutto = int(summen.back().second);
    b.what = Describe(insurance ? "tax after sum, insurance" : "tax after sum", layout, b.producer, seed);
    return b;
}

// ---- 5: invoice corrections ----------------------------------------------------

inline Beleg Correction(uint32_t seed)
{
    Zufall z(seed * 23 + 5);
    Beleg b;
    b.kind = kCorrection;
    b.producer = PickProducer(z, z.OneIn(3));
    Bogen s(b, z);
    b.datum = CDatum(z.Range(1, 28), z.Range(1, 12), z.Range(2019, 2025));
    // The corrected invoice is 5 to 40 days older, so its date in the line under the title is
    // never the right one.
    const CDatum original = Plus(b.datum, -z.Range(5, 40));
    s.Briefkopf();
    const int layout = z.Range(0, 3);
    const int nummer = z.Range(10000, 99999);
    static const char* const kTitel[] = {"Rechnungskorrektur", "Korrekturrechnung", "RECHNUNGSKORREKTUR"};
    s.Text(40, 215, z.Of(kTitel), 16, true);
    s.Text(40, 232, F("zur Rechnung %d vom %s", nummer - z.Range(1, 500), Tag(original, 0).c_str()), 9);
    s.Kopf({{"Korrektur-Nr.", F("K-%d", nummer)}, {z.OneIn(2) ? "Datum" : "Rechnungsdatum", Tag(b.datum, 0)}});
    // Returned or reduced lines, each with its own (partial) value.
    const int count = z.Range(2, 3);
    const bool increase = layout == 3;
    std::vector<long long> teile;
    long long summe = 0;
    for (int i = 0; i < count; ++i) {
        // The first line gets 2000 more and is thus the largest, 22,50 to 40,00 against at most
        // 20,00 for the others. With at least two lines of one sign, the sum differs from each of
        // them.
        const long long t = z.Range(250, 2000) + (i == 0 ? 2000 : 0);
        // Layout 3 charges something extra and stays positive; the other layouts give money back.
        teile.push_back(increase ? t : -t);
        summe += teile.back();
    }
    static const char* const kWas[] = {"R\xFC" "cksendung Druckerpatrone", "Preisminderung Lieferverzug",
                                       "Versandkosten", "Fehlmenge Kopierpapier", "Nachberechnung Express"};
    int y = 270;
    if (layout == 0) {
        // Every line in a block of its own, its value labelled "Betrag:".
        for (long long t : teile) {
            s.Text(40, y, z.Of(kWas));
            // "Betrag:" stands at each part, so a reader taking the first such label gets one line
            // instead of the sum.
            s.Text(330, y, F("Betrag: %s EUR", Geld(t).c_str()));
            y += 16;
        }
    } else {
        std::vector<std::vector<std::string>> rows;
        for (long long t : teile)
            rows.push_back({z.Of(kWas), "1", Geld(t)});
        y = s.Tabelle(y, {"Leistung", "Menge", layout == 1 ? "Gesamtpreis" : "Betrag"}, {40, 330, 555},
                      {false, true, true}, rows);
    }
    y += 10;
    // Names the full amount of the corrected invoice, 200 to 900 euros and positive, right above
    // the totals.
    if (layout == 2)
        s.Text(40, y - 4, F("Urspr\xFCnglicher Rechnungsbetrag %s EUR", Geld(z.Range(20000, 90000)).c_str()), 9);
    static const char* const kTotal[] = {"Gesamtbetrag der Rechnungskorrektur", "Summe der Korrektur", "Korrekturbetrag",
                                         "Erstattungsbetrag", "Gesamtbetrag der Korrektur"};
    // An extra charge draws only from labels that fit one; "Erstattungsbetrag" would contradict
    // its sign.
    const std::string total = increase ? (z.OneIn(2) ? "Korrekturbetrag" : "Summe der Korrektur") : z.Of(kTotal);
    // The lines are gross. The net is cut to whole cents and the tax is the rest, so both always
    // add up to the sum: -11900 gives -10000 and -1900.
    const long long net = summe * 10000 / 11900;
    y = s.Summen(y + 14, {{"davon netto", net}, {"davon USt. 19 %", summe - net}, {total, summe}});
    s.Fuss();
    b.brutto = int(summe);
    b.satz = 1900;
    b.what = Describe(("correction, " + total).c_str(), layout, b.producer, seed);
    return b;
}

// ---- 6: a discount column far under the VAT id --------------------------------

inline Beleg DiscountColumn(uint32_t seed)
{
    Zufall z(seed * 29 + 6);
    Beleg b;
    b.kind = kDiscountColumn;
    b.producer = PickProducer(z, false);
    Bogen s(b, z);
    b.datum = CDatum(z.Range(1, 28), z.Range(1, 12), z.Range(2019, 2025));
    const int layout = z.Range(0, 3);
    // The discount column, and the VAT id in the letterhead above it.
    const int rabattX = z.Range(380, 430);
    const int idY = z.Range(60, 90);
    // The id starts at most 60 points left of the discount column and at least 200 above it, so a
    // search straight down from its label can end among the discounts.
    s.Briefkopf(rabattX - z.Range(0, 60), idY);
    s.Text(40, 220, "Rechnung", 16, true);
    s.Kopf({{"Rechnungsdatum", Tag(b.datum, 0)}, {"Kunde", F("%d", z.Range(1000, 9999))}}, 190);
    static const char* const kHeads[] = {"Rabatt", "Rab.", "Nachlass", "Rabatt %"};
    // In layout 3 the head is a bare percent sign, which says nothing about what the percentage
    // means.
    const std::string rabattHead = layout == 3 ? "%" : z.Of(kHeads);
    const int count = z.Range(1, 4);
    std::vector<std::vector<std::string>> rows;
    long long net = 0;
    for (int i = 0; i < count; ++i) {
        const int menge = z.Range(1, 20);
        const long long preis = z.Range(2000, 30000);
        static const int kRabatte[] = {5, 10, 15, 20, 3};
        const int rabatt = z.Of(kRabatte);
        // Cut to whole cents: 2 pieces at 5000 with 10 % off give 9000. The net adds up these
        // printed amounts, so the table and the totals agree.
        const long long zeile = menge * preis * (100 - rabatt) / 100;
        net += zeile;
        // Written as "10%" or "10,0 %". Both look like a tax rate, but the expected rate appears
        // only in the totals.
        const std::string pct = z.OneIn(2) ? F("%d%%", rabatt) : F("%d,0 %%", rabatt);
        rows.push_back({F("Artikel %d", z.Range(100, 999)), F("%d", menge), Geld(preis), pct, Geld(zeile)});
    }
    const int top = z.Range(300, 340);
    int y = s.Tabelle(top, {"Artikel", "Menge", "Preis", rabattHead, "Gesamt"}, {40, 250, 350, rabattX, 555},
                      {false, true, true, true, true}, rows);
    static const int kRates[] = {700, 1900};
    const int rate = z.Of(kRates);
    const long long vat = Anteil(net, rate);
    std::vector<std::pair<std::string, long long>> summen{{"Nettobetrag", net}};
    summen.push_back({layout == 1 ? F("USt %d %%", rate / 100) : F("zzgl. MwSt. %d%%", rate / 100), vat});
    summen.push_back({"Rechnungsbetrag", net + vat});
    y = s.Summen(y + 8, summen);
    s.Fuss();
    b.brutto = int(net + vat);
    b.satz = rate;
    b.what = Describe(("discount column " + rabattHead).c_str(), layout, b.producer, seed);
    return b;
}

// ---- 7: a credit note's long title line, and invoices that only mention one ---

inline Beleg CreditTitle(uint32_t seed)
{
    Zufall z(seed * 31 + 7);
    Beleg b;
    b.kind = kCreditTitle;
    b.producer = PickProducer(z, z.OneIn(4));
    Bogen s(b, z);
    b.datum = CDatum(z.Range(1, 28), z.Range(1, 12), z.Range(2019, 2025));
    s.Briefkopf();
    const int layout = z.Range(0, 4);
    const int nummer = z.Range(1000, 99999);
    // Layouts 0 to 2 are credit notes; 3 and 4 are invoices in which the word only appears, in an
    // item or a sentence.
    const bool credit = layout <= 2;
    const std::string datum = Tag(b.datum, 0);
    switch (layout) {
    case 0:  // the whole head in one line
        // The line names two numbers, its own and that of the invoice credited, and still has to
        // be read as a credit note's title.
        s.Text(40, 220, F("Gutschrift Nr. GS-%d vom %s zu Ihrer Rechnung RE-%d, Kunden-Nr. %d", nummer, datum.c_str(),
                          nummer - 17, z.Range(10000, 99999)), 10, true);
        break;
    case 1:  // fields set closely after the title
        s.Text(40, 220, F("GUTSCHRIFT   Nr. %d   Datum %s   Kundennummer %d   Seite 1 von 1", nummer, datum.c_str(),
                          z.Range(10000, 99999)), 10, true);
        break;
    case 2:  // English
        s.Text(40, 220, F("Credit note no. CN-%d dated %s for invoice no. %d, customer %d", nummer,
                          Tag(b.datum, 2).c_str(), nummer - 3, z.Range(100, 999)), 10, true);
        break;
    case 3:  // an invoice with a returned item called "Gutschrift"
        s.Text(40, 220, F("Rechnung %d", nummer), 16, true);
        s.Kopf({{"Rechnungsdatum", datum}});
        break;
    default:  // an invoice saying how credits are settled
        s.Text(40, 220, F("Rechnung Nr. %d vom %s", nummer, datum.c_str()), 14, true);
        break;
    }
    if (layout == 2)
        s.Kopf({{"Date", Tag(b.datum, 2)}});
    std::vector<std::vector<std::string>> rows;
    long long net = Posten(z, z.Range(1, 3), rows, layout == 2);
    if (layout == 3) {
        const long long zurueck = z.Range(500, 3000);
        // Adds a negative line and a date seven days before the invoice's own.
        rows.push_back({F("Gutschrift Retoure vom %s", Tag(Plus(b.datum, -7), 0).c_str()), "1", Geld(-zurueck),
                        Geld(-zurueck)});
        net -= zurueck;
    }
    int y = s.Tabelle(270, {layout == 2 ? "Item" : "Leistung", layout == 2 ? "Qty" : "Menge",
                            layout == 2 ? "Price" : "Preis", layout == 2 ? "Amount" : "Betrag"},
                      {40, 300, 440, 555}, {false, true, true, true}, rows);
    const int rate = 1900;
    const long long vat = Anteil(net, rate);
    // The vector type is spelled out on both sides because a braced list cannot be an operand of
    // the conditional operator.
    y = s.Summen(y + 10, layout == 2 ? std::vector<std::pair<std::string, long long>>{{"Net", net}, {"VAT 19 %", vat},
                                                                                      {"Total", net + vat}}
                                     : std::vector<std::pair<std::string, long long>>{{"Nettobetrag", net},
                                                                                      {"USt. 19 %", vat},
                                                                                      {"Gesamtbetrag", net + vat}},
                 " EUR", layout == 2);
    if (layout == 4)
        s.Text(40, y + 15,
               "Gutschriften werden mit der n\xE4" "chsten Rechnung verrechnet, sofern Sie uns nichts anderes mitteilen.",
               8);
    if (credit)
        s.Text(40, y + 15,
               layout == 2 ? "The amount will be refunded to your account." : "Der Betrag wird Ihrem Konto gutgeschrieben.",
               9);
    s.Fuss();
    // A credit note prints its amounts without a minus; only the title and the closing sentence
    // tell the direction. The sign is therefore turned here and nowhere in the texts.
    b.brutto = int(credit ? -(net + vat) : net + vat);
    b.satz = rate;
    b.what = Describe(credit ? "credit note title" : "invoice naming a credit", layout, b.producer, seed);
    return b;
}

// ---- The pages e-invoice viewers print -----------------------------------------

inline Beleg Viewer(uint32_t seed)
{
    Zufall z(seed * 37 + 8);
    Beleg b;
    b.kind = kViewer;
    b.producer = PickProducer(z, z.OneIn(3));
    Bogen s(b, z);
    b.datum = CDatum(z.Range(1, 28), z.Range(1, 12), z.Range(2020, 2025));
    const int layout = z.Range(0, 2);
    // The ZUGFeRD page writes its dates in ISO form, the other two dotted.
    const int style = layout == 1 ? 2 : 0;
    s.Text(40, 24, layout == 1 ? "ZUGFeRD / Factur-X - Darstellung" : "XRechnung - Visualisierung", 9, true);
    s.Text(40, 36, F("%s-Version: %s vom %s", layout == 1 ? "ZUGFeRD" : "XRechnung", layout == 1 ? "2.1.1" : "2.1",
                     Tag(layout == 1 ? CDatum(27, 1, 2020) : CDatum(24, 3, 2020), style).c_str()), 7);
    s.Text(40, 46, "Standard: urn:cen.eu:en16931:2017#compliant#urn:xoev-de:kosit:standard:xrechnung_2.1", 7);
    // Seller and buyer blocks side by side.
    s.Text(40, 80, "Verk\xE4ufer", 9, true);
    s.Text(300, 80, "K\xE4ufer", 9, true);
    s.Text(40, 93, "Stadtwerke Musterhausen GmbH", 9);
    s.Text(300, 93, "Gemeindeverwaltung Beispielstadt", 9);
    s.Text(40, 105, "Am Wasserturm 3, 12345 Musterhausen", 9);
    s.Text(300, 105, "Rathausplatz 1, 54321 Beispielstadt", 9);
    s.Text(40, 117, "Umsatzsteuer-ID: DE999888777", 9);
    s.Text(300, 117, F("Leitweg-ID: 991-%05d-%02d", z.Range(10000, 99999), z.Range(10, 99)), 9);
    // The invoice's data: labels left, values right of them or below.
    s.Text(40, 150, "Rechnungsdaten", 9, true);
    const CDatum leistungVon(1, b.datum.GetMonth(), b.datum.GetYear());
    // The service period runs from 31 days to one day before the first of the invoice's month:
    // June 2024 gives 1 May to 31 May 2024. Both ends lie in an earlier month than the invoice
    // date.
    const std::vector<std::pair<std::string, std::string>> daten{
        {"Rechnungsnummer:", F("RE-%d-%04d", b.datum.GetYear(), z.Range(1, 9999))},
        {"Rechnungs^datum:", Tag(b.datum, style)},
        {"Rechnungsart:", "380 - Rechnung"},
        {"W\xE4hrung:", "EUR"},
        {"Leistungs^zeitraum:", Tag(Plus(leistungVon, -31), style) + " bis " + Tag(Plus(leistungVon, -1), style)},
        {"F\xE4lligkeits^datum:", Tag(Plus(b.datum, 14), style)}};
    int y = 164;
    for (const auto& [label, value] : daten) {
        if (layout == 2) {
            // Label and value in one run; the other layouts set them apart, the value at 200.
            s.Text(40, y, label + " " + value, 9);
        } else {
            s.Text(40, y, label, 9);
            s.Text(200, y, value, 9);
        }
        y += 12;
    }
    // Items.
    y += 14;
    s.Text(40, y, "Positionen", 9, true);
    y += 14;
    std::vector<std::vector<std::string>> rows;
    static const char* const kWas[] = {"Arbeitspreis Strom", "Grundpreis", "Wasser Verbrauch", "Z\xE4hlermiete",
                                       "Abwasser"};
    const int count = z.Range(2, 5);
    long long net7 = 0, net19 = 0;
    for (int i = 0; i < count; ++i) {
        const long long menge = z.Range(1, 900);
        const long long preis = z.Range(20, 3500);
        // The price counts tenths of a cent, as for energy: 900 units at 250 give 22500 cents. The
        // unit price itself is not printed.
        const long long netto = menge * preis / 10;
        // The 7 % lines are the second and fourth, and layout 0 has none. The first line is always
        // at 19 %, so with two or more lines the layouts 1 and 2 show both rates. The item's name
        // is drawn apart from its rate.
        const bool wasser = i % 2 == 1 && layout != 0;
        (wasser ? net7 : net19) += netto;
        rows.push_back({F("%d", i + 1), z.Of(kWas), F("%lld", menge), wasser ? "7 %" : "19 %", Geld(netto)});
    }
    y = s.Tabelle(y, {"Pos", "Leistung", "Menge", "USt", "Nettobetrag"}, {40, 70, 330, 420, 555},
                  {false, false, true, true, true}, rows, 13);
    // Tax breakdown and totals.
    const long long vat7 = Anteil(net7, 700), vat19 = Anteil(net19, 1900);
    s.Text(40, y, "Umsatzsteueraufschl\xFCsselung", 9, true);
    y += 13;
    std::vector<std::vector<std::string>> tax;
    // A rate without any items gets no row in the breakdown.
    if (net19)
        tax.push_back({"S", "19,00 %", Geld(net19), Geld(vat19)});
    if (net7)
        tax.push_back({"S", "7,00 %", Geld(net7), Geld(vat7)});
    y = s.Tabelle(y, {"Kategorie", "Satz", "Nettobetrag", "Steuerbetrag"}, {40, 200, 420, 555},
                  {false, true, true, true}, tax, 13);
    const long long net = net7 + net19, gross = net + vat7 + vat19;
    // The first two rows carry the same value under different names, and the gross total is not
    // the last row.
    std::vector<std::pair<std::string, long long>> summen{{"Summe Positionen", net},
                                                          {"Gesamtbetrag ohne USt.", net},
                                                          {"Summe USt.", vat7 + vat19},
                                                          {"Gesamtbetrag inkl. USt.", gross}};
    long long toPay = gross;
    if (z.OneIn(2)) {
        // A quarter already paid: 10000 gross leaves 7500. The expected amount is then the one
        // due, not the larger total including tax.
        const long long paid = gross / 4;
        summen.push_back({"Bereits gezahlt", paid});
        toPay -= paid;
    }
    summen.push_back({"F\xE4lliger Betrag", toPay});
    s.Summen(y + 6, summen);
    s.Fuss();
    b.brutto = int(toPay);
    // Compares the taxes, not the net amounts: 20000 at 7 % is 1400 and 10000 at 19 % is 1900, so
    // 1900 is expected although less was sold at it. A tie also gives 1900.
    b.satz = vat7 > vat19 ? 700 : 1900;
    b.what = Describe("e-invoice viewer", layout, b.producer, seed);
    return b;
}

/// The receipt of family \p kind made from \p seed.
inline Beleg Make(Kind kind, uint32_t seed)
{
    switch (kind) {
    case kWeakDate: return WeakDate(seed);
    case kCutLabel: return CutLabels(seed);
    case kColumnHead: return ColumnHead(seed);
    case kTaxAfterSum: return TaxAfterSum(seed);
    case kCorrection: return Correction(seed);
    case kDiscountColumn: return DiscountColumn(seed);
    case kCreditTitle: return CreditTitle(seed);
    default: return Viewer(seed);
    }
}

}  // namespace beleg_fab
