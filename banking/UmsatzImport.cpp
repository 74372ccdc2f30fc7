#include "banking/UmsatzImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvLayout.h"
#include "banking/NeuMarken.h"
#include "fints/Mt940Parser.h"
#include "foundation/ByteArray.h"
#include "foundation/CodePage.h"
#include "foundation/DateiLeser.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/MyArrays.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "platform/WinUser.h"
#include "store/DataFile.h"
#include "store/VarBase.h"
#include "store/VarData.h"

// The parser stops at the turnover or balance beyond what a file may hold.
static_assert(CMt940Parser::kMaxUmsaetze == kMaxAuszugUmsaetze);

namespace {

constexpr UINT kMsgOeffnen = 29120;       // the file cannot be opened
constexpr UINT kMsgKeineUmsaetze = 29121; // no transactions in the file
constexpr UINT kMsgNichtsNeues = 29122;
constexpr UINT kMsgEinNeuer = 29123;
constexpr UINT kMsgNeue = 29124;          // "%d" new transactions
constexpr UINT kMsgPaypalLeer = 29127;
constexpr UINT kMsgPaypalFelder = 29128;  // "%s": the missing headings
constexpr UINT kMsgZuGross = 29318;       // "%s": a file beyond kMaxAuszugBytes
constexpr UINT kMsgZuVieleZeilen = 29319; // "%s": a file of more than kMaxAuszugZeilen
constexpr UINT kMsgZuVieleUmsaetze = 29330;  // "%s": an MT940 file of more than kMaxAuszugUmsaetze
constexpr UINT kMsgZuVieleSalden = 29336;    // "%s": an MT940 file of more balances than that
constexpr UINT kMsgVeraendert = 29334;    // "%s": a file that changed while it was read
constexpr UINT kMsgKeineDatei = 29335;    // "%s": a pipe, a device: no regular file
constexpr UINT kMsgEineUnlesbar = 29945;  // the file's one line gave no transaction
constexpr UINT kMsgUnlesbar = 29946;      // "%d": none of the file's lines gave one
constexpr UINT kMsgEineUebersprungen = 29947;  // one line gave no transaction
constexpr UINT kMsgUebersprungen = 29950; // "%d" lines gave no transaction
constexpr UINT kMsgMt940Defekt = 29951;   // "%s": what is wrong
constexpr UINT kMsgSpeichern = 29956;     // the new transactions cannot be stored
constexpr UINT kMsgZeile = 29957;         // "Zeile %d: %s"
constexpr UINT kMsgBetragBereich = 29958; // "%s": an amount beyond what the program holds
constexpr UINT kMsgNurMt942 = 29960;      // only interim reports
constexpr UINT kMsgMt942Uebergangen = 29961;  // "%d" interim reports left out
constexpr UINT kMsgNichtLesbar = 29962;   // "%s": why a file is refused
constexpr UINT kMsgBetragFalsch = 29965;  // "%s": an amount cell that is no amount

// Headings of a PayPal export, by the slot they feed (lower case).
constexpr int kPaypalSlots = 13;
const char* const kPaypalKeywords[kPaypalSlots][4] = {
    {"datum"},
    {"name"},
    {"art", "typ", "beschreibung"},
    {"status"},
    {"w\xE4hrung"},
    {"brutto"},
    {"geb\xFChr"},
    {"von e-mail-adresse", "absender e-mail-adresse"},
    {"transaktionscode", "transactionscode"},
    {"verwendungszweck", "artikelbezeichnung", "betreff"},
    {"zahlungsart"},
    {"guthaben"},
    {"auswirkung auf guthaben", "balance impact"},
};
enum PaypalSlot {
    PP_DATUM = 0, PP_NAME = 1, PP_ART = 2, PP_WAEHRUNG = 4, PP_BRUTTO = 5, PP_GEBUEHR = 6, PP_EMAIL = 7,
    PP_CODE = 8, PP_ZWECK = 9, PP_GUTHABEN = 11, PP_AUSWIRKUNG = 12,
};

// The columns of a PayPal export's heading by slot, -1 where none is;
// the first heading of a slot wins.
void PaypalSpalten(const CTokenList& kopf, int (&spalte)[kPaypalSlots])
{
    for (int& s : spalte)
        s = -1;
    for (int col = 0; col < kopf.GetCount(); ++col) {
        CString heading = kopf.GetAt(col);
        heading.Trim();
        heading.MakeLower();
        for (int slot = 0; slot < kPaypalSlots; ++slot)
            for (const char* keyword : kPaypalKeywords[slot])
                if (keyword && spalte[slot] < 0 && heading.CompareNoCase(keyword) == 0)
                    spalte[slot] = col;
    }
}

// A PayPal amount, fee or balance as it is written ("1.234,56", "-12,30",
// "1,234.56" in English exports, "12" for twelve), read as a bank's amount
// cell of a file that shows \p datei is. An empty cell is Leer; a cell
// without digits ("abc"), one that is no amount and one in another
// currency than its line's \p waehrung ("12,50 USD" in a line of EUR,
// which would be stored as EUR) are unreadable.
enum class PaypalZahl { Gelesen, Leer, Unlesbar, ZuGross };
PaypalZahl ReadPaypalZahl(const CString& text, const CString& waehrung, DateiDezimalzeichen datei, int32_t& out)
{
    CString trimmed = text;
    if (trimmed.Trim().IsEmpty())
        return PaypalZahl::Leer;
    if (text.FindOneOf("0123456789") < 0)
        return PaypalZahl::Unlesbar;
    CString geschrieben;
    bool tooLarge = false;
    if (!ParseCsvBetrag(text, out, geschrieben, &tooLarge, datei))
        return tooLarge ? PaypalZahl::ZuGross : PaypalZahl::Unlesbar;
    if (!geschrieben.IsEmpty() && WaehrungsCode(geschrieben) != WaehrungsCode(waehrung)) {
        out = 0;
        return PaypalZahl::Unlesbar;
    }
    return PaypalZahl::Gelesen;
}

void ShowMessageFormatted(UINT id, UINT style, const CString& arg)
{
    CString html;
    FormatStringId(html, id, arg);
    ShowHtmlMessage(html, style);
}

// A file that gave no transaction: said with the number of its lines
// that could not be read, when there were such. False.
bool ShowKeineUmsaetze(int unlesbar)
{
    if (unlesbar == 1) {
        ShowHtmlMessageId(kMsgEineUnlesbar, MB_ICONWARNING);
    } else if (unlesbar > 1) {
        CString html;
        FormatStringId(html, kMsgUnlesbar, unlesbar);
        ShowHtmlMessage(html, MB_ICONWARNING);
    } else {
        ShowHtmlMessageId(kMsgKeineUmsaetze, MB_ICONINFORMATION);
    }
    return false;
}

// An amount that cannot be read right refuses the whole file: the file is
// not readable, for reason \p grundId with cell \p zelle in line \p zeile.
// False.
bool RefuseBetrag(int zeile, UINT grundId, const CString& zelle)
{
    CString zitat = QuoteForMessage(zelle, 60);
    zitat.Replace('\0', '?');   // a damaged file's NUL byte, shown
    CString grund, text, html;
    FormatStringId(grund, grundId, zitat);
    FormatStringId(text, kMsgZeile, zeile, grund);
    FormatStringId(html, kMsgNichtLesbar, text);
    ShowHtmlMessage(html, MB_ICONWARNING);
    return false;
}

// A statement file beyond what any bank writes is refused before it is
// held: the reason \p grundId names the file \p path. False.
bool RefuseDatei(UINT grundId, const CString& path)
{
    CString grund, html;
    FormatStringId(grund, grundId, QuoteForMessage(path, 300));
    FormatStringId(html, kMsgNichtLesbar, grund);
    ShowHtmlMessage(html, MB_ICONWARNING);
    return false;
}

// Reads \p datei once more from its start: another program may have cut,
// rewritten or extended it while it was read. False, said to the user (a
// read error with \p icon), when it cannot be read or is no longer the
// file as it was opened.
bool ReadAgainUnchanged(CDateiLeser& datei, const CString& path, UINT icon)
{
    datei.Rewind();
    char block[30000];
    while (datei.Read(block, sizeof block) > 0) {
    }
    if (datei.HasError()) {
        ShowHtmlMessageId(kMsgOeffnen, icon);
        return false;
    }
    if (!datei.IsUnveraendert())
        return RefuseDatei(kMsgVeraendert, path);
    return true;
}

}  // namespace

