/*
 * Writes a folder of files for a tax audit: an XML index, two CSV files and the DTD.
 * WriteGdpduJournal reads the stored bookings, picks those asked for and hands pointers to them to
 * WriteGdpduExport. That function defines the two tables, copies them into a GdpuTableArray,
 * writes the index, then fills rows and writes one CSV file per table. The same GdpuTable drives
 * both outputs, so the columns the index describes and the cells in the data files share one
 * order. Row fields are found by column name, which ties the Fill functions to the Define
 * functions.
 */
#include "evaluations/GdpduExport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include "cashbook/Buchung.h"
#include "evaluations/ExportText.h"
#include "foundation/CodePage.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/MyArrays.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SqlItem.h"
#include "foundation/Translate.h"
#include "foundation/UniStdioFile.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"

namespace {

// Named in the DOCTYPE line of the index and used for the copied file, so both must stay the same
// text.
constexpr const char* kDtdName = "gdpdu-01-08-2002.dtd";

CString Fmt1(const char* format, const CString& value)
{
    CString s;
    s.Format(format, value.GetString());
    return s;
}

// \p utf8 cut to at most 250 bytes, before a lead byte.
CString CutUtf8(const CString& utf8)
{
    if (utf8.GetLength() <= 250)
        return utf8;
    // If a two-byte character fills bytes 249 and 250, byte 250 is a continuation byte and the cut
    // moves to 249, dropping the character whole.
    int cut = 250;
    // Step back over continuation bytes so the cut falls before a lead byte.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return utf8.Left(cut);
}

}  // namespace

CString GdpduXmlEscape(const char* text)
{
    CString s(text);
    s.Remove('\r');
    s.Remove('\n');
    // The ampersand goes first; done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    s.Replace("&", "&amp;");
    s.Replace("\"", "&quot;");
    s.Replace(">", "&gt;");
    s.Replace("<", "&lt;");
    // The limit counts UTF-8 bytes, so the conversion comes before the cut: an umlaut takes two of
    // the 250.
    const CString utf8 = AnsiToUtf8(s);
    if (utf8.GetLength() <= 250)
        return utf8;
    CString head = CutUtf8(utf8);
    // Nor inside an entity: a cut "&am" would not be XML.
    const int amp = head.ReverseFind('&');
    // Each "&" left at this point opens an entity, so a last one without a ";" behind it was cut.
    // An "&amp;" that starts at byte 247 keeps only three of its bytes, and the text then ends at
    // 247 bytes.
    if (amp >= 0 && head.Find(';', amp) < 0)
        head.Truncate(amp);
    return head;
}

CString GdpduCsvText(const char* text)
{
    CString s(text);
    s.Remove('\r');
    s.Remove('\n');
    s.Replace("\"", "\"\"");
    CString head = CutUtf8(AnsiToUtf8(s));
    // Nor between the two quotes of a pair: an odd run of quotes at the end
    // lost its partner.
    int quotes = 0;
    while (quotes < head.GetLength() && head[head.GetLength() - 1 - quotes] == '"')
        ++quotes;
    // Quotes were doubled above, so an uncut run has even length. With 249 letters and one quote
    // the doubled text has 251 bytes, the cut leaves one quote, and dropping it gives the 249
    // letters; a lone quote would otherwise pair with the closing quote of the cell.
    if (quotes % 2 != 0)
        head.Truncate(head.GetLength() - 1);
    return head;
}

CString GdpduColumnType(int kind)
{
    // The array follows the numbers of GdpduColumnKind, so a new kind needs an entry here and a
    // higher upper limit below; kind 9 gives the entry of 4.
    static const char* const kTypes[5] = {
        "<Numeric/>",
        "<AlphaNumeric/>",
        "<Numeric/>",
        "<Date><Format>YYYY-MM-DD</Format></Date>",
        "<Numeric><Accuracy>2</Accuracy></Numeric>",
    };
    return CString(kTypes[std::clamp(kind, 0, 4)]);
}

// ---- GdpuTable -------------------------------------------------------------------------

void GdpuTable::Clear()
{
    m_name.Empty();
    m_description.Empty();
    m_columnNames.RemoveAll();
    m_columnKinds.clear();
    m_columnDescriptions.RemoveAll();
    m_foreignKeys.RemoveAll();
    m_validity.InitDMY(0, 0, 0, 0, 0, 0);
    m_validity.SetOpenEnd(false);
}

