/*
 * Writes bookings as a DATEV booking batch: a text file with semicolons between the fields, made
 * of a header line, a line of column headings and one line per booking. Open checks file name and
 * period, creates the file and writes the first two lines; WriteBuchung then adds one booking per
 * call, and Close ends the file. A booking that cannot be expressed is collected in m_fehler
 * instead of written, and the export goes on until Close shows the list and returns false. The
 * period in m_von and m_bis must be set before Open, since the header and the year checks use it.
 */
#include "evaluations/DatevExport.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>

#include "cashbook/Buchung.h"
#include "evaluations/ExportText.h"
#include "foundation/FilePath.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"

namespace {

// The column headings of the booking batch, in file order (Windows-1252).
const char* const kHeadings[CDatevExport2::kColumns] = {
    "Umsatz (ohne Soll/Haben-Kz)", "Soll/Haben-Kennzeichen", "WKZ Umsatz", "Kurs", "Basis-Umsatz",
    "WKZ Basis-Umsatz", "Konto", "Gegenkonto (ohne BU-Schl\xFCssel)", "BU-Schl\xFCssel", "Belegdatum",
    "Belegfeld 1", "Belegfeld 2", "Skonto", "Buchungstext", "Postensperre", "Diverse Adressnummer",
    "Gesch\xE4" "ftspartnerbank", "Sachverhalt", "Zinssperre", "Beleglink", "Beleginfo - Art 1",
    "Beleginfo - Inhalt 1", "Beleginfo - Art 2", "Beleginfo - Inhalt 2", "Beleginfo - Art 3",
    "Beleginfo - Inhalt 3", "Beleginfo - Art 4", "Beleginfo - Inhalt 4", "Beleginfo - Art 5",
    "Beleginfo - Inhalt 5", "Beleginfo - Art 6", "Beleginfo - Inhalt 6", "Beleginfo - Art 7",
    "Beleginfo - Inhalt 7", "Beleginfo - Art 8", "Beleginfo - Inhalt 8", "KOST1 - Kostenstelle",
    "KOST2 - Kostenstelle", "Kost-Menge", "EU-Land u. UStID", "EU-Steuersatz", "Abw. Versteuerungsart",
    "Sachverhalt L+L", "Funktionserg\xE4nzung L+L", "BU 49 Hauptfunktionstyp", "BU 49 Hauptfunktionsnummer",
    "BU 49 Funktionserg\xE4nzung", "Zusatzinformation - Art 1", "Zusatzinformation- Inhalt 1",
    "Zusatzinformation - Art 2", "Zusatzinformation- Inhalt 2", "Zusatzinformation - Art 3",
    "Zusatzinformation- Inhalt 3", "Zusatzinformation - Art 4", "Zusatzinformation- Inhalt 4",
    "Zusatzinformation - Art 5", "Zusatzinformation- Inhalt 5", "Zusatzinformation - Art 6",
    "Zusatzinformation- Inhalt 6", "Zusatzinformation - Art 7", "Zusatzinformation- Inhalt 7",
    "Zusatzinformation - Art 8", "Zusatzinformation- Inhalt 8", "Zusatzinformation - Art 9",
    "Zusatzinformation- Inhalt 9", "Zusatzinformation - Art 10", "Zusatzinformation- Inhalt 10",
    "Zusatzinformation - Art 11", "Zusatzinformation- Inhalt 11", "Zusatzinformation - Art 12",
    "Zusatzinformation- Inhalt 12", "Zusatzinformation - Art 13", "Zusatzinformation- Inhalt 13",
    "Zusatzinformation - Art 14", "Zusatzinformation- Inhalt 14", "Zusatzinformation - Art 15",
    "Zusatzinformation- Inhalt 15", "Zusatzinformation - Art 16", "Zusatzinformation- Inhalt 16",
    "Zusatzinformation - Art 17", "Zusatzinformation- Inhalt 17", "Zusatzinformation - Art 18",
    "Zusatzinformation- Inhalt 18", "Zusatzinformation - Art 19", "Zusatzinformation- Inhalt 19",
    "Zusatzinformation - Art 20", "Zusatzinformation- Inhalt 20", "St\xFC" "ck", "Gewicht", "Zahlweise",
    "Forderungsart", "Veranlagungsjahr", "Zugeordnete F\xE4lligkeit", "Skontotyp", "Auftragsnummer",
    "Buchungstyp", "Ust-Schl\xFCssel (Anzahlungen)", "EU-Land (Anzahlungen)", "Sachverhalt L+L (Anzahlungen)",
    "EU-Steuersatz (Anzahlungen)", "Erl\xF6skonto (Anzahlungen)", "Herkunft-Kz", "Buchungs GUID", "KOST-Datum",
    "Mandatsreferenz", "Skontosperre", "Gesellschaftername", "Beteiligtennummer", "Identifikationsnummer",
    "Zeichnernummer", "Postensperre bis", "Bezeichnung SoBil-Sachverhalt", "Kennzeichen SoBil-Buchung",
    "Festschreibung", "Leistungsdatum", "Datum Zuord.Steuerperiode",
};

// Columns (1-based) that start every row empty; all others hold "".
constexpr int kEmptyColumns[] = {1,  4,  5,  7,  8,  10, 13, 15, 17,  18,  19,  39,  41,  43,  44,  45,  46, 47,
                                 88, 89, 90, 92, 93, 94, 97, 99, 100, 101, 104, 106, 108, 111, 113, 114, 115, 116};

// An empty text field is written as two quotation marks, an empty number or date field as nothing
// at all.
const CString kEmptyQuoted("\"\"");

// A number typed by the user that stands unquoted in the header: nothing
// that could end the field or the line.
CString UnquotedField(const CString& text, int maxLength)
{
    // Strips first and cuts afterwards, so that the limit counts only characters that are kept:
    // "12;3456" with a limit of 5 gives "12345".
    CString s(text);
    for (char c : {';', '"', '\r', '\n'})
        s.Remove(c);
    return s.Left(maxLength);
}

// The days of the lowered rates of 2020 (16 % and 5 %), in which DATEV's
// keys stand for other rates than before and after.
constexpr int32_t kSenkungVon = 20200701;
// Dates are compared as plain numbers, so the neighbours of these bounds need not be real days:
// kSenkungBis + 1 is 20201232, which lies below 20210101, and kSenkungVon - 1 is 20200700, above
// 20200630.
constexpr int32_t kSenkungBis = 20201231;
constexpr int32_t kImmer = 0;
constexpr int32_t kNie = 99999999;

// The BU keys by VAT rate, kind of booking and booking date, as DATEV's key
// table gives them; the only place they are kept. A rate without a row for
// its kind and date has no key: such a booking is not written but listed in
// the batch's error report.
const CDatevSteuerSchluessel kSteuerSchluessel[] = {
    // Before and after the half year of the lowered rates.
    {700, DatevVorgang::Umsatz, kImmer, kSenkungVon - 1, "2"},
    {1900, DatevVorgang::Umsatz, kImmer, kSenkungVon - 1, "3"},
    {1600, DatevVorgang::Umsatz, kImmer, kSenkungVon - 1, "5"},
    {700, DatevVorgang::Vorsteuer, kImmer, kSenkungVon - 1, "8"},
    {1900, DatevVorgang::Vorsteuer, kImmer, kSenkungVon - 1, "9"},
    {1600, DatevVorgang::Vorsteuer, kImmer, kSenkungVon - 1, "7"},
    {700, DatevVorgang::Erwerb, kImmer, kSenkungVon - 1, "18"},
    {1900, DatevVorgang::Erwerb, kImmer, kSenkungVon - 1, "19"},
    {1600, DatevVorgang::Erwerb, kImmer, kSenkungVon - 1, "17"},
    {700, DatevVorgang::Umsatz, kSenkungBis + 1, kNie, "2"},
    {1900, DatevVorgang::Umsatz, kSenkungBis + 1, kNie, "3"},
    {1600, DatevVorgang::Umsatz, kSenkungBis + 1, kNie, "5"},
    {500, DatevVorgang::Umsatz, kSenkungBis + 1, kNie, "4"},
    {700, DatevVorgang::Vorsteuer, kSenkungBis + 1, kNie, "8"},
    {1900, DatevVorgang::Vorsteuer, kSenkungBis + 1, kNie, "9"},
    {1600, DatevVorgang::Vorsteuer, kSenkungBis + 1, kNie, "7"},
    {500, DatevVorgang::Vorsteuer, kSenkungBis + 1, kNie, "6"},
    {700, DatevVorgang::Erwerb, kSenkungBis + 1, kNie, "18"},
    {1900, DatevVorgang::Erwerb, kSenkungBis + 1, kNie, "19"},
    {1600, DatevVorgang::Erwerb, kSenkungBis + 1, kNie, "17"},
    {500, DatevVorgang::Erwerb, kSenkungBis + 1, kNie, "16"},
    // 1.7.-31.12.2020: the usual keys carry the lowered rates, and the
    // full rates have keys of their own.
    {500, DatevVorgang::Umsatz, kSenkungVon, kSenkungBis, "2"},
    {1600, DatevVorgang::Umsatz, kSenkungVon, kSenkungBis, "3"},
    {700, DatevVorgang::Umsatz, kSenkungVon, kSenkungBis, "4"},
    {1900, DatevVorgang::Umsatz, kSenkungVon, kSenkungBis, "5"},
    {500, DatevVorgang::Vorsteuer, kSenkungVon, kSenkungBis, "8"},
    {1600, DatevVorgang::Vorsteuer, kSenkungVon, kSenkungBis, "9"},
    {700, DatevVorgang::Vorsteuer, kSenkungVon, kSenkungBis, "6"},
    {1900, DatevVorgang::Vorsteuer, kSenkungVon, kSenkungBis, "7"},
    {500, DatevVorgang::Erwerb, kSenkungVon, kSenkungBis, "18"},
    {1600, DatevVorgang::Erwerb, kSenkungVon, kSenkungBis, "19"},
    {700, DatevVorgang::Erwerb, kSenkungVon, kSenkungBis, "16"},
    {1900, DatevVorgang::Erwerb, kSenkungVon, kSenkungBis, "17"},
};

// Gives the date as the number yyyymmdd, so that comparing numbers compares dates: 1 July 2020
// becomes 20200701.
int32_t DatumZahl(const CDatum& datum)
{
    return datum.GetYear() * 10000 + datum.GetMonth() * 100 + datum.GetDay();
}

}  // namespace

