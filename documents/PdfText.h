#pragma once
// CPdfText: the text runs of a PDF receipt with their page positions, and
// the rules that read a booking's values from them: the receipt date, the
// amounts and the VAT rate. Nothing here fails: "nothing found" is the
// empty date, 0 or an empty text.
//
// Texts are Windows-1252. The page text handed to AddPageText is UTF-8,
// one line per run: comma-separated fields with x in field 0, the base line
// y in field 1 (points, origin bottom left) and the text in field 5.
#include <cstdint>

#include "foundation/Datum.h"
#include "foundation/MyArrays.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

struct EmbededFileItem {
    int index = 0;      ///< 1-based number of the file in the document
    CString name;       ///< file-name part
    int value = 0;      ///< size of the file in bytes
};
using EmbededFileArray = std::vector<EmbededFileItem>;

class CPdfText : public CMyStringArray {
public:
    CPdfText();
    ~CPdfText() override;

    /// Appends the runs of page \p page (from 0) of \p pageText.
    void AddPageText(const char* pageText, int page);
    int GetRunCount() const { return m_texts.GetSize(); }
    void RemoveAllRuns();

    /// Largest amount of any number format (0 = none); appends every amount
    /// read as "%d" hundredths to the own entries.
    int FindMaxBetrag();
    /// Largest amount in the user's number format with exactly two
    /// decimals (0 = none).
    int FindRechnungsBetrag() const;
    /// VAT rate in hundredths of a percent: 19 % anywhere wins, else 7 %,
    /// else the first rate from 2,01 to 29,99 %; 0 = none.
    int FindMwStSatz() const;
    /// The run under or nearest to (x, y) on \p page (-1 = every page).
    CString GetTextAt(int page, int x, int y) const;

    // Readings for a new booking and the documents inbox that prefer what
    // the receipt labels. Labels and the other words they look for count as
    // whole words only, also where the text layer cut a word ("Br
    // uttosumme", "Liefer schein-Datum", "Mehr wertsteuer"); numeric dates
    // are read in the order the page's other dates or its language settle
    // (an English page writing 11/03/2017 puts the month first), and month
    // names are read in German, English and French.
    /// The date after or under an invoice-date label ("Rechnungsdatum"
    /// before "Datum", "Invoice date", "Date de facture"), else after a
    /// weak "vom", "dated" or "du" on a line that names the receipt itself
    /// ("Rechnung Nr. 17 vom ...", its title line first); never a delivery,
    /// due or referenced paper's date ("zur Rechnung 4711 vom", "Preisliste
    /// vom"), nor a stamp of the program that rendered the page; else the
    /// first date that is not labelled as one of those; else the first
    /// outside the payment terms; else FindBelegDatum. Day 0 = none.
    CDatum FindRechnungsDatum() const;
    /// The gross total in hundredths, negative for a credit note: the amount
    /// after a total label, or under one that heads no column of several
    /// rows; what is to be paid ("zu zahlen", "Amount due", "Net à payer")
    /// beating the gross total ("Gesamtbetrag", "Korrekturbetrag", "Total
    /// TTC") and that a plain "Summe" or "Total"; but a sum followed by a
    /// tax line is net, and the larger sum after the tax wins. A label is
    /// whole: "Gesamtbetrag der Zu-/Abschläge" is none. Else the largest
    /// amount. 0 = none.
    int FindBruttoBetrag() const;
    /// The rate of the receipt read from its VAT lines ("USt", "MwSt",
    /// "VAT", "TVA" ...) and from rate columns whose own head names VAT:
    /// the one rate named, or for several rates the one with the largest
    /// VAT amount next to it, an item row's rate only when no VAT line
    /// names one (a cash discount's, a rebate's or an insurance tax's
    /// percentage is none); 0 for 0 % or a receipt that says it is
    /// tax-exempt; -1 when it names no VAT rate.
    int FindUstSatz() const;

    CMyStringArray m_texts;       ///< one trimmed, non-empty text per run
    CMyDWordArray m_positions;    ///< y << 16 | x, points from the bottom left
    CMyDWordArray m_pages;        ///< page of each run, from 0
    EmbededFileArray m_embeddedFiles;
    CString m_fileName;

private:
    int RunX(int i) const { return int(m_positions.GetAt(i) & 0xFFFF); }
    int RunY(int i) const { return int(m_positions.GetAt(i) >> 16); }
    /// The text that stands after run \p i's label \p labelEnd: the rest of
    /// the run, then the runs on the same line to its right (their base
    /// line up to 7 points lower).
    CString TextAfterLabel(int i, int labelEnd) const;
};

/// Latest date written in the receipt; the empty date when there is none.
CDatum FindBelegDatum(const CPdfText& text);
/// One word read as a date (8 to 10 characters, day and month first or
/// month first as the date-format setting says).
bool ParseDatumWord(const CString& word, CDatum& datum);
/// Takes the next blank-separated word off \p rest.
CString TakeNextWord(CString& rest);
/// Reads the next amount of any number format off \p rest (12,50 12.50
/// 1.234,56); false when there is none. A date is none: the "20.09" of
/// 20.09.2018 is skipped with its year.
bool ReadAnyAmount(CString& rest, int& betrag);
/// The next amount text in the user's number format off \p rest, without
/// group separators; empty when none stands.
CString ReadLocaleAmountText(CString& rest);

/// What a receipt PDF says for a new booking.
struct BelegWerte {
    CDatum datum;       ///< day 0 = none found
    int brutto = 0;     ///< gross total in hundredths, negative for a credit note
    int ustSatz = 0;    ///< hundredths of a percent; 0 also when none was read
    bool ustSatzGelesen = false;  ///< a rate was read: 0 % is one
};
/// What the text of a receipt says; the one reading of the booking from a
/// PDF and of the documents inbox.
void ReadBelegWerte(const CPdfText& text, BelegWerte& werte);
/// Reads the receipt \p file; false when it is no readable PDF (the values
/// then stay empty).
bool ReadBelegWerte(const CString& file, BelegWerte& werte);