// AddTable stores its tables through this method, so a member added to the class must be copied
// here too or it is missing from the export.
void GdpuTable::CopyFrom(const GdpuTable& other)
{
    if (this == &other)
        return;
    m_name = other.m_name;
    m_columnNames.Copy(other.m_columnNames);
    m_columnKinds = other.m_columnKinds;
    m_columnDescriptions.Copy(other.m_columnDescriptions);
    m_foreignKeys.Copy(other.m_foreignKeys);
    m_description = other.m_description;
    m_validity = other.m_validity;
}

void GdpuTable::AddColumn(const char* name, int kind, const char* description, const char* foreignKey)
{
    const int column = m_columnNames.GetSize();
    m_columnNames.Add(CString(name));
    // The side arrays are brought to the length the name array had before this column, so that the
    // new entries land on the same index even if an array was shorter or longer.
    m_columnKinds.resize(size_t(column), 0);
    m_columnKinds.push_back(kind);
    m_columnDescriptions.SetSize(column);
    m_columnDescriptions.Add(CString(description));
    m_foreignKeys.SetSize(column);
    m_foreignKeys.Add(CString(foreignKey));
}

int GdpuTable::GetColumnKind(int column) const
{
    return column >= 0 && size_t(column) < m_columnKinds.size() ? m_columnKinds[size_t(column)] : 0;
}

int GdpuTable::WriteTableXml(CStringArray& lines) const
{
    if (m_columnNames.IsEmpty())
        return 0;
    lines.Add("<Table>");
    // WriteGdpduExport must save the data file under this same name, in the folder of the index.
    lines.Add(Fmt1("<URL>%s</URL>", GdpduXmlEscape(m_name + ".csv")));
    lines.Add(Fmt1("<Name>%s</Name>", GdpduXmlEscape(m_name)));
    lines.Add(Fmt1("<Description>%s</Description>", GdpduXmlEscape(m_description)));
    // The caption is a program text, but it must reach the file as UTF-8 too.
    lines.Add(Fmt1("<!-- %s -->", AnsiToUtf8(m_validity.GetCaption())));
    lines.Add("<Validity>");
    lines.Add("<Range>");
    lines.Add(Fmt1("<From>%s</From>", m_validity.GetFrom().FormatIso()));
    lines.Add(Fmt1("<To>%s</To>", m_validity.GetTo().FormatIso()));
    lines.Add("</Range>");
    lines.Add("<Format>YYYY-MM-DD</Format>");
    lines.Add("</Validity>");
    lines.Add("<UTF8/>");
    const CString mark = GetDecimalMark();
    lines.Add(Fmt1("<DecimalSymbol>%s</DecimalSymbol>", GdpduXmlEscape(mark)));
    // The grouping sign must differ from the decimal mark: with "," as mark it is ".", with
    // anything else ",".
    lines.Add(Fmt1("<DigitGroupingSymbol>%s</DigitGroupingSymbol>", CString(mark == "," ? "." : ",")));
    lines.Add("<VariableLength>");
    lines.Add("<ColumnDelimiter>;</ColumnDelimiter>");
    lines.Add("<TextEncapsulator>&quot;</TextEncapsulator>");
    // The data files have no header line, so a reader matches cells to columns by position: this
    // loop and the one in WriteCsv must run through the columns in the same order.
    for (int i = 0; i < m_columnNames.GetSize(); ++i) {
        const bool key = GetColumnKind(i) == kGdpduPrimaryKey;
        lines.Add(key ? "<VariablePrimaryKey>" : "<VariableColumn>");
        lines.Add(Fmt1("<Name>%s</Name>", GdpduXmlEscape(m_columnNames[i])));
        lines.Add(GdpduColumnType(GetColumnKind(i)));
        const CString description = GetStringAt(m_columnDescriptions, i);
        if (!description.IsEmpty())
            lines.Add(Fmt1("<!-- %s -->", GdpduXmlEscape(description)));
        lines.Add(key ? "</VariablePrimaryKey>" : "</VariableColumn>");
    }
    for (int i = 0; i < m_columnNames.GetSize(); ++i) {
        const CString foreignKey = GetStringAt(m_foreignKeys, i);
        if (foreignKey.IsEmpty())
            continue;
        lines.Add("<ForeignKey>");
        lines.Add(Fmt1("<Name>%s</Name>", GdpduXmlEscape(m_columnNames[i])));
        lines.Add(Fmt1("<References>%s</References>", GdpduXmlEscape(foreignKey)));
        lines.Add("</ForeignKey>");
    }
    lines.Add("</VariableLength>");
    lines.Add("</Table>");
    return 1;
}