CUmsatzImport::CUmsatzImport(CBankingKonto& konto) : m_konto(konto), m_path(konto.m_csvImport.m_importDatei) {}

int CUmsatzImport::GetQuelle() const
{
    if (m_konto.m_paypalDatei)
        return CBankingItem::QUELLE_PAYPAL;
    return m_konto.m_art == CBankingKonto::ART_MT940 ? CBankingItem::QUELLE_MT940 : CBankingItem::QUELLE_CSV;
}

bool CUmsatzImport::Import()
{
    if (m_path.IsEmpty())
        return false;
    bool ok;
    if (m_konto.m_paypalDatei)
        ok = ImportPaypalCsv();
    else if (m_konto.m_art == CBankingKonto::ART_MT940)
        ok = ImportMt940();
    else
        ok = ImportCsv();
    if (ok)
        m_konto.m_csvImport.m_importDatei = m_path;
    return ok;
}

// --- CSV ----------------------------------------------------------------------

bool CUmsatzImport::ImportCsv()
{
    m_neue = m_uebersprungen = m_zwischenberichte = 0;
    if (m_path.IsEmpty())
        return false;
    const CsvImportDef& def = m_konto.m_csvImport;
    const CsvFormat& format = def.m_format;
    CTextZeilenLeser leser;
    if (!leser.Open(m_path, def.m_zeichensatz)) {
        if (leser.IsKeineDatei())
            return RefuseDatei(kMsgKeineDatei, m_path);
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
        return false;
    }
    if (leser.GetGroesse() > kMaxAuszugBytes)
        return RefuseDatei(kMsgZuGross, m_path);
    const int first = std::max(def.m_kopfzeilen, 0);
    // As the lines are counted, their amounts tell the file's decimal mark:
    // whether "1,000" is a thousand or has a third fraction digit.
    DateiDezimalzeichen dezimal = DateiDezimalzeichen::Keines;
    CTokenList zellen;
    int64_t gesehen = 0;
    const auto ansehen = [&](const CString& zeile) {
        if (gesehen++ < first)
            return;
        zellen.SplitCsvText(zeile, def.m_feldtrenner);
        format.NoteDezimalzeichen(zellen, dezimal);
    };
    if (leser.CountZeilen(kMaxAuszugZeilen, ansehen) > kMaxAuszugZeilen)
        return RefuseDatei(kMsgZuVieleZeilen, m_path);
    const bool saldoLetzte = format.m_saldoPosition == CsvFormat::SALDO_LETZTE_ZEILE;
    CNameValueList salden;
    std::deque<CBankingItem> kandidaten;
    CTokenList fields;
    CBankingItem item;
    // The lines are read one ahead: the balance may stand in the last.
    CString line, next;
    bool more = leser.ReadLine(line);
    for (int i = 0; more; ++i, line = std::move(next)) {
        more = leser.ReadLine(next);
        // The file grew since it was counted.
        if (leser.GetBytes() > kMaxAuszugBytes)
            return RefuseDatei(kMsgZuGross, m_path);
        if (leser.GetZeilen() > kMaxAuszugZeilen)
            return RefuseDatei(kMsgZuVieleZeilen, m_path);
        if (i < first)
            continue;
        CString trimmed = line;
        if (trimmed.Trim().IsEmpty())
            continue;
        // Split the line as it stands: trimming would drop an empty first
        // column of a tab-separated file and shift every field.
        fields.SplitCsvText(line, def.m_feldtrenner);
        bool used = false;
        CsvFehler fehler;
        if (fields.GetCount() >= 3 && format.ParseLine(fields, item, &fehler, dezimal)) {
            item.m_kontoId = static_cast<int32_t>(m_konto.GetId());
            if (item.m_waehrung.IsEmpty())
                item.m_waehrung = GetWaehrung();
            kandidaten.push_back(item);
            used = true;
        }
        // An amount beyond what a booking holds refuses the file; a line
        // with a cell that is no amount, or a damaged one, is refused alone
        // and counted below.
        if (fehler.ausserhalb)
            return RefuseBetrag(i + 1, kMsgBetragBereich, fehler.zelle);
        const bool verworfen = !fehler.zelle.IsEmpty();
        int32_t saldo = 0;
        CString waehrung;
        CsvFehler saldoFehler;
        if ((saldoLetzte ? !more : i == first) && format.IsAssigned(CsvFormat::SLOT_SALDO) &&
            format.ParseSaldoLine(fields, saldo, waehrung, &saldoFehler, dezimal)) {
            salden.Set(waehrung.IsEmpty() ? GetWaehrung() : waehrung, saldo);
            used = true;
        }
        // A wrong balance must never be stored.
        if (!saldoFehler.zelle.IsEmpty())
            return RefuseBetrag(i + 1, saldoFehler.ausserhalb ? kMsgBetragBereich : kMsgBetragFalsch,
                                saldoFehler.zelle);
        // Short lines (a bank's sum line) are no transactions; one with a
        // NUL byte may be short from damage alone, and is counted.
        if (verworfen || (!used && (fields.GetCount() >= 3 || line.Find('\0') >= 0)))
            ++m_uebersprungen;
    }
    // The lines are those counted, of the file as it was opened: not cut,
    // rewritten or extended by another program meanwhile.
    if (leser.HasError()) {
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
        return false;
    }
    if (!leser.IsUnveraendert())
        return RefuseDatei(kMsgVeraendert, m_path);
    if (kandidaten.empty())
        return ShowKeineUmsaetze(m_uebersprungen);
    return Finish(kandidaten, salden, true);
}