// ---- tax keys ---------------------------------------------------------------------------

std::span<const CDatevSteuerSchluessel> GetDatevSteuerSchluessel()
{
    // The span points into a static table and stays valid for the whole run.
    return kSteuerSchluessel;
}

// Rates are in hundredths of a percent, and both ends of a row's date range belong to it. Sales at
// 1900 give "5" on 15 August 2020 and "3" on 15 January 2021. The result is nullptr when no row
// fits, such as 500 before July 2020; callers must keep that apart from an empty key.
const char* FindDatevSteuerSchluessel(int32_t satz, DatevVorgang vorgang, const CDatum& datum)
{
    const int32_t tag = DatumZahl(datum);
    for (const CDatevSteuerSchluessel& k : kSteuerSchluessel)
        if (k.m_satz == satz && k.m_vorgang == vorgang && tag >= k.m_von && tag <= k.m_bis)
            return k.m_schluessel;
    return nullptr;
}

// Gives the rate that an account with a fixed rate stands for on the day of the booking: in the
// half year of the lowered rates 1900 becomes 1600 and 700 becomes 500. Other rates and other days
// leave it as it is.
int32_t GetDatevAutomatikSatz(int32_t kontoSatz, const CDatum& datum)
{
    const int32_t tag = DatumZahl(datum);
    if (tag < kSenkungVon || tag > kSenkungBis)
        return kontoSatz;
    return kontoSatz == 1900 ? 1600 : kontoSatz == 700 ? 500 : kontoSatz;
}