bool GdpuTable::WriteCsv(const CString& path, const CSqlItemArray& rows) const
{
    CUniStdioFile file;
    file.m_writeMode = CUniStdioFile::writeAnsi;   // the cells are UTF-8 already
    if (!file.Open(path, CUniStdioFile::modeCreate | CUniStdioFile::modeWrite | CUniStdioFile::typeText)) {
        ShowFileErrorBox(path);
        return false;
    }
    // One line at a time, built in place: the bookings table has a line per booking.
    std::string line;
    for (int r = 0; r < rows.GetSize(); ++r) {
        const CSqlItem& row = *rows.GetAt(r);
        line.clear();
        for (int c = 0; c < m_columnNames.GetSize(); ++c) {
            const CString& name = m_columnNames[c];
            if (c > 0)
                line += ';';
            // Only kGdpduText cells are quoted and escaped; the other kinds go out bare, so their
            // content must hold no ";" or line break.
            switch (GetColumnKind(c)) {
            case kGdpduText:
                line += '"';
                line += GdpduCsvText(row.GetText(name)).view();
                line += '"';
                break;
            case kGdpduDate: line += row.GetDatum(name).FormatIso().view(); break;
            case kGdpduBetrag: line += FormatBetragPlain(row.GetLong(name)).view(); break;
            default: line += row.GetText(name).view(); break;
            }
        }
        line += '\n';
        file.WriteString(line.c_str());
    }
    // Buffered lines may reach the disk only on closing, so a full disk can show here first; the
    // result of Close therefore decides as well.
    if (!file.Close()) {
        ShowFileErrorBox(path);
        return false;
    }
    return true;
}

// ---- GdpuTableArray --------------------------------------------------------------------

void GdpuTableArray::InitHeader()
{
    m_mediaNumber = 1;
    m_supplierName.Empty();
    m_location = LoadStringId(29232);
    m_comment = "GDPDU-Export";
}

int GdpuTableArray::AddTable(const GdpuTable& table)
{
    try {
        auto copy = std::make_unique<GdpuTable>();
        copy->CopyFrom(table);
        return Add(std::move(copy));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

const GdpuTable& GdpuTableArray::FindTable(const char* name) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i).m_name.CompareNoCase(name) == 0)
            return GetAt(i);
    // The reference is to a member, so it stays valid as long as the array does, and a caller
    // needs no null check.
    return m_emptyTable;
}

bool GdpuTableArray::WriteIndexXml(const CString& path) const
{
    CStringArray lines;
    lines.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    lines.Add(Fmt1("<!DOCTYPE DataSet SYSTEM \"%s\">", CString(kDtdName)));
    lines.Add("<DataSet>");
    lines.Add("<Version>1.0</Version>");
    lines.Add("<DataSupplier>");
    lines.Add(Fmt1("<Name>%s</Name>", GdpduXmlEscape(m_supplierName)));
    lines.Add(Fmt1("<Location>%s</Location>", GdpduXmlEscape(m_location)));
    lines.Add(Fmt1("<Comment>%s</Comment>", GdpduXmlEscape(m_comment)));
    lines.Add("</DataSupplier>");
    lines.Add("<Media>");
    CString media;
    media.Format("<Name>Datei %d</Name>", m_mediaNumber);
    lines.Add(media);
    for (int i = 0; i < GetSize(); ++i)
        GetAt(i).WriteTableXml(lines);
    lines.Add("</Media>");
    lines.Add("</DataSet>");
    return WriteLinesToFile(lines, path, false);
}

// ---- the export of the bookings --------------------------------------------------------