// --- PayPal CSV -----------------------------------------------------------------

bool CUmsatzImport::CopyPaypalFile(const CString& copy, bool& utf8)
{
    CDateiLeser in;
    if (!in.Open(m_path)) {
        if (in.IsKeineDatei())
            return RefuseDatei(kMsgKeineDatei, m_path);
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
        return false;
    }
    if (in.GetGroesse() > kMaxAuszugBytes)
        return RefuseDatei(kMsgZuGross, m_path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(OpenFileAnsi(copy, "wb"), &std::fclose);
    if (!out) {
        ShowFileErrorBox(copy);
        return false;
    }
    utf8 = false;
    uint64_t total = 0;
    int64_t zeilen = 0;
    bool offen = false;   // bytes after the last line end: one line more
    char block[30000];
    size_t n;
    while ((n = in.Read(block, sizeof block)) > 0) {
        // The file grew since its size was looked at.
        if (total + n > kMaxAuszugBytes)
            return RefuseDatei(kMsgZuGross, m_path);
        for (size_t i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(block[i]);
            if (total + i < 1000 && b == 0xC3)
                utf8 = true;
            // Control bytes stay: in a text they read as blanks, but in a
            // date, amount or currency they are damage, which must not.
            if (b == 255)
                block[i] = ' ';
            zeilen += b == '\n';
        }
        offen = block[n - 1] != '\n';
        // Counted as it is copied: a file of too many lines is refused
        // before they are read.
        if (zeilen + offen > kMaxAuszugZeilen)
            return RefuseDatei(kMsgZuVieleZeilen, m_path);
        total += n;
        if (std::fwrite(block, 1, n, out.get()) != n) {
            ShowFileErrorBox(copy);
            return false;
        }
    }
    // The copy is the file only when a second look finds the same bytes.
    if (!ReadAgainUnchanged(in, m_path, MB_ICONINFORMATION))
        return false;
    if (std::fclose(out.release()) != 0) {
        ShowFileErrorBox(copy);
        return false;
    }
    return true;
}

bool CUmsatzImport::ImportPaypalCsv()
{
    m_neue = m_uebersprungen = m_zwischenberichte = 0;
    if (m_path.IsEmpty())
        return false;
    const CString copy = GetDataFile("paypalimport.txt");
    bool utf8 = false;
    if (!CopyPaypalFile(copy, utf8))
        return false;
    CTextZeilenLeser leser;
    if (!leser.Open(copy, utf8 ? CsvImportDef::ZEICHENSATZ_UTF8 : CsvImportDef::ZEICHENSATZ_ANSI)) {
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
        return false;
    }
    // A first pass over the lines: what their amounts, fees and balances
    // show as the decimal mark, as in a bank's file.
    int spalte[kPaypalSlots];
    int zellenKopf = -1;
    DateiDezimalzeichen dezimal = DateiDezimalzeichen::Keines;
    CTokenList fields;
    leser.CountZeilen(kMaxAuszugZeilen, [&](const CString& zeile) {
        fields.SplitQuoted(zeile, ',');
        if (zellenKopf < 0) {
            PaypalSpalten(fields, spalte);
            zellenKopf = fields.GetCount();
            return;
        }
        if (fields.GetCount() != zellenKopf)
            return;   // its cells are not where the heading says
        for (const int slot : {PP_BRUTTO, PP_GEBUEHR, PP_GUTHABEN})
            if (spalte[slot] >= 0)
                dezimal = AddShownMark(dezimal, ShownCsvDecimalMark(fields.GetAt(spalte[slot])));
    });
    CString kopf, line;
    if (!leser.ReadLine(kopf) || !leser.ReadLine(line)) {
        ShowHtmlMessageId(kMsgPaypalLeer, MB_ICONINFORMATION);
        return false;
    }

    fields.SplitQuoted(kopf, ',');
    PaypalSpalten(fields, spalte);
    const int zellen = fields.GetCount();
    if (spalte[PP_DATUM] < 0 || spalte[PP_NAME] < 0 || spalte[PP_WAEHRUNG] < 0 || spalte[PP_BRUTTO] < 0 ||
        (spalte[PP_CODE] < 0 && spalte[PP_ZWECK] < 0)) {
        CString fehlt;
        for (int slot = 0; slot < kPaypalSlots; ++slot) {
            if (spalte[slot] >= 0)
                continue;
            if (!fehlt.IsEmpty())
                fehlt += "<br>";
            fehlt += CString("- ") + kPaypalKeywords[slot][0];
        }
        ShowMessageFormatted(kMsgPaypalFelder, MB_ICONINFORMATION, fehlt);
        return false;
    }

    const auto field = [&](int slot) { return spalte[slot] >= 0 ? fields.GetAt(spalte[slot]) : CString(); };
    // A control byte (a NUL of a damaged download among them) reads as a
    // blank in a text, and makes a date, currency or balance impact damaged.
    const auto steuer = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
    const auto text = [&](int slot) {
        CString t = field(slot);
        for (int k = 0; k < t.GetLength(); ++k)
            if (steuer(t[k]))
                t.SetAt(k, ' ');
        return t;
    };
    const auto beschaedigt = [&](int slot) {
        const CString t = field(slot);
        return std::any_of(t.view().begin(), t.view().end(), steuer);
    };
    // An amount, fee or balance that a booking cannot hold refuses the
    // whole file, as in the other statement files: it is never stored cut
    // or as 0. So does a balance that cannot be read. A line whose date,
    // amount or fee cannot be read, or whose currency or balance impact is
    // damaged (a NUL byte), is refused alone and counted.
    CNameValueList salden;
    std::deque<CBankingItem> kandidaten;
    CBankingItem item;
    for (int i = 1; i == 1 || leser.ReadLine(line); ++i) {   // line 1 is read already
        CString trimmed = line;
        if (trimmed.Trim().IsEmpty())
            continue;  // an empty line is no transaction
        fields.SplitQuoted(line, ',');
        // A line of more or fewer cells than the heading has them elsewhere:
        // an amount written without quotes, "12,50", is two cells, and each
        // cell after it would be read as the next column's.
        if (fields.GetCount() != zellen) {
            ++m_uebersprungen;
            continue;
        }
        const bool memo = spalte[PP_AUSWIRKUNG] >= 0 && field(PP_AUSWIRKUNG) == CString("memo");
        int32_t guthaben = 0;
        if (i == 1 && spalte[PP_GUTHABEN] >= 0) {
            // A damaged currency leaves the balance unread as well.
            const CString zelle =
                beschaedigt(PP_WAEHRUNG) ? field(PP_GUTHABEN) + " " + field(PP_WAEHRUNG) : field(PP_GUTHABEN);
            const PaypalZahl z = ReadPaypalZahl(zelle, field(PP_WAEHRUNG), dezimal, guthaben);
            if (z == PaypalZahl::ZuGross)
                return RefuseBetrag(i + 1, kMsgBetragBereich, zelle);
            if (z == PaypalZahl::Unlesbar)
                return RefuseBetrag(i + 1, kMsgBetragFalsch, zelle);
            if (z == PaypalZahl::Gelesen)
                salden.Set(field(PP_WAEHRUNG), guthaben);   // an empty cell holds no balance
        }
        if (memo)
            continue;
        item.Init();
        item.m_quelle = CBankingItem::QUELLE_PAYPAL;
        item.m_kontoId = static_cast<int32_t>(m_konto.GetId());
        CDatum datum;
        // A line without a readable date would come in again with every
        // import: the duplicate check looks at the dates.
        if (beschaedigt(PP_DATUM) || !datum.Parse(field(PP_DATUM)) || !datum.IsSet()) {
            ++m_uebersprungen;
            continue;
        }
        const PaypalZahl brutto = ReadPaypalZahl(field(PP_BRUTTO), field(PP_WAEHRUNG), dezimal, item.m_betrag);
        if (brutto == PaypalZahl::ZuGross)
            return RefuseBetrag(i + 1, kMsgBetragBereich, field(PP_BRUTTO));
        PaypalZahl gebuehr = PaypalZahl::Leer;
        if (!m_konto.m_gebuehrenIgnorieren && spalte[PP_GEBUEHR] >= 0) {
            gebuehr = ReadPaypalZahl(field(PP_GEBUEHR), field(PP_WAEHRUNG), dezimal, item.m_gebuehr);
            if (gebuehr == PaypalZahl::ZuGross)
                return RefuseBetrag(i + 1, kMsgBetragBereich, field(PP_GEBUEHR));
        }
        if (brutto != PaypalZahl::Gelesen || gebuehr == PaypalZahl::Unlesbar || beschaedigt(PP_WAEHRUNG) ||
            beschaedigt(PP_AUSWIRKUNG)) {
            ++m_uebersprungen;
            continue;
        }
        item.m_datum = datum.GetClamped();
        item.m_name = text(PP_NAME);
        const CString zweck = text(PP_ZWECK);
        item.m_verwendung = zweck.IsEmpty() ? text(PP_CODE) : zweck + "\r\n" + text(PP_CODE);
        if (spalte[PP_ART] >= 0)
            item.m_buchungstext = text(PP_ART);
        item.m_waehrung = field(PP_WAEHRUNG);
        if (spalte[PP_EMAIL] >= 0)
            item.m_kontonummer = text(PP_EMAIL);
        kandidaten.push_back(item);
    }
    // The amounts were read by what the first pass saw: the copy must not
    // have changed since (another import writing it).
    if (leser.HasError()) {
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
        return false;
    }
    if (!leser.IsUnveraendert())
        return RefuseDatei(kMsgVeraendert, copy);
    if (kandidaten.empty())
        return ShowKeineUmsaetze(m_uebersprungen);
    return Finish(kandidaten, salden, false);
}

// --- MT940 ----------------------------------------------------------------------

bool CUmsatzImport::ImportMt940()
{
    m_neue = m_uebersprungen = m_zwischenberichte = 0;
    if (m_path.IsEmpty())
        return false;
    CDateiLeser datei;
    if (!datei.Open(m_path)) {
        if (datei.IsKeineDatei())
            return RefuseDatei(kMsgKeineDatei, m_path);
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONWARNING);
        return false;
    }
    if (datei.GetGroesse() > kMaxAuszugBytes)
        return RefuseDatei(kMsgZuGross, m_path);
    // Read only up to a line beyond the parser's cap, and up to a turnover
    // beyond the file's: the file is refused for it, and the rest must not
    // take the memory on the way. The parser takes the lines as watched here.
    std::string inhalt;   // after the byte-order mark
    inhalt.reserve(size_t(datei.GetGroesse()));   // held once, not grown in doubling steps
    CMt940Zeilenpruefung pruefung;
    char block[30000];
    size_t n;
    while ((n = datei.Read(block, sizeof block)) > 0) {
        size_t mark = 0;
        if (datei.GetGelesen() == n) {
            const auto* b = reinterpret_cast<const unsigned char*>(block);
            if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
                mark = 2;
            else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
                mark = 3;
        }
        inhalt.append(block + mark, n - mark);
        if (!pruefung.Add(block + mark, n - mark) || pruefung.GetUmsatzfelder() > kMaxAuszugUmsaetze ||
            pruefung.GetSaldofelder() > kMaxAuszugUmsaetze || datei.GetGelesen() > kMaxAuszugBytes)
            break;
    }
    if (datei.HasError()) {
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONWARNING);
        return false;
    }
    if (datei.GetGelesen() > kMaxAuszugBytes)
        return RefuseDatei(kMsgZuGross, m_path);   // it grew since its size was looked at
    if (!pruefung.IsZuLang() && pruefung.GetUmsatzfelder() > kMaxAuszugUmsaetze)
        return RefuseDatei(kMsgZuVieleUmsaetze, m_path);
    if (!pruefung.IsZuLang() && pruefung.GetSaldofelder() > kMaxAuszugUmsaetze)
        return RefuseDatei(kMsgZuVieleSalden, m_path);
    // Read whole, it must be the file as it was opened: another program may
    // have cut, rewritten or extended it meanwhile. (A line too long is
    // refused below whatever the rest holds.)
    if (!pruefung.IsZuLang() && !ReadAgainUnchanged(datei, m_path, MB_ICONWARNING))
        return false;
    datei.Close();
    std::vector<Mt940Satz> saetze;
    {
        CMt940Parser parser;   // its copy of the file goes with it
        parser.Parse(inhalt.data(), inhalt.size(), pruefung, saetze);
        // The parser counts what it makes, whatever the lines counted above.
        if (parser.GetFehler() == CMt940Parser::FEHLER_ZU_VIELE_UMSAETZE)
            return RefuseDatei(kMsgZuVieleUmsaetze, m_path);
        if (parser.GetFehler() == CMt940Parser::FEHLER_ZU_VIELE_SALDEN)
            return RefuseDatei(kMsgZuVieleSalden, m_path);
        if (parser.GetFehler() != CMt940Parser::FEHLER_KEINER) {
            ShowMessageFormatted(kMsgMt940Defekt, MB_ICONWARNING, parser.GetFehlerMeldung());
            return false;
        }
        m_zwischenberichte = parser.GetZwischenberichte();
    }
    inhalt = std::string();   // the file's bytes are not needed any more
    // Interim reports hold turnovers not booked yet: never imported.
    if (saetze.empty() && m_zwischenberichte > 0) {
        ShowHtmlMessageId(kMsgNurMt942, MB_ICONWARNING);
        return false;
    }
    bool umsatz = false;
    for (const Mt940Satz& s : saetze)
        umsatz |= s.m_kind == Mt940Satz::KIND_UMSATZ;
    if (!umsatz) {
        ShowHtmlMessageId(kMsgKeineUmsaetze, MB_ICONINFORMATION);
        return false;
    }

    const bool utf8 = m_konto.m_csvImport.m_zeichensatz == CsvImportDef::ZEICHENSATZ_UTF8;
    const auto text = [utf8](const CString& t) { return utf8 ? Utf8ToAnsi(t) : t; };
    CNameValueList salden;
    std::deque<CBankingItem> kandidaten;
    // Turnovers carry no currency of their own: they are in the currency of
    // their statement's balances.
    CString waehrung = GetWaehrung();
    CBankingItem item;
    for (const Mt940Satz& s : saetze) {
        if (s.m_kind == Mt940Satz::KIND_SALDO) {
            waehrung = s.m_currency.IsEmpty() ? GetWaehrung() : s.m_currency;
            salden.Set(waehrung, s.m_balance);
            continue;
        }
        if (s.m_kind != Mt940Satz::KIND_UMSATZ)
            continue;
        item.Init();
        item.m_kontoId = static_cast<int32_t>(m_konto.GetId());
        item.m_name = NormalizePurposeText(text(s.m_payerName));
        item.m_betrag = s.m_amount;
        item.m_buchungsschluessel = s.m_bookingCode;
        item.m_datum = s.m_date.GetClamped();
        item.m_buchungstext = text(s.m_bookingText);
        item.m_verwendung = NormalizePurposeText(text(s.m_purpose));
        item.m_waehrung = waehrung;
        item.m_bank = s.m_payerBankCode;
        item.m_kontonummer = s.m_payerAccount;
        kandidaten.push_back(item);
    }
    saetze = std::vector<Mt940Satz>();
    return Finish(kandidaten, salden, true);
}