// ---- CDatevKontoMap --------------------------------------------------------------------

void CDatevKontoMap::Add(int32_t konto, int32_t ersatz)
{
    // The two arrays belong together by index, so an entry must always be added to both.
    m_konten.Add(DWORD(konto));
    m_ersatz.Add(DWORD(ersatz));
}

int32_t CDatevKontoMap::Map(int32_t konto) const
{
    // The first entry for an account wins over later ones, and an account without an entry stands
    // for itself.
    for (int i = 0; i < m_konten.GetSize() && i < m_ersatz.GetSize(); ++i)
        if (int32_t(m_konten[i]) == konto)
            return int32_t(m_ersatz[i]);
    return konto;
}

// ---- CDatevExport ----------------------------------------------------------------------

bool CDatevExport::ShowErrorNumber(int code)
{
    // Code 0 means success and shows nothing; any other code is put into the message, and the
    // result is false.
    if (code == 0)
        return true;
    CString text;
    FormatStringId(text, 260, code);
    ShowHtmlMessage(text, MB_ICONINFORMATION);
    return false;
}

// These four do nothing and report success.
bool CDatevExport::Open(const CString&) { return true; }
bool CDatevExport::WriteBuchung(const CBuchung&, BOOL, BOOL, const CDatevKontoMap&) { return true; }
bool CDatevExport::Close() { return true; }
bool CDatevExport::Supports(int, int) { return true; }