namespace {

void DefineKonten(GdpuTable& t, const CZeitraum& zeitraum)
{
    t.Clear();
    t.m_name = "Konten";
    t.m_description = "Buchungskonten";
    t.m_validity = zeitraum;
    t.AddColumn("KontoNr", kGdpduPrimaryKey, "Nummer des Buchungskontos");
    t.AddColumn("Bezeichnung", kGdpduText, "Bezeichnung des Buchungskontos");
}

// The names must match the fields FillBuchung sets, and the order here is the cell order of the
// data file.
void DefineBuchungen(GdpuTable& t, const CZeitraum& zeitraum)
{
    t.Clear();
    t.m_name = "Buchungen";
    t.m_description = "Buchungen";
    t.m_validity = zeitraum;
    t.AddColumn("Id", kGdpduPrimaryKey, "Buchung-Id");
    t.AddColumn("Datum", kGdpduDate);
    t.AddColumn("Konto", kGdpduNumber);
    t.AddColumn("Gegenkonto", kGdpduNumber);
    t.AddColumn("Betrag", kGdpduBetrag, "Bruttobetrag inkl. MwSt");
    t.AddColumn("Soll/Haben", kGdpduText, "Soll/Haben-Kennzeichen, S = Soll, H = Haben");
    t.AddColumn("Waehrung", kGdpduText);
    t.AddColumn("MwSt", kGdpduBetrag, "USt./VSt. der Buchung (im Betrag enthalten; bei Steuer auf den Betrag, "
                                      "z.B. innergemeinschaftlicher Erwerb, zus\xE4tzlich)");
    t.AddColumn("BelegNr", kGdpduNumber);
    // The escape ends after FC because "r" is no hex digit; a letter from a to f behind it would
    // be read as part of it. The texts are ANSI here, and GdpduXmlEscape turns them into UTF-8.
    t.AddColumn("EU-Land", kGdpduText, "EU-Land-K\xFCrzel");
    t.AddColumn("USt-ID", kGdpduText, "Umsatzsteuer-ID des Empf\xE4ngers/Zahlers");
    t.AddColumn("Buchungstext", kGdpduText);
    t.AddColumn("Eingabedatum", kGdpduDate, "Tag der Erfassung der Buchung");
    t.AddColumn("MwSt-Satz", kGdpduBetrag, "Steuersatz in Prozent");
}

void FillKonten(CSqlItemArray& rows)
{
    const CKontenVerzeichnis& verzeichnis = GetKontenVerzeichnis();
    std::vector<const CKontoInfo*> konten;
    for (int i = 0; i < verzeichnis.GetCount(); ++i)
        konten.push_back(&verzeichnis.GetAt(i));
    std::stable_sort(konten.begin(), konten.end(),
                     [](const CKontoInfo* a, const CKontoInfo* b) { return a->m_nummer < b->m_nummer; });
    for (const CKontoInfo* k : konten) {
        CSqlItem row;
        row.SetInt("KontoNr", k->m_nummer);
        row.SetText("Bezeichnung", k->m_bezeichnung);
        rows.AddCopy(row);
    }
}

void FillBuchung(CSqlItem& row, const CBuchung& b, const CString& waehrung)
{
    CString text;
    text.Format("%lu", static_cast<unsigned long>(b.GetId()));
    row.SetText("Id", text);
    row.SetDatum("Datum", b.m_datum);
    row.SetInt("Konto", b.m_finanzkonto);
    row.SetInt("Gegenkonto", b.m_gegenkonto);
    // The sign moves to the Soll/Haben column. The value is widened before std::abs because the
    // smallest 32-bit number has no positive 32-bit counterpart: -2147483648 becomes 2147483648
    // and is then capped at 2147483647.
    row.SetInt("Betrag", int32_t(std::min<int64_t>(std::abs(int64_t(b.m_betrag)), INT32_MAX)));
    row.SetText("Soll/Haben", b.m_betrag >= 0 ? "S" : "H");
    row.SetText("Waehrung", waehrung);
    // The VAT of the booking, the amount and not the rate: the column says so.
    CBuchungInfo info;
    b.GetInfo(0, info);
    row.SetInt("MwSt", int32_t(std::min<int64_t>(std::abs(int64_t(info.m_ust)), INT32_MAX)));
    // The column prints hundredths, so a stored 1900 reads 19,00 with a comma as mark.
    row.SetInt("MwSt-Satz", b.m_ustSatz);
    row.SetInt("BelegNr", b.m_belegnummer);

    // The cell quotes its text: a double quote stays what it was.
    CExportText split = SplitExportText(b.m_text, true);
    CString land;
    // The country is filled only when the text gave no VAT id and the booking has a country, so at
    // most one of the columns EU-Land and USt-ID has content.
    if (split.m_ustId.IsEmpty() && b.m_euLand >= 0) {
        EuLandArray& laender = GetEuLandArray();
        if (laender.GetSize() == 0)
            laender.Load();
        land = laender.FindById(b.m_euLand).m_code;
        land.MakeUpper();
    }
    row.SetText("EU-Land", land);
    row.SetText("USt-ID", split.m_ustId);
    // WriteCsv cuts further, to 250 UTF-8 bytes counted after quotes are doubled.
    row.SetText("Buchungstext", split.m_text.Left(255));
    row.SetDatum("Eingabedatum", b.m_erfassungsdatum);
}

}  // namespace