// --- common tail ------------------------------------------------------------------

bool CUmsatzImport::Finish(std::deque<CBankingItem>& kandidaten, const CNameValueList& salden, bool ersetzen)
{
    const int quelle = GetQuelle();
    CDatum von, bis;
    for (const CBankingItem& c : kandidaten) {
        if (!c.m_datum.IsSet())
            continue;
        if (!von.IsSet() || c.m_datum.IsBefore(von))
            von = c.m_datum;
        if (!bis.IsSet() || c.m_datum.IsAfter(bis))
            bis = c.m_datum;
    }

    // A text longer than a record holds is stored cut: compare the cut one,
    // so that the line is known when the same file comes again.
    for (CBankingItem& c : kandidaten)
        FitToRecordCapacity(c);

    // Read only: which candidates are stored already, which stored ones are
    // still marked new. The candidates are found by amount and date, so the
    // check grows with the file and the import, not with their product.
    const auto schluessel = [](const CBankingItem& x) {
        const CDatum& d = x.m_datum;   // the day as the comparison sees it
        return (uint64_t(uint32_t(x.m_betrag)) << 32) | (uint32_t(d.GetYear() & 0xFFFF) << 16) |
               (uint32_t(d.GetMonth() & 0xFF) << 8) | uint32_t(d.GetDay() & 0xFF);
    };
    std::unordered_map<uint64_t, std::vector<size_t>> nachSchluessel;
    nachSchluessel.reserve(kandidaten.size());
    for (size_t i = 0; i < kandidaten.size(); ++i)
        nachSchluessel[schluessel(kandidaten[i])].push_back(i);
    std::vector<bool> bekannt(kandidaten.size(), false);
    CNeuMarken marken(m_konto.GetId(), quelle);
    CBankingItem t;
    while (t.ReadNext()) {
        if (static_cast<DWORD>(t.m_kontoId) != m_konto.GetId() || t.m_quelle != quelle)
            continue;
        marken.Note(t);
        if (!bis.IsSet() || t.m_datum.IsBefore(von) || t.m_datum.IsAfter(bis))
            continue;
        const auto found = nachSchluessel.find(schluessel(t));
        if (found == nachSchluessel.end())
            continue;
        for (const size_t i : found->second) {
            const CBankingItem& c = kandidaten[i];
            if (bekannt[i] || c.m_betrag != t.m_betrag || !c.m_datum.IsEqual(t.m_datum) ||
                c.m_waehrung != t.m_waehrung || c.m_verwendung != t.m_verwendung || c.m_name != t.m_name ||
                c.m_buchungstext != t.m_buchungstext || c.m_bank != t.m_bank || c.m_kontonummer != t.m_kontonummer)
                continue;
            bekannt[i] = true;
            break;
        }
    }

    // The new transactions go to the end of the file in one batch, not
    // record by record: one header lock, one write stream.
    std::vector<CBankingItem*> neue;
    for (size_t i = 0; i < kandidaten.size(); ++i)
        if (!bekannt[i])
            neue.push_back(&kandidaten[i]);
    if (!marken.Store(neue)) {
        ShowHtmlMessageId(kMsgSpeichern, MB_ICONWARNING);
        m_neue = 0;
        return false;
    }
    m_neue = static_cast<int>(neue.size()) + marken.GetUngemeldet();
    if (!neue.empty())
        SetDataFileChanged();

    if (bis.IsSet())
        m_konto.m_abrufDatum = bis;
    if (ersetzen)
        m_konto.m_salden.RemoveAll();
    for (int i = 0; i < salden.GetCount(); ++i) {
        m_konto.m_salden.Set(salden.GetNameAt(i), salden.GetValueAt(i));
        m_konto.AddWaehrung(salden.GetNameAt(i));
    }
    for (size_t i = 0; i < kandidaten.size(); ++i)
        if (!bekannt[i])
            m_konto.AddWaehrung(kandidaten[i].m_waehrung);

    CString html;
    if (m_neue == 0)
        LoadStringTranslated(html, kMsgNichtsNeues);
    else if (m_neue == 1)
        LoadStringTranslated(html, kMsgEinNeuer);
    else
        FormatStringId(html, kMsgNeue, m_neue);
    if (m_uebersprungen == 1) {
        CString note;
        LoadStringTranslated(note, kMsgEineUebersprungen);
        html += note;
    } else if (m_uebersprungen > 1) {
        CString note;
        FormatStringId(note, kMsgUebersprungen, m_uebersprungen);
        html += note;
    }
    if (m_zwischenberichte > 0) {
        CString note;
        FormatStringId(note, kMsgMt942Uebergangen, m_zwischenberichte);
        html += note;
    }
    ShowHtmlMessage(html, MB_ICONINFORMATION);
    return true;
}