// ---- CDatevExport2 ---------------------------------------------------------------------

CDatevExport2::CDatevExport2()
{
    // The order of the headings fixes the column numbers, which SetCell looks up in m_headings.
    for (const char* heading : kHeadings)
        m_headings.Add(CString(heading));
    m_row.SetSize(kColumns);
    // The headings are Windows-1252 bytes, so the file is written in ANSI mode.
    m_file.m_writeMode = CUniStdioFile::writeAnsi;
}

CDatevExport2::~CDatevExport2() = default;

// Error numbers are ignored here; this class reports its failures through ShowError and m_fehler.
bool CDatevExport2::ShowErrorNumber(int) { return true; }

bool CDatevExport2::Supports(int, int flag) { return flag == 0; }

CString CDatevExport2::GetCaption() const
{
    CZeitraum z;
    z.InitDMY(m_von.GetStoredDay(), m_von.GetMonth(), m_von.GetYear(), m_bis.GetStoredDay(), m_bis.GetMonth(),
              m_bis.GetYear());
    return z.GetCaption();
}

CString CDatevExport2::DefaultFileName() const
{
    // The name carries the prefix and the extension that Open insists on.
    CString name = MakeSafeName(GetCaption());
    name.Replace(' ', '_');
    return "EXTF_" + name + ".csv";
}

CString CDatevExport2::Quote(const CString& text)
{
    CString s(text);
    // Inner quotation marks are dropped, not doubled, so that the text cannot end its own field. A
    // semicolon may stay: a"b;c becomes "ab;c".
    s.Remove('"');
    return "\"" + s + "\"";
}

bool CDatevExport2::ShowError(UINT id)
{
    CString text;
    text.Format("%s<br><br>%s", LoadStringId(467).GetString(), LoadStringId(id).GetString());
    ShowHtmlMessage(text, MB_ICONWARNING);
    // Always false, so that callers can show the message and give up in one statement.
    return false;
}

bool CDatevExport2::Open(const CString& path)
{
    m_path = path;
    // The name is checked before the disk is touched, so a refused name leaves an existing file as
    // it was. Upper and lower case count as equal.
    if (GetFileNamePart(path).Left(5).CompareNoCase("EXTF_") != 0)
        return ShowError(465);
    if (path.GetLength() < 4 || path.Right(4).CompareNoCase(".csv") != 0)
        return ShowError(466);
    m_fehler.RemoveAll();
    // A batch covers one year: the header names a single fiscal year, and the rows carry day and
    // month only. A year of 0 counts as not set and is not compared.
    if (m_von.GetYear() > 0 && m_bis.GetYear() > 0 && m_von.GetYear() != m_bis.GetYear())
        return ShowError(30480);
    if (m_file.IsOpen())
        m_file.Close();
    // Creating the file empties one that already has this name.
    if (!m_file.Open(path, CUniStdioFile::modeCreate | CUniStdioFile::modeWrite | CUniStdioFile::typeText))
        return ShowError(468);
    // The methods that write have already shown their message, so only the file is closed here.
    if (!WriteHeader() || !WriteHeadings()) {
        m_file.Close();
        return false;
    }
    return true;
}