bool WriteGdpduExport(const CString& indexPath, const std::vector<const CBuchung*>& buchungen,
                      const CZeitraum& zeitraum, const CString& dataFile)
{
    const CString folder = GetFolderPart(indexPath);
    GdpuTableArray tables;
    CString supplier = GetFileNamePart(dataFile);
    if (supplier.Find('.') >= 0)
        supplier = supplier.Left(supplier.Find('.'));
    tables.m_supplierName = supplier;
    tables.m_comment.Format("%s %s", LoadStringId(352).GetString(), zeitraum.GetCaption().GetString());

    GdpuTable konten, buchungenTable;
    DefineKonten(konten, zeitraum);
    DefineBuchungen(buchungenTable, zeitraum);
    if (tables.AddTable(konten) < 0 || tables.AddTable(buchungenTable) < 0)
        return false;
    // The export stops at its first failure, in the order index, accounts, bookings, DTD.
    if (!tables.WriteIndexXml(indexPath)) {
        ShowFileErrorBox(indexPath);
        return false;
    }

    CSqlItemArray kontenRows;
    FillKonten(kontenRows);
    CSqlItemArray buchungRows;
    // At most three letters, so "Euro" gives "EUR".
    CString waehrung = GetWaehrung().Left(3);
    waehrung.MakeUpper();
    for (const CBuchung* b : buchungen) {
        if (!b || !zeitraum.Contains(b->m_datum))
            continue;
        auto row = std::make_unique<CSqlItem>();
        FillBuchung(*row, *b, waehrung);
        buchungRows.Put(std::move(row));
    }
    if (!tables.FindTable("Konten").WriteCsv(folder + "Konten.csv", kontenRows))
        return false;
    if (!tables.FindTable("Buchungen").WriteCsv(folder + "Buchungen.csv", buchungRows))
        return false;

    const CString dtdTarget = folder + kDtdName;
    // The DOCTYPE names the DTD without a folder, so the copy must lie beside the index.
    if (!CopyFileOver(GetProgramFile(kDtdName), dtdTarget)) {
        ShowFileErrorBox(dtdTarget);
        return false;
    }
    return true;
}

bool WriteGdpduJournal(const CString& indexPath, const std::vector<DWORD>& ids, const CZeitraum& zeitraum,
                       const CString& dataFile)
{
    GetKontenVerzeichnis().Reload();
    // The map holds copies because b is overwritten by each ReadNext. One pass over the store
    // serves all ids.
    std::unordered_map<DWORD, CBuchung> gespeichert;
    CBuchung b;
    while (b.ReadNext())
        if (zeitraum.Contains(b.m_datum))
            gespeichert.emplace(b.GetId(), b);
    // Pointers to elements of an unordered_map stay valid when it grows, and the map outlives the
    // export call below. An id listed twice gives two rows.
    std::vector<const CBuchung*> buchungen;
    buchungen.reserve(ids.size());
    for (DWORD id : ids) {
        const auto it = gespeichert.find(id);
        if (it != gespeichert.end())
            buchungen.push_back(&it->second);
    }
    return WriteGdpduExport(indexPath, buchungen, zeitraum, dataFile);
}