bool CDatevExport2::Close()
{
    // Nothing is open after a failed Open or an earlier Close; that counts as success.
    if (!m_file.IsOpen())
        return true;
    // The last lines reach the disk only now: a failure here loses data.
    if (!m_file.Close())
        return ShowError(468);
    // The file is complete at this point except for the listed bookings, so false here does not
    // mean that it is missing.
    if (m_fehler.GetSize() > 0) {
        CString text;
        text.Format("%s<br><br>%s", LoadStringId(467).GetString(), LoadStringId(30481).GetString());
        for (int i = 0; i < m_fehler.GetSize(); ++i)
            text += "<br>" + m_fehler[i];
        ShowHtmlMessage(text, MB_ICONWARNING);
        return false;
    }
    return true;
}

void CDatevExport2::AddFehler(const CBuchung& b, const CString& grund)
{
    CString line;
    // Date, amount and the first 40 characters of the text let the user find the booking; the
    // reason follows.
    line.Format("%s %s '%s': %s", b.m_datum.FormatDotted().GetString(), FormatBetragPlain(b.m_betrag).GetString(),
                SplitExportText(b.m_text).m_text.Left(40).GetString(), grund.GetString());
    m_fehler.Add(line);
}

bool CDatevExport2::WriteLine(const CStringArray& cells)
{
    std::string line;
    line.reserve(512);
    for (int i = 0; i < cells.GetSize(); ++i) {
        if (i > 0)
            line += ';';
        // Cells go out unchanged, so a caller must have quoted those that need it.
        line += cells[i].view();
    }
    line += '\n';
    m_file.WriteString(line.c_str());
    // The result of the write is read from the file object's state, not from WriteString.
    if (!m_file.IsOpen() || m_file.HasError())
        return ShowError(468);
    return true;
}

bool CDatevExport2::SetCell(const char* heading, const CString& value)
{
    // Finds the column by its heading, ignoring case, and remembers the number so that the
    // headings are searched once per name. The headings must therefore not change after the first
    // call.
    const std::string name = heading ? heading : "";
    auto known = m_spalteNachName.find(name);
    if (known == m_spalteNachName.end()) {
        int column = -1;
        for (int i = 0; i < m_headings.GetSize() && column < 0; ++i)
            if (m_headings[i].CompareNoCase(name.c_str()) == 0)
                column = i;
        // An unknown heading is remembered too, as -1, and gives false each time.
        known = m_spalteNachName.emplace(name, column).first;
    }
    if (known->second < 0 || known->second >= m_row.GetSize())
        return false;
    m_row[known->second] = value;
    return true;
}

bool CDatevExport2::WriteHeader()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions below. The clock gives whole
    // seconds, so the last three digits are fixed zeros.
    localtime_r(&now, &local);
    CString created;
    created.Format("%04d%02d%02d%02d%02d%02d000", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min, local.tm_sec);

    int year = m_von.GetYear();
    // Completes years given with two digits: 24 becomes 2024 and 75 becomes 1975. Years from 100
    // on are not touched here.
    if (year >= 0 && year <= 50)
        year += 2000;
    else if (year > 50 && year < 100)
        year += 1900;
    if (year > 2100)
        year = 0;

    CStringArray f;
    auto add = [&f](const CString& s) { f.Add(s); };
    auto num = [](int v) {
        CString s;
        s.Format("%d", v);
        return s;
    };
    // The first three characters in capitals, so "eur" is written as "EUR".
    CString waehrung = GetWaehrung().Left(3);
    waehrung.MakeUpper();
    CString fiscal, from, to;
    fiscal.Format("%04d0101", year);
    from.Format("%04d%02d%02d", m_von.GetYear(), m_von.GetMonth(), m_von.GetStoredDay());
    to.Format("%04d%02d%02d", m_bis.GetYear(), m_bis.GetMonth(), m_bis.GetStoredDay());

    // The fields count by position: an empty one must be added as well, or those after it move up.
    // Texts are quoted and numbers stand bare; the numbers at the line ends help to keep count.
    add(Quote("EXTF"));                      // 1
    add(num(m_formatVersion));               // 2
    add(num(21));                            // 3
    add(Quote("Buchungsstapel"));            // 4
    add(num(m_kategorieVersion));            // 5
    add(created);                            // 6
    add("");                                 // 7
    for (int i = 8; i <= 10; ++i)
        add(kEmptyQuoted);
    add(UnquotedField(m_berater, 7));        // 11
    add(UnquotedField(m_mandant, 5));        // 12
    add(fiscal);                             // 13
    // The same length to which KontoText fills up the account numbers of the rows; the two must
    // agree.
    add(num(m_kontoLaenge));                 // 14
    add(from);                               // 15
    add(to);                                 // 16
    // Cut before quoting, so that the closing quotation mark is never lost.
    add(Quote(GetCaption().Left(27)));       // 17
    add(kEmptyQuoted);                       // 18
    add("1");                                // 19
    add("0");                                // 20
    // The same flag is repeated in the column "Festschreibung" of each booking.
    add(m_festschreibung ? "1" : "0");       // 21
    add(Quote(waehrung));                    // 22
    add("");                                 // 23
    add(kEmptyQuoted);                       // 24
    add("");                                 // 25
    add("");                                 // 26
    add(kEmptyQuoted);                       // 27
    add("");                                 // 28
    add("");                                 // 29
    add(kEmptyQuoted);                       // 30
    add(kEmptyQuoted);                       // 31
    return WriteLine(f);
}

bool CDatevExport2::WriteHeadings()
{
    // The headings stand unquoted, which works because none of them contains a semicolon.
    return WriteLine(m_headings);
}

void CDatevExport2::ResetRow()
{
    // Clears what the previous booking left behind, since WriteBuchung sets only some of the
    // columns.
    m_row.SetSize(kColumns);
    for (int i = 0; i < kColumns; ++i)
        m_row[i] = kEmptyQuoted;
    // The list counts from 1 and the array from 0: column 10, the document date, is m_row[9].
    for (int column : kEmptyColumns)
        m_row[column - 1].Empty();
}

CString CDatevExport2::KontoText(int32_t konto, const CDatevKontoMap& map) const
{
    // The replacement comes first, so that a replacement of 0 also becomes 1.
    konto = map.Map(konto);
    if (konto == 0)
        konto = 1;
    CString text;
    // At least four digits with zeros in front, then zeros behind up to m_kontoLaenge: at length 6
    // account 1200 gives "120000" and account 70 gives "007000". A number that is already longer
    // stays uncut.
    text.Format("%04d", konto);
    while (text.GetLength() < m_kontoLaenge)
        text += '0';
    return text;
}

// Returns false only when writing fails. A booking that is left out goes to m_fehler and gives
// true, so that the caller carries on with the next one. These checks come before m_row is
// touched.
bool CDatevExport2::WriteBuchung(const CBuchung& b, BOOL einnahme, BOOL automatik, const CDatevKontoMap& map)
{
    const CString konto = KontoText(b.m_finanzkonto, map);
    const CString gegenkonto = KontoText(b.m_gegenkonto, map);

    CString beleg;
    if (b.m_belegnummer > 0)
        beleg = FormatZahlEinheit(b.m_belegnummer).Left(12);

    const CExportText text = SplitExportText(b.m_text);
    const CString rowText = text.m_text.Left(58);

    CString land;
    // The country is needed only when the text holds no VAT id, since both go into the same
    // column.
    if (text.m_ustId.IsEmpty() && b.m_euLand >= 0) {
        EuLandArray& laender = GetEuLandArray();
        // The table of countries is loaded when the first booking needs it.
        if (laender.GetSize() == 0)
            laender.Load();
        land = laender.FindById(b.m_euLand).m_code;
        land.MakeUpper();
    }

    // The document date is written without a year, so a booking from another year would be read as
    // one of this batch's year.
    if (m_von.GetYear() > 0 && b.m_datum.GetYear() != m_von.GetYear()) {
        CString grund;
        FormatStringId(grund, 30483, m_von.GetYear());
        AddFehler(b, grund);
        return true;
    }

    CString buKey, euSatz;
    if (automatik) {
        // DATEV books the account's own rate on it: a booking at another
        // rate would get the wrong VAT there without a word.
        const CKontenVerzeichnis& konten = GetKontenVerzeichnis();
        // The rate is compared only for a known account and a booking without EU country or VAT
        // id.
        if (const int i = konten.FindIndex(b.m_gegenkonto); i >= 0 && land.IsEmpty() && text.m_ustId.IsEmpty()) {
            // An account at 1900 expects 1600 on 15 August 2020, so a booking at 1900 on that day
            // is listed and not written.
            const int32_t kontoSatz = GetDatevAutomatikSatz(konten.GetAt(i).m_ustSatz, b.m_datum);
            if (b.m_ustSatz != kontoSatz) {
                CString grund;
                FormatStringId(grund, 30750, FormatBetragPlain(b.m_ustSatz).GetString(),
                               FormatBetragPlain(kontoSatz).GetString());
                AddFehler(b, grund);
                return true;
            }
        }
    } else {
        // An expense with VAT on an account marked m_euSteuerfrei; this case comes before that of
        // the country.
        const bool erwerb = !einnahme && b.m_ustSatz != 0 && GetKontenVerzeichnis().Get(b.m_gegenkonto).m_euSteuerfrei;
        const char* key = nullptr;
        if (erwerb) {
            key = FindDatevSteuerSchluessel(b.m_ustSatz, DatevVorgang::Erwerb, b.m_datum);
        } else if (!land.IsEmpty()) {
            // One key serves all rates here, so the rate goes into a column of its own: 1900 is
            // written as "19,00" and 550 as "5,50".
            key = "44";
            euSatz.Format("%01d,%02d", b.m_ustSatz / 100, std::abs(b.m_ustSatz % 100));
        } else if (b.m_ustSatz == 0 || b.m_ustSatz == 10000) {
            key = "";   // no VAT, or a booking of VAT alone: no key needed
        } else {
            key = FindDatevSteuerSchluessel(b.m_ustSatz, einnahme ? DatevVorgang::Umsatz : DatevVorgang::Vorsteuer,
                                            b.m_datum);
        }
        // Tests the pointer and not the text: an empty key is valid, while nullptr means that the
        // table has no key for this rate and day.
        if (key == nullptr) {
            CString grund;
            FormatStringId(grund, 30482, FormatBetragPlain(b.m_ustSatz).GetString());
            AddFehler(b, grund);
            return true;
        }
        buKey = key;
    }

    // Without printf: the batch has a line per booking.
    const int64_t betrag = std::abs(int64_t(b.m_betrag));
    char zahl[24];
    // The last two digits are the decimals: 123456 gives "1234,56" and 5 gives "0,05". to_chars
    // writes no terminating zero, so the string is built up to the end it returns.
    std::string umsatzText(zahl, std::to_chars(zahl, zahl + sizeof zahl, betrag / 100).ptr);
    umsatzText += ',';
    umsatzText += char('0' + betrag % 100 / 10);
    umsatzText += char('0' + betrag % 10);
    const CString umsatz(umsatzText);

    const int month = b.m_datum.GetMonth();
    // A stored day can lie beyond the end of the month: day 31 in April goes out as 30.
    const int day = std::min(b.m_datum.GetStoredDay(), CDatum::MonthLength(month, b.m_datum.GetYear()));
    CString datum;
    if (day >= 0 && day <= 99 && month >= 0 && month <= 99) {
        // Day and month with two digits each: 5 March gives "0503". The array has no terminating
        // zero, so its length is passed along.
        const char tagMonat[4] = {char('0' + day / 10), char('0' + day % 10), char('0' + month / 10),
                                  char('0' + month % 10)};
        datum = CString(tagMonat, 4);
    } else {
        datum.Format("%02d%02d", day, month);
    }

    // From here on nothing is rejected any more, and the row can be filled.
    ResetRow();
    SetCell("Umsatz (ohne Soll/Haben-Kz)", umsatz);
    // The amount was written without its sign, so this column carries it; zero counts as "S".
    SetCell("Soll/Haben-Kennzeichen", Quote(b.m_betrag >= 0 ? "S" : "H"));
    SetCell("Konto", konto);
    SetCell("Gegenkonto (ohne BU-Schl\xFCssel)", gegenkonto);
    SetCell("BU-Schl\xFCssel", Quote(buKey));
    SetCell("Belegdatum", datum);
    SetCell("Belegfeld 1", Quote(beleg));
    SetCell("Buchungstext", Quote(rowText));
    // A VAT id from the text takes precedence; the country stands here only without one.
    SetCell("EU-Land u. UStID", Quote(text.m_ustId.IsEmpty() ? land : text.m_ustId));
    SetCell("EU-Steuersatz", euSatz);
    SetCell("Festschreibung", m_festschreibung ? "1" : "0");
    return WriteLine(m_row);
}
