#include "banking/UmsatzImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvImportDef.h"
#include "banking/CsvKopf.h"
#include "banking/CsvLayout.h"
#include "banking/CsvParteien.h"
#include "banking/CsvVormerkung.h"
#include "banking/NeuMarken.h"
#include "banking/UmsatzAbgleich.h"
#include "fints/Mt940Frueher.h"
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

constexpr UINT kMsgKopfFehlt = 29101;     // "%s": the set-up's heading, not found before the data
constexpr UINT kMsgUmsaetzeOhneKopf = 29102;   // "%d": the line of the first transaction, no heading before it
constexpr UINT kMsgAndereSpalten = 29106;  // "%d": the line of the first transaction, of another layout
constexpr UINT kMsgSpalteVerschoben = 29107;  // "%d", "%s", "%s", "%d", "%s": a read column, its and the file's heading, the column named
constexpr UINT kMsgBetragLeer = 29135;     // "%d", "%s": the column of the amount, empty in the file as in the sample, and its heading
constexpr UINT kMsgZweiUmbenannt = 29088;  // "%d", "%s", "%d", "%s", "%s", "%s": two columns and their headings in the sample, then in the file
constexpr UINT kMsgNameGewandert = 29171;  // "%d", "%s", "%s", "%s", "%d", "%s": a read column, its and the file's heading; where its name stands now, and that column's heading in the sample
constexpr UINT kMsgFeldDoppelt = 29172;    // "%d", "%s", "%s", "%d", "%s", "%s": a read column, its and the file's heading; another column naming what it holds, its heading in the file and in the sample
constexpr UINT kFeldTitel = 29900;         // + slot: the title of the field a column feeds
constexpr UINT kMsgSpalteFehlt = 29179;   // "%d", "%s", "%d": a read column, the field it feeds, the file's columns
constexpr UINT kMsgSpalteNichtImKopf = 29180;  // the same, a line reaching further than the file's heading
constexpr UINT kMsgGegenpartei = 29173;    // "%d", "%s", "%s": the payer's or payee's column beside the name's, its heading in the sample and in the file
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
constexpr UINT kMsgEineUnlesbar = 29945;  // "%d": the file's one line, which gave no transaction
constexpr UINT kMsgUnlesbar = 29946;      // "%d", "%s": none of the file's lines gave one; the first of them
constexpr UINT kMsgEineUebersprungen = 29947;  // "%d": one line gave no transaction
constexpr UINT kMsgUebersprungen = 29950; // "%d", "%s": lines that gave no transaction; the first of them
constexpr UINT kMsgEinerVorgemerkt = 29943;   // one pending line, left for a later import
constexpr UINT kMsgVorgemerkt = 29944;    // "%d" pending lines, left for a later import
constexpr UINT kMsgEinerAbgelehnt = 29183;   // one line the bank declined, reverted or failed
constexpr UINT kMsgAbgelehnt = 29184;     // "%d" such lines
constexpr UINT kMsgEineSaldoZeile = 29181;   // one line of the bank's balance alone
constexpr UINT kMsgSaldoZeilen = 29182;   // "%d" such lines
constexpr UINT kMsgNichtsGebucht = 29185;  // no line of the file is a booking
constexpr UINT kMsgMt940Defekt = 29951;   // "%s": what is wrong
constexpr UINT kMsgSpeichern = 29956;     // the new transactions cannot be stored
constexpr UINT kMsgZeile = 29957;         // "Zeile %d: %s"
constexpr UINT kMsgBetragBereich = 29958; // "%s": an amount beyond what the program holds
constexpr UINT kMsgNurMt942 = 29960;      // only interim reports
constexpr UINT kMsgMt942Uebergangen = 29961;  // "%d" interim reports left out
constexpr UINT kMsgNichtLesbar = 29962;   // "%s": why a file is refused
constexpr UINT kMsgBetragFalsch = 29965;  // "%s": an amount cell that is no amount
constexpr UINT kMsgMarkeGekuerzt = 29358;  // "%s": the bytes of a UTF-8 byte-order mark cut short
constexpr UINT kMsgMarkeNichtLesbar = 29357;  // "%s": the file refused for a cut mark, to be downloaded again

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

// Whether a line holds nothing but blanks.
bool IsLeer(const CString& line)
{
    return std::all_of(line.view().begin(), line.view().end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; });
}

// A PayPal amount, fee or balance as it is written ("1.234,56", "-12,30",
// "1,234.56" in English exports, "12" for twelve), read as a bank's amount
// cell of a file that shows \p datei is; \p blick gathers what it shows of
// the file's mark. An empty cell is Leer; a cell without digits ("abc"),
// one that is no amount and one in another currency than its line's
// \p waehrung ("12,50 USD" in a line of EUR, which would be stored as EUR)
// are unreadable.
enum class PaypalZahl { Gelesen, Leer, Unlesbar, ZuGross };
PaypalZahl ReadPaypalZahl(const CString& text, const CString& waehrung, DateiDezimalzeichen datei, int32_t& out,
                          CsvDezimalBlick* blick = nullptr)
{
    if (IsLeer(text))
        return PaypalZahl::Leer;
    if (text.FindOneOf("0123456789") < 0)
        return PaypalZahl::Unlesbar;
    CString geschrieben;
    bool tooLarge = false;
    if (!ParseCsvBetrag(text, out, geschrieben, &tooLarge, datei, blick))
        return tooLarge ? PaypalZahl::ZuGross : PaypalZahl::Unlesbar;
    if (!geschrieben.IsEmpty() && WaehrungsCode(geschrieben) != WaehrungsCode(waehrung)) {
        out = 0;
        return PaypalZahl::Unlesbar;
    }
    return PaypalZahl::Gelesen;
}

// What a data line of a statement gave.
enum class Ergebnis {
    Umsatz,      // a transaction
    Verworfen,   // refused: counted
    Unbenutzt,   // no transaction: counted, unless it gives the balance
    Nichts,      // nothing to count: a PayPal memo, a bank's short sum line
    Nachlesen,   // its amount needs the file's decimal mark: read again
};

// The first reason found to refuse the whole file, by its line: an amount
// or a balance that cannot be read right.
struct Ablehnung {
    int zeile = 0;   // 0: none
    UINT grund = 0;
    CString zelle;
    void Note(int z, UINT g, const CString& c)
    {
        if (zeile > 0 && zeile <= z)
            return;
        zeile = z;
        grund = g;
        zelle = c;
    }
};

// A line read before the file's decimal mark was known that needs it
// ("1.234", "1,000"): read again at the end, into its place among the
// candidates.
struct Nachzulesen {
    CString satz;
    int zeile;
    size_t platz;
    Ergebnis ergebnis = Ergebnis::Nachlesen;
};

// The candidates (or what is kept beside them) less those at \p weg
// (ascending), in file order.
template <typename Liste>
void Entfernen(Liste& kandidaten, const std::vector<size_t>& weg)
{
    if (weg.empty())
        return;
    size_t ziel = weg.front();
    auto naechster = weg.begin();
    for (size_t i = ziel; i < kandidaten.size(); ++i) {
        if (naechster != weg.end() && *naechster == i) {
            ++naechster;
            continue;
        }
        kandidaten[ziel++] = std::move(kandidaten[i]);
    }
    kandidaten.resize(ziel);
}

// Where a candidate's record stands in its file: the line (from 1) where
// it begins, and the lines it spans.
struct Herkunft {
    int zeile;
    int zeilen;
};

// The records of the candidates at \p offen, whose lines \p herkunft
// tells, read again from \p leser as the program read them before a cell
// could span lines: whole, and a record of several lines also its first
// line alone. Each text of which \p lesen (reading its cells as they were
// read before, CTokenList::SplitQuoted) makes a transaction goes to
// \p gelesen with the candidate's index, as reading 0 (whole) or 1 (the
// first line). False when the file is not the one read before.
bool LiesAeltere(CTextZeilenLeser& leser, const std::vector<Herkunft>& herkunft, const std::vector<size_t>& offen,
                 const std::function<bool(const CString&, CBankingItem&)>& lesen,
                 const std::function<void(size_t, CBankingItem&, int)>& gelesen)
{
    std::vector<std::pair<int, size_t>> nachZeile;   // first line, candidate
    nachZeile.reserve(offen.size());
    for (const size_t i : offen)
        nachZeile.emplace_back(herkunft[i].zeile, i);
    std::sort(nachZeile.begin(), nachZeile.end());
    CBankingItem t;
    const auto lies = [&](const CString& text, size_t i, int lesart) {
        if (lesen(text, t))
            gelesen(i, t, lesart);
    };
    leser.Rewind();
    CString line, erste, satz;
    size_t naechster = 0;
    int rest = 0;   // lines of the record still to come
    // Read to the end: only then can the file be told unchanged.
    for (int nr = 1; leser.ReadLine(line); ++nr) {
        if (rest == 0) {
            if (naechster == nachZeile.size() || nachZeile[naechster].first != nr)
                continue;
            erste = satz = line;
            rest = herkunft[nachZeile[naechster].second].zeilen;
        } else {
            satz += "\r\n";
            satz += line;
        }
        if (--rest > 0)
            continue;
        const size_t i = nachZeile[naechster++].second;
        lies(satz, i, 0);
        if (herkunft[i].zeilen > 1)
            lies(erste, i, 1);
    }
    return !leser.HasError() && leser.IsUnveraendert();
}

// The reason to refuse a file as it is read: beyond the bytes a statement
// file may have (it grew since its size was looked at), or beyond the
// records; 0 while it is not.
UINT Gewachsen(const CTextZeilenLeser& leser, const CCsvSatzLeser& saetze)
{
    if (leser.GetBytes() > kMaxAuszugBytes)
        return kMsgZuGross;
    if (saetze.GetSaetze() > kMaxAuszugZeilen)
        return kMsgZuVieleZeilen;
    return 0;
}

// Whether a file holds more records than a statement may have, its first
// \p kopfzeilen lines read as lines: counted before its cells are read, so
// that a file of far too many is refused at once. A file of no more
// \p zeilen (CountZeilen) than that needs no look at its records, nor one
// without a quote among those lines; one of more may still hold few enough,
// its notes or addresses of several lines. The lines are read again from
// the first after it.
bool ZuVieleSaetze(CTextZeilenLeser& leser, char trenner, int kopfzeilen, int64_t zeilen)
{
    if (zeilen <= kMaxAuszugZeilen)
        return false;
    if (!leser.HasQuotes())
        return true;
    leser.SetRoh();
    CCsvSatzLeser saetze(leser, trenner);
    CString satz;
    for (int i = 0; i < kopfzeilen && saetze.ReadZeile(satz); ++i) {
    }
    while (saetze.GetSaetze() <= kMaxAuszugZeilen && saetze.ReadSatz(satz)) {
    }
    leser.Rewind();
    return saetze.GetSaetze() > kMaxAuszugZeilen;
}

// The first lines of \p zeilen (ascending) as a message names them:
// "3, 7, 12", and ", \x85" behind the fifth when there are more.
CString ZeilenListe(const std::vector<int>& zeilen)
{
    constexpr size_t kGenannt = 5;
    CString liste;
    for (size_t i = 0; i < zeilen.size() && i < kGenannt; ++i) {
        if (i > 0)
            liste += ", ";
        liste += CString(std::to_string(zeilen[i]));
    }
    if (zeilen.size() > kGenannt)
        liste += ", \x85";
    return liste;
}

void ShowMessageFormatted(UINT id, UINT style, const CString& arg)
{
    CString html;
    FormatStringId(html, id, arg);
    ShowHtmlMessage(html, style);
}

// A file that gave no transaction: said with the number of its lines
// that could not be read, when there were such, and where the first of
// them stand (\p unlesbar, ascending). False.
bool ShowKeineUmsaetze(const std::vector<int>& unlesbar)
{
    CString html;
    if (unlesbar.size() == 1) {
        FormatStringId(html, kMsgEineUnlesbar, unlesbar.front());
    } else if (unlesbar.size() > 1) {
        FormatStringId(html, kMsgUnlesbar, int(unlesbar.size()), ZeilenListe(unlesbar).GetString());
    } else {
        ShowHtmlMessageId(kMsgKeineUmsaetze, MB_ICONINFORMATION);
        return false;
    }
    ShowHtmlMessage(html, MB_ICONWARNING);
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

// \p text quoted in a message: whole when it has no more than \p length
// characters, else cut before and marked "\x85"; a damaged file's NUL byte
// shown.
CString Zitat(CString text, int length)
{
    if (text.GetLength() > length)
        text = text.Left(length - 1) + "\x85";
    CString zitat = QuoteForMessage(text, text.GetLength());
    zitat.Replace('\0', '?');
    return zitat;
}

// The cells of heading \p kopf as a message quotes them, "; " between
// them: whole when they have no more than \p length characters, else the
// first cells that fit and "\x85" after them (or the first cell cut).
CString KopfZitat(const CTokenList& kopf, int length)
{
    CString zellen;
    for (int i = 0; i < kopf.GetCount(); ++i) {
        CString zelle = kopf.GetAt(i);
        zellen += (i > 0 ? "; " : "") + zelle.Trim();
    }
    if (zellen.GetLength() > length) {
        const int fuge = zellen.Left(length - 2).ReverseFind(';');
        zellen = fuge > 0 ? zellen.Left(fuge + 2) + "\x85" : zellen.Left(length - 1) + "\x85";
    }
    return Zitat(zellen, length);
}

// A file without a heading before transactions in its account's columns:
// refused, naming the heading its account's set-up saw (\p kopf, its cells),
// the column whose heading names another column of it, or the two columns
// of one kind renamed at once, or, when the heading is not known, the line
// where the transactions begin, which are of another layout or have no
// heading before them (\p suche). False.
bool RefuseKopf(const CTokenList* kopf, const CCsvKopfSuche& suche)
{
    constexpr int kZelle = 60;
    CString grund, html;
    const CCsvKopfSuche::Verschoben& verschoben = suche.GetVerschoben();
    const CCsvKopfSuche::Umbenannt& umbenannt = suche.GetUmbenannt();
    if (kopf && verschoben.spalte >= 0 && !suche.IsAndereSpalten()) {
        CString eigene = kopf->GetAt(verschoben.spalte), zelle = verschoben.zelle, andere = kopf->GetAt(verschoben.andere);
        CString andereZelle = verschoben.andereZelle;
        switch (verschoben.art) {
        case CCsvKopfSuche::Verschoben::Benannt:
            FormatStringId(grund, kMsgSpalteVerschoben, verschoben.spalte + 1, Zitat(eigene.Trim(), kZelle),
                           Zitat(zelle.Trim(), kZelle), verschoben.andere + 1, Zitat(andere.Trim(), kZelle));
            break;
        case CCsvKopfSuche::Verschoben::Gewandert:
            FormatStringId(grund, kMsgNameGewandert, verschoben.spalte + 1, Zitat(eigene.Trim(), kZelle),
                           Zitat(zelle.Trim(), kZelle), Zitat(andereZelle.Trim(), kZelle), verschoben.andere + 1,
                           Zitat(andere.Trim(), kZelle));
            break;
        case CCsvKopfSuche::Verschoben::Doppelt:
            FormatStringId(grund, kMsgFeldDoppelt, verschoben.spalte + 1, Zitat(eigene.Trim(), kZelle),
                           Zitat(zelle.Trim(), kZelle), verschoben.andere + 1, Zitat(andereZelle.Trim(), kZelle),
                           Zitat(andere.Trim(), kZelle));
            break;
        }
    } else if (kopf && umbenannt.erste >= 0 && !suche.IsAndereSpalten()) {
        CString erste = kopf->GetAt(umbenannt.erste), zweite = kopf->GetAt(umbenannt.zweite);
        CString ersteZelle = umbenannt.ersteZelle, zweiteZelle = umbenannt.zweiteZelle;
        FormatStringId(grund, kMsgZweiUmbenannt, umbenannt.erste + 1, Zitat(erste.Trim(), kZelle), umbenannt.zweite + 1,
                       Zitat(zweite.Trim(), kZelle), Zitat(ersteZelle.Trim(), kZelle), Zitat(zweiteZelle.Trim(), kZelle));
    } else if (kopf) {
        FormatStringId(grund, kMsgKopfFehlt, KopfZitat(*kopf, 160));
    } else {
        FormatStringId(grund, suche.IsAndereSpalten() ? kMsgAndereSpalten : kMsgUmsaetzeOhneKopf,
                       suche.GetErsterUmsatz());
    }
    FormatStringId(html, kMsgNichtLesbar, grund);
    ShowHtmlMessage(html, MB_ICONWARNING);
    return false;
}

// A file whose heading \p datei no longer tells where the payer or the
// payee stands that the account's sample \p kopf names beside its name's
// column \p name: refused naming that column. False.
bool RefuseGegenpartei(const CTokenList& kopf, const CTokenList& datei, int name)
{
    int zahler = -1, empfaenger = -1;
    FindGegenpartei(kopf, nullptr, name, zahler, empfaenger);
    const int partner = zahler == name ? empfaenger : zahler;
    CString grund, html, eigene = kopf.GetAt(partner), zelle = datei.GetAt(partner);
    FormatStringId(grund, kMsgGegenpartei, partner + 1, Zitat(eigene.Trim(), 60), Zitat(zelle.Trim(), 60));
    FormatStringId(html, kMsgNichtLesbar, grund);
    ShowHtmlMessage(html, MB_ICONWARNING);
    return false;
}

// Whether a CSV file holds the columns its account reads a transaction's
// field from, where the file has a heading: a bank that leaves a column
// out at the end would have every line read that field as empty (a debit
// whose marker is gone as a credit). The heading tells which columns the
// file has: a column the account's sample heads by a name and the file's
// heading lacks is missing, however far one of its lines reaches (a
// separator after its last cell, a closing line). Where the heading cannot
// tell - the sample's heading left that column unnamed or lacked it, or the
// sample is not known - the lines do: the column is there where more than
// half of the records that give a transaction hold a value in it. A column
// the heading holds is there, though a line leaves its empty last cells out.
class CSpaltenPruefung {
public:
    CSpaltenPruefung(const CsvFormat& format, int kopfZellen, const CTokenList* musterKopf)
    {
        if (kopfZellen <= 0)
            return;
        // The balance is read from one line alone, which may be longer (a
        // closing line): a file without it only has no balance.
        for (int s = 0; s < CsvFormat::SLOT_SALDO; ++s) {
            const int spalte = format.GetSpalte(s);
            if (spalte < kopfZellen)
                continue;
            CString name = musterKopf ? musterKopf->GetAt(spalte) : CString();
            if (!name.Trim().IsEmpty())
                Fehlt(spalte, s);
            else
                m_fraglich.push_back({spalte, s, 0});
        }
    }

    /// Notes the cells \p fields of a record that gave a transaction.
    void Satz(const CTokenList& fields)
    {
        ++m_saetze;
        for (Fraglich& f : m_fraglich) {
            if (f.spalte >= fields.GetCount())
                continue;
            CString zelle = fields.GetAt(f.spalte);
            f.gefuellt += zelle.Trim().IsEmpty() ? 0 : 1;
        }
    }

    /// The first column the file lacks, and the slot it feeds; -1 when
    /// every read column is there.
    int GetFehlende(int& slot) const
    {
        int fehlt = m_fehlt;
        slot = m_slot;
        for (const Fraglich& f : m_fraglich)
            if (f.gefuellt * 2 <= m_saetze && (fehlt < 0 || f.spalte < fehlt)) {
                fehlt = f.spalte;
                slot = f.slot;
            }
        return fehlt;
    }

private:
    void Fehlt(int spalte, int slot)
    {
        if (m_fehlt < 0 || spalte < m_fehlt) {
            m_fehlt = spalte;
            m_slot = slot;
        }
    }

    struct Fraglich {
        int spalte;
        int slot;
        int gefuellt;   // records with a value in it
    };
    std::vector<Fraglich> m_fraglich;
    int m_saetze = 0;
    int m_fehlt = -1;
    int m_slot = -1;
};

// A file that lacks column \p spalte, where the account reads the field of
// \p slot: refused naming the column and the field, and the cells of the
// file's heading \p kopfZellen and of its longest line \p satzZellen. False.
bool RefuseSpalteFehlt(int spalte, int slot, int kopfZellen, int satzZellen)
{
    CString feld, grund, html;
    LoadStringTranslated(feld, kFeldTitel + UINT(slot));
    if (satzZellen > spalte)
        FormatStringId(grund, kMsgSpalteNichtImKopf, spalte + 1, Zitat(feld, 60), kopfZellen);
    else
        FormatStringId(grund, kMsgSpalteFehlt, spalte + 1, Zitat(feld, 60), std::max(kopfZellen, satzZellen));
    FormatStringId(html, kMsgNichtLesbar, grund);
    ShowHtmlMessage(html, MB_ICONWARNING);
    return false;
}

// A file of the account's layout whose column \p spalte, headed \p zelle,
// where the account reads the amount is empty, as in the sample the account
// was set up with: refused naming the column. False.
bool RefuseBetragLeer(int spalte, CString zelle)
{
    CString grund, html;
    FormatStringId(grund, kMsgBetragLeer, spalte + 1, Zitat(zelle.Trim(), 60));
    FormatStringId(html, kMsgNichtLesbar, grund);
    ShowHtmlMessage(html, MB_ICONWARNING);
    return false;
}

// The length of the byte-order mark at the front of an MT940 file's first
// \p n bytes \p block (UTF-16 LE or UTF-8), which is no part of its text.
size_t Mt940Marke(const char* block, size_t n)
{
    const auto* b = reinterpret_cast<const unsigned char*>(block);
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return 2;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return 3;
    return 0;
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

CString FormatGekuerzteMarke(size_t bytes)
{
    CString marke, zeile;
    FormatStringId(marke, kMsgMarkeGekuerzt, bytes == 2 ? "EF BB" : "EF");
    FormatStringId(zeile, kMsgZeile, 1, marke.GetString());
    return zeile;
}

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
    m_neue = m_zwischenberichte = m_vorgemerkt = m_abgelehnt = m_saldoZeilen = 0;
    m_uebersprungen.clear();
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
    const CString& trenner = def.m_feldtrenner;
    const int first = std::max(def.m_kopfzeilen, 0);
    if (ZuVieleSaetze(leser, CsvTrenner(trenner), first, leser.CountZeilen(kMaxAuszugZeilen)))
        return RefuseDatei(kMsgZuVieleZeilen, m_path);
    // What is left of a UTF-8 mark (told by the count) makes the file no
    // UTF-8: its letters would be stored as two characters each. The file
    // was cut on its way, so the bank's is asked for again, as in the set-up.
    if (const size_t marke = leser.GetGekuerzteMarke()) {
        CString html;
        FormatStringId(html, kMsgMarkeNichtLesbar, FormatGekuerzteMarke(marke).GetString());
        ShowHtmlMessage(html, MB_ICONWARNING);
        return false;
    }
    CCsvSatzLeser saetze(leser, CsvTrenner(trenner));
    CTokenList fields;
    CString satz;
    // The lines before the first record: a bank's preamble, as long as it is
    // this time, and the heading, which tells the cells of a record. Read
    // ahead to the first transaction and then read again from the heading.
    int kopfZellen = -1;
    int dateiKopfZellen = 0;    // the cells of the file's heading, where it has one
    std::optional<CSpaltenPruefung> spaltenPruefung;
    // The format the lines are read by: the account's, and where this
    // file's heading names payer and payee apart, both their columns.
    CsvFormat lesen = format;
    // The columns of a line's state, where the heading has them: a line the
    // bank has not booked yet is left for a later import.
    std::vector<int> status;
    if (first > 0) {
        CTokenList kopf;
        const bool kopfBekannt = ReadMusterKopf(def, GetDataFile(def.m_musterDatei), kopf);
        CCsvKopfSuche suche(format, CsvTrenner(trenner), first, kopfBekannt ? &kopf : nullptr);
        // A sample whose column taken for the amount is empty: a file of its
        // layout is told by that, not as one of another.
        CTokenList kopfOhneBetrag;
        const int betragLeer =
            kopfBekannt ? -1 : ReadMusterOhneBetrag(def, GetDataFile(def.m_musterDatei), kopfOhneBetrag);
        if (betragLeer >= 0)
            suche.SetKopfOhneBetrag(&kopfOhneBetrag);
        saetze.Merken();
        while (saetze.ReadSatz(satz)) {
            if (const UINT grund = Gewachsen(leser, saetze))
                return RefuseDatei(grund, m_path);
            SplitCsvZellen(satz, trenner, fields);
            if (!suche.Add(fields, saetze.GetZeile(), saetze.GetZeilenImSatz(), saetze.IsOffen()))
                break;
        }
        if (leser.HasError()) {
            ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
            return false;
        }
        const int daten = suche.GetDatenZeile();
        if (daten == 0 && betragLeer >= 0 && suche.IsOhneBetrag())
            return RefuseBetragLeer(betragLeer, kopfOhneBetrag.GetAt(betragLeer));
        if (daten == 0)
            return RefuseKopf(kopfBekannt ? &kopf : nullptr, suche);
        kopfZellen = suche.GetSatzZellen();
        // Whether the file lacks a column the account reads is told once
        // its lines are read.
        dateiKopfZellen = suche.GetKopf().GetCount();
        spaltenPruefung.emplace(format, dateiKopfZellen, kopfBekannt ? &kopf : nullptr);
        int zahler = -1, empfaenger = -1;
        const int name = format.GetSpalte(CsvFormat::SLOT_NAME);
        switch (FindGegenpartei(suche.GetKopf(), kopfBekannt ? &kopf : nullptr, name, zahler, empfaenger)) {
        case Gegenpartei::Paar:
            lesen.m_zahlerSpalte = zahler;
            lesen.m_empfaengerSpalte = empfaenger;
            break;
        case Gegenpartei::Unklar:
            return RefuseGegenpartei(kopf, suche.GetKopf(), name);
        case Gegenpartei::Keine: break;
        }
        // The file's own heading stands over its lines; the sample's where
        // the file's is not known.
        if (suche.GetKopf().GetCount() > 0)
            status = FindCsvStatusSpalten(suche.GetKopf(), format);
        else if (kopfBekannt)
            status = FindCsvStatusSpalten(kopf, format);
        saetze.Zurueck(daten);
    }

    // One record into a candidate (at \p platz when given), read as a file
    // that shows \p datei writes its amounts. A line of too few cells for a
    // transaction (a bank's sum or note) gives none and is counted.
    std::deque<CBankingItem> kandidaten;
    std::vector<Herkunft> herkunft;   // beside each candidate
    herkunft.reserve(size_t(std::min<int64_t>(leser.CountZeilen(), kMaxAuszugZeilen)));
    // Beside each candidate its payer and payee, where the file heads them
    // apart: which of them is the line's name is told once the holder is
    // known, and a name an earlier reading stored is either.
    const bool mitParteien = lesen.m_zahlerSpalte >= 0 && lesen.m_empfaengerSpalte >= 0;
    std::vector<CsvParteien> parteien;
    Ablehnung ablehnung;
    const auto auswerten = [&](int zeile, DateiDezimalzeichen datei, CsvDezimalBlick* blick, CBankingItem* platz) {
        // Read in its place: a candidate is not copied.
        CBankingItem& t = platz ? *platz : kandidaten.emplace_back();
        CsvFehler fehler;
        const bool ok = lesen.ParseLine(fields, t, &fehler, datei, blick);
        const bool genommen = ok && fields.GetCount() >= 3 && !(blick && blick->nachDatei);
        if (!genommen && !platz)
            kandidaten.pop_back();
        if (fields.GetCount() < 3)
            return Ergebnis::Unbenutzt;
        if (blick && blick->nachDatei)
            return Ergebnis::Nachlesen;
        if (ok) {
            t.m_kontoId = static_cast<int32_t>(m_konto.GetId());
            if (t.m_waehrung.IsEmpty())
                t.m_waehrung = GetWaehrung();
            return Ergebnis::Umsatz;
        }
        // An amount beyond what a booking holds refuses the file; a line
        // with a cell that is no amount, or a damaged one, is refused alone.
        if (fehler.ausserhalb)
            ablehnung.Note(zeile, kMsgBetragBereich, fehler.zelle);
        return fehler.zelle.IsEmpty() ? Ergebnis::Unbenutzt : Ergebnis::Verworfen;
    };
    const auto zaehlen = [&](Ergebnis e, int zeile) {
        if (e == Ergebnis::Verworfen || e == Ergebnis::Unbenutzt)
            Uebersprungen(zeile);
    };

    // Each record is read once, its amounts by what the lines before it
    // showed of the file's decimal mark; the few that need the mark are read
    // again once all lines have shown it.
    const bool mitSaldo = format.IsAssigned(CsvFormat::SLOT_SALDO);
    const bool saldoLetzte = format.m_saldoPosition == CsvFormat::SALDO_LETZTE_ZEILE;
    CString saldoSatz;    // the balance line: the first data line, or the last
    int saldoZeile = 0;   // 0: none to read
    int saldoNachlesen = -1;
    Ergebnis saldoErgebnis = Ergebnis::Nichts;
    CsvDezimalBlick blick;
    std::vector<Nachzulesen> nachlesen;
    int letzteZellen = -1;   // the cells of the last record of one line
    int meisteZellen = 0;    // of the longest record
    // The last record with more than a bank's closing lines after the
    // transactions: a balance or a sum with neither a date nor an amount
    // where the format reads them is passed over after it.
    int letzteDaten = 0;
    // The first record, until a booked one is met: a pending line holds no
    // balance the account has.
    bool erster = true;
    while (saetze.ReadSatz(satz)) {
        if (const UINT grund = Gewachsen(leser, saetze))
            return RefuseDatei(grund, m_path);
        const int zeile = saetze.GetZeile();
        const bool saldoHier = mitSaldo && (saldoLetzte || erster);
        const bool warErster = erster;
        erster = false;
        const int saldoZeileVorher = saldoZeile, saldoNachlesenVorher = saldoNachlesen;
        if (saldoHier) {
            saldoZeile = 0;
            saldoNachlesen = -1;
        }
        if (IsLeer(satz))
            continue;
        // A quoted cell that nothing closed: its line is refused.
        if (saetze.IsOffen()) {
            Uebersprungen(zeile);
            letzteDaten = zeile;
            continue;
        }
        // Split the line as it stands: trimming would drop an empty first
        // column of a tab-separated file and shift every field.
        const int zellen = SplitCsvZellen(satz, trenner, fields);
        if (IsLeererSatz(fields))
            continue;   // bare separators, as a spreadsheet writes an empty row
        meisteZellen = std::max(meisteZellen, zellen);
        // Lines joined at a quote make a record of the file's cells, or
        // they are none: a stray quote must not take the lines after it.
        if (saetze.GetZeilenImSatz() > 1) {
            if ((kopfZellen >= 0 || letzteZellen >= 0) && zellen != kopfZellen && zellen != letzteZellen) {
                saetze.Verwerfen(satz);
                Uebersprungen(zeile);
                letzteDaten = zeile;
                continue;
            }
        } else {
            letzteZellen = zellen;
        }
        // A line the bank has not booked yet, or declined: neither a
        // transaction nor one that could not be read, and the balance line
        // is the booked one before or after it. A line of the bank's
        // balance alone is no transaction either, but it is the balance
        // line where it stands there.
        CsvZeilenArt art = GetCsvZeilenArt(fields, status, lesen);
        // A line of the balance alone without a date or an amount where
        // the account reads them is passed over as a closing line.
        if (art == CsvZeilenArt::Saldo && !lesen.HasDatumOderBetrag(fields))
            art = CsvZeilenArt::Buchung;
        switch (art) {
        case CsvZeilenArt::Buchung: break;
        case CsvZeilenArt::Vorgemerkt:
        case CsvZeilenArt::Abgelehnt:
            ++(art == CsvZeilenArt::Vorgemerkt ? m_vorgemerkt : m_abgelehnt);
            letzteDaten = zeile;
            erster = warErster;
            saldoZeile = saldoZeileVorher;
            saldoNachlesen = saldoNachlesenVorher;
            continue;
        case CsvZeilenArt::Saldo:
            ++m_saldoZeilen;
            if (saldoHier) {
                saldoSatz = std::move(satz);
                saldoZeile = zeile;
                saldoErgebnis = Ergebnis::Nichts;
            }
            continue;
        }
        blick.nachDatei = false;
        const Ergebnis e = auswerten(zeile, DateiDezimalzeichen::Keines, &blick, nullptr);
        if (e != Ergebnis::Unbenutzt || format.HasDatumOderBetrag(fields))
            letzteDaten = zeile;
        if (e == Ergebnis::Nachlesen) {
            if (saldoHier)
                saldoNachlesen = int(nachlesen.size());
            nachlesen.push_back({satz, zeile, kandidaten.size()});
            kandidaten.emplace_back();
        }
        if (e == Ergebnis::Umsatz || e == Ergebnis::Nachlesen) {
            if (spaltenPruefung)
                spaltenPruefung->Satz(fields);
            herkunft.push_back({zeile, saetze.GetZeilenImSatz()});
            if (mitParteien)
                parteien.push_back(LiesCsvParteien(lesen, fields));
        }
        zaehlen(e, zeile);
        if (saldoHier) {
            saldoSatz = std::move(satz);
            saldoZeile = zeile;
            saldoErgebnis = e;
        }
    }
    int fehltSlot = -1;
    if (const int fehlt = spaltenPruefung ? spaltenPruefung->GetFehlende(fehltSlot) : -1; fehlt >= 0)
        return RefuseSpalteFehlt(fehlt, fehltSlot, dateiKopfZellen, meisteZellen);
    std::vector<size_t> weg;
    for (Nachzulesen& n : nachlesen) {
        SplitCsvZellen(n.satz, trenner, fields);
        n.ergebnis = auswerten(n.zeile, blick.gezeigt, nullptr, &kandidaten[n.platz]);
        if (n.ergebnis != Ergebnis::Umsatz)
            weg.push_back(n.platz);
        zaehlen(n.ergebnis, n.zeile);
    }
    CNameValueList salden;
    if (saldoZeile > 0) {
        SplitCsvZellen(saldoSatz, trenner, fields);
        int32_t saldo = 0;
        CString waehrung;
        CsvFehler fehler;
        if (format.ParseSaldoLine(fields, saldo, waehrung, &fehler, blick.gezeigt)) {
            salden.Set(waehrung, saldo);
            // A line that gives the balance is used, though no transaction.
            const auto gezaehlt = std::find(m_uebersprungen.begin(), m_uebersprungen.end(), saldoZeile);
            if ((saldoNachlesen >= 0 ? nachlesen[size_t(saldoNachlesen)].ergebnis : saldoErgebnis) ==
                    Ergebnis::Unbenutzt &&
                gezaehlt != m_uebersprungen.end())
                m_uebersprungen.erase(gezaehlt);
        } else if (!fehler.zelle.IsEmpty()) {
            // A wrong balance must never be stored.
            ablehnung.Note(saldoZeile, fehler.ausserhalb ? kMsgBetragBereich : kMsgBetragFalsch, fehler.zelle);
        }
    }
    if (ablehnung.zeile > 0)
        return RefuseBetrag(ablehnung.zeile, ablehnung.grund, ablehnung.zelle);
    std::erase_if(m_uebersprungen, [letzteDaten](int zeile) { return zeile > letzteDaten; });
    // The lines are those counted, of the file as it was opened: not cut,
    // rewritten or extended by another program meanwhile.
    if (leser.HasError()) {
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
        return false;
    }
    if (!leser.IsUnveraendert())
        return RefuseDatei(kMsgVeraendert, m_path);
    Entfernen(kandidaten, weg);
    Entfernen(herkunft, weg);
    Entfernen(parteien, weg);
    std::sort(m_uebersprungen.begin(), m_uebersprungen.end());
    // A file of lines that are no bookings alone is read: nothing booked
    // yet.
    if (kandidaten.empty() && m_vorgemerkt + m_abgelehnt + m_saldoZeilen == 0)
        return ShowKeineUmsaetze(m_uebersprungen);
    // The holder's own name is never the other party where the line
    // names another.
    if (mitParteien)
        SetzeGegenparteien(kandidaten, parteien, FindCsvInhaber(kandidaten, parteien));
    const auto aeltere = [&](const std::vector<size_t>& offen, const Gelesen& gelesen) {
        const auto lesen = [&](const CString& text, CBankingItem& t) {
            fields.SplitQuoted(text, CsvTrenner(trenner));
            return auswerten(0, blick.gezeigt, nullptr, &t) == Ergebnis::Umsatz;
        };
        return LiesAeltere(leser, herkunft, offen, lesen, gelesen) ||
               RefuseDatei(kMsgVeraendert, m_path);
    };
    CImportAbgleich::Spalten spalten;
    spalten.verwendung = format.IsAssigned(CsvFormat::SLOT_VERWENDUNG);
    spalten.name = format.IsAssigned(CsvFormat::SLOT_NAME);
    spalten.buchungstext = format.IsAssigned(CsvFormat::SLOT_BUCHUNGSTEXT);
    spalten.bank = format.IsAssigned(CsvFormat::SLOT_BANK);
    spalten.kontonummer = format.IsAssigned(CsvFormat::SLOT_KONTONUMMER);
    return Finish(kandidaten, salden, true, aeltere, &spalten, &parteien);
}

// --- PayPal CSV -----------------------------------------------------------------

bool CUmsatzImport::CopyPaypalFile(const CString& copy, bool& utf8, int64_t& zeilen)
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
    zeilen = 0;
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
        total += n;
        if (std::fwrite(block, 1, n, out.get()) != n) {
            ShowFileErrorBox(copy);
            return false;
        }
    }
    zeilen += offen;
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
    m_neue = m_zwischenberichte = m_vorgemerkt = m_abgelehnt = m_saldoZeilen = 0;
    m_uebersprungen.clear();
    if (m_path.IsEmpty())
        return false;
    const CString copy = GetDataFile("paypalimport.txt");
    bool utf8 = false;
    int64_t zeilen = 0;
    if (!CopyPaypalFile(copy, utf8, zeilen))
        return false;
    CTextZeilenLeser leser;
    if (!leser.Open(copy, utf8 ? CsvImportDef::ZEICHENSATZ_UTF8 : CsvImportDef::ZEICHENSATZ_ANSI)) {
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
        return false;
    }
    // The copy's lines are counted: only more than a file may have need a
    // look at its records.
    if (zeilen > kMaxAuszugZeilen && ZuVieleSaetze(leser, ',', 1, leser.CountZeilen(kMaxAuszugZeilen)))
        return RefuseDatei(kMsgZuVieleZeilen, m_path);
    CCsvSatzLeser saetze(leser, ',');
    CString kopf, satz;
    if (!saetze.ReadZeile(kopf) || !saetze.ReadSatz(satz)) {
        ShowHtmlMessageId(kMsgPaypalLeer, MB_ICONINFORMATION);
        return false;
    }

    CTokenList fields;
    int spalte[kPaypalSlots];
    SplitCsvZellen(kopf, ',', fields);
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

    const CString keine;
    const auto field = [&](int slot) -> const CString& {
        return spalte[slot] >= 0 ? fields.m_tokens.GetAt(spalte[slot]) : keine;
    };
    // A control byte (a NUL of a damaged download among them) reads as a
    // blank in a text, and makes a date, currency or balance impact damaged.
    // A text keeps the line breaks of its cell.
    const auto steuer = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
    const auto text = [&](int slot) {
        CString t = field(slot);
        for (int k = 0; k < t.GetLength(); ++k)
            if (steuer(t[k]) && t[k] != '\r' && t[k] != '\n')
                t.SetAt(k, ' ');
        return t;
    };
    const auto beschaedigt = [&](int slot) {
        const CString t = field(slot);
        return std::any_of(t.view().begin(), t.view().end(), steuer);
    };
    // One line of the heading's cells into a candidate (at \p platz when
    // given), its amounts read as a file that shows \p datei writes them.
    // An amount or fee that a booking cannot hold refuses the whole file, as
    // in the other statement files: it is never stored cut or as 0. A line
    // whose date, amount or fee cannot be read, or whose currency or balance
    // impact is damaged (a NUL byte), is refused alone.
    CBankingItem item;
    std::deque<CBankingItem> kandidaten;
    std::vector<Herkunft> herkunft;   // beside each candidate
    herkunft.reserve(size_t(std::min<int64_t>(zeilen, kMaxAuszugZeilen)));
    Ablehnung ablehnung;
    const auto auswerten = [&](int zeile, DateiDezimalzeichen datei, CsvDezimalBlick* blick, CBankingItem* platz) {
        // Every line's amount, fee and balance show the file's mark.
        int32_t betrag = 0, gebuehr = 0;
        const PaypalZahl brutto = ReadPaypalZahl(field(PP_BRUTTO), field(PP_WAEHRUNG), datei, betrag, blick);
        PaypalZahl fee = PaypalZahl::Leer;
        if (spalte[PP_GEBUEHR] >= 0)
            fee = ReadPaypalZahl(field(PP_GEBUEHR), field(PP_WAEHRUNG), datei, gebuehr, blick);
        if (m_konto.m_gebuehrenIgnorieren)
            fee = PaypalZahl::Leer;
        if (blick && spalte[PP_GUTHABEN] >= 0)
            blick->gezeigt = AddShownMark(blick->gezeigt, ShownCsvDecimalMark(field(PP_GUTHABEN)));
        if (spalte[PP_AUSWIRKUNG] >= 0 && field(PP_AUSWIRKUNG) == CString("memo"))
            return Ergebnis::Nichts;
        CDatum datum;
        // A line without a readable date would come in again with every
        // import: the duplicate check looks at the dates.
        if (beschaedigt(PP_DATUM) || !datum.Parse(field(PP_DATUM)) || !datum.IsSet())
            return Ergebnis::Verworfen;
        if (blick && blick->nachDatei)
            return Ergebnis::Nachlesen;
        if (brutto == PaypalZahl::ZuGross || fee == PaypalZahl::ZuGross) {
            ablehnung.Note(zeile, kMsgBetragBereich, field(brutto == PaypalZahl::ZuGross ? PP_BRUTTO : PP_GEBUEHR));
            return Ergebnis::Nichts;
        }
        if (brutto != PaypalZahl::Gelesen || fee == PaypalZahl::Unlesbar || beschaedigt(PP_WAEHRUNG) ||
            beschaedigt(PP_AUSWIRKUNG))
            return Ergebnis::Verworfen;
        // Filled in one item and copied: the copy's texts lie together.
        CBankingItem& t = platz ? *platz : item;
        t.Init();
        t.m_quelle = CBankingItem::QUELLE_PAYPAL;
        t.m_kontoId = static_cast<int32_t>(m_konto.GetId());
        t.m_datum = datum.GetClamped();
        t.m_betrag = betrag;
        if (fee == PaypalZahl::Gelesen)
            t.m_gebuehr = gebuehr;
        t.m_name = text(PP_NAME);
        const CString zweck = text(PP_ZWECK);
        t.m_verwendung = zweck.IsEmpty() ? text(PP_CODE) : zweck + "\r\n" + text(PP_CODE);
        if (spalte[PP_ART] >= 0)
            t.m_buchungstext = text(PP_ART);
        t.m_waehrung = WaehrungDerZelle(field(PP_WAEHRUNG));
        if (spalte[PP_EMAIL] >= 0)
            t.m_kontonummer = text(PP_EMAIL);
        if (!platz)
            kandidaten.push_back(item);
        return Ergebnis::Umsatz;
    };

    // Each line is read once, its amounts by what the lines before it
    // showed of the file's decimal mark; the few that need the mark are read
    // again once all lines have shown it.
    CString saldoSatz;    // the first data line, which holds the balance
    int saldoZeile = 0;
    CsvDezimalBlick blick;
    std::vector<Nachzulesen> nachlesen;
    for (bool erster = true; erster || saetze.ReadSatz(satz); erster = false) {   // the first is read already
        if (const UINT grund = Gewachsen(leser, saetze))
            return RefuseDatei(grund, m_path);
        const int zeile = saetze.GetZeile();
        if (IsLeer(satz))
            continue;  // an empty line is no transaction
        const int satzZellen = saetze.IsOffen() ? 0 : SplitCsvZellen(satz, ',', fields);
        if (satzZellen > 0 && IsLeererSatz(fields))
            continue;  // nor are bare separators
        // A quoted cell that nothing closed, or a line of more or fewer
        // cells than the heading, has them elsewhere: an amount written
        // without quotes, "12,50", is two cells, and each cell after it
        // would be read as the next column's. Lines joined at a quote into
        // other cells are read on their own.
        if (saetze.IsOffen() || satzZellen != zellen) {
            if (!saetze.IsOffen() && saetze.GetZeilenImSatz() > 1)
                saetze.Verwerfen(satz);
            Uebersprungen(zeile);
            continue;
        }
        if (erster && spalte[PP_GUTHABEN] >= 0) {
            saldoSatz = satz;
            saldoZeile = zeile;
        }
        blick.nachDatei = false;
        const Ergebnis e = auswerten(zeile, DateiDezimalzeichen::Keines, &blick, nullptr);
        if (e == Ergebnis::Nachlesen) {
            nachlesen.push_back({std::move(satz), zeile, kandidaten.size()});
            kandidaten.emplace_back();
        }
        if (e == Ergebnis::Umsatz || e == Ergebnis::Nachlesen)
            herkunft.push_back({zeile, saetze.GetZeilenImSatz()});
        if (e == Ergebnis::Verworfen)
            Uebersprungen(zeile);
    }
    std::vector<size_t> weg;
    for (const Nachzulesen& n : nachlesen) {
        SplitCsvZellen(n.satz, ',', fields);
        const Ergebnis e = auswerten(n.zeile, blick.gezeigt, nullptr, &kandidaten[n.platz]);
        if (e != Ergebnis::Umsatz)
            weg.push_back(n.platz);
        if (e == Ergebnis::Verworfen)
            Uebersprungen(n.zeile);
    }
    // The first data line's balance, as written, or the file is refused
    // like one whose balance cannot be read; an empty cell holds none.
    CNameValueList salden;
    if (saldoZeile > 0) {
        SplitCsvZellen(saldoSatz, ',', fields);
        // A damaged currency leaves the balance unread as well.
        const CString zelle =
            beschaedigt(PP_WAEHRUNG) ? field(PP_GUTHABEN) + " " + field(PP_WAEHRUNG) : field(PP_GUTHABEN);
        int32_t guthaben = 0;
        const PaypalZahl z = ReadPaypalZahl(zelle, field(PP_WAEHRUNG), blick.gezeigt, guthaben);
        if (z == PaypalZahl::ZuGross)
            ablehnung.Note(saldoZeile, kMsgBetragBereich, zelle);
        else if (z == PaypalZahl::Unlesbar)
            ablehnung.Note(saldoZeile, kMsgBetragFalsch, zelle);
        else if (z == PaypalZahl::Gelesen)
            salden.Set(WaehrungDerZelle(field(PP_WAEHRUNG)), guthaben);
    }
    if (ablehnung.zeile > 0)
        return RefuseBetrag(ablehnung.zeile, ablehnung.grund, ablehnung.zelle);
    // The amounts were read by what the lines showed: the copy must not
    // have changed since (another import writing it).
    if (leser.HasError()) {
        ShowHtmlMessageId(kMsgOeffnen, MB_ICONINFORMATION);
        return false;
    }
    if (!leser.IsUnveraendert())
        return RefuseDatei(kMsgVeraendert, copy);
    Entfernen(kandidaten, weg);
    Entfernen(herkunft, weg);
    std::sort(m_uebersprungen.begin(), m_uebersprungen.end());
    if (kandidaten.empty())
        return ShowKeineUmsaetze(m_uebersprungen);
    const auto aeltere = [&](const std::vector<size_t>& offen, const Gelesen& gelesen) {
        // A line of fewer cells than the heading was read with the ones it
        // has: those it lacks were empty.
        const auto lesen = [&](const CString& text, CBankingItem& t) {
            for (fields.SplitQuoted(text, ','); fields.GetCount() < zellen; ++fields.m_count)
                fields.m_tokens.Add(CString());
            return auswerten(0, blick.gezeigt, nullptr, &t) == Ergebnis::Umsatz;
        };
        return LiesAeltere(leser, herkunft, offen, lesen, gelesen) || RefuseDatei(kMsgVeraendert, copy);
    };
    return Finish(kandidaten, salden, false, aeltere);
}

// --- MT940 ----------------------------------------------------------------------

bool CUmsatzImport::ImportMt940()
{
    m_neue = m_zwischenberichte = m_vorgemerkt = m_abgelehnt = m_saldoZeilen = 0;
    m_uebersprungen.clear();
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
        const size_t mark = datei.GetGelesen() == n ? Mt940Marke(block, n) : 0;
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
    // The texts of a turnover's details.
    const auto texte = [&text](const Mt940Satz& s, CBankingItem& item) {
        item.m_name = NormalizePurposeText(text(s.m_payerName));
        item.m_buchungsschluessel = s.m_bookingCode;
        item.m_buchungstext = text(s.m_bookingText);
        item.m_verwendung = NormalizePurposeText(text(s.m_purpose));
        item.m_bank = s.m_payerBankCode;
        item.m_kontonummer = s.m_payerAccount;
    };
    CNameValueList salden;
    std::deque<CBankingItem> kandidaten;
    std::vector<Mt940Stelle> stellen;   // of each candidate's ":61:" (ascending)
    // Turnovers carry no currency of their own: they are in the currency of
    // their statement's balances.
    CString waehrung = GetWaehrung();
    CBankingItem item;
    for (size_t j = 0; j < saetze.size(); ++j) {
        const Mt940Satz& s = saetze[j];
        if (s.m_kind == Mt940Satz::KIND_SALDO) {
            waehrung = s.m_currency.IsEmpty() ? GetWaehrung() : s.m_currency;
            salden.Set(waehrung, s.m_balance);
            continue;
        }
        if (s.m_kind != Mt940Satz::KIND_UMSATZ)
            continue;
        item.Init();
        item.m_kontoId = static_cast<int32_t>(m_konto.GetId());
        item.m_betrag = s.m_amount;
        item.m_datum = s.m_date.GetClamped();
        item.m_waehrung = waehrung;
        texte(s, item);
        kandidaten.push_back(item);
        stellen.push_back({s.m_at, j + 1 < saetze.size() ? saetze[j + 1].m_at : std::string::npos});
    }
    saetze = std::vector<Mt940Satz>();
    const uint64_t groesse = inhalt.size();
    const size_t pruefsumme = std::hash<std::string_view>()(inhalt);
    inhalt = std::string();   // the file's bytes are not needed any more
    const auto aeltere = [&](const std::vector<size_t>& offen, const Gelesen& gelesen) {
        // The same bytes again, as the file still holds them.
        datei.Rewind();
        while ((n = datei.Read(block, sizeof block)) > 0) {
            const size_t mark = datei.GetGelesen() == n ? Mt940Marke(block, n) : 0;
            inhalt.append(block + mark, n - mark);
        }
        if (datei.HasError() || !datei.IsUnveraendert() || inhalt.size() != groesse ||
            std::hash<std::string_view>()(inhalt) != pruefsumme)
            return RefuseDatei(kMsgVeraendert, m_path);
        std::vector<Mt940Stelle> gesucht;
        for (const size_t i : offen)
            gesucht.push_back(stellen[i]);
        const std::vector<Mt940Lesart> lesarten = GetMt940Lesarten(false);
        for (size_t lesart = 0; lesart < lesarten.size(); ++lesart)
            LiesMt940Frueher(inhalt, {}, lesarten[lesart], gesucht, [&](size_t k, const Mt940Satz& s) {
                CBankingItem alt = kandidaten[offen[k]];
                texte(s, alt);
                gelesen(offen[k], alt, int(lesart));
            });
        return true;
    };
    return Finish(kandidaten, salden, true, aeltere);
}

// --- common tail ------------------------------------------------------------------

bool CUmsatzImport::Finish(std::deque<CBankingItem>& kandidaten, const CNameValueList& salden, bool ersetzen,
                           const AeltereLesung& aeltere, const CImportAbgleich::Spalten* spalten,
                           const std::vector<CsvParteien>* parteien)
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
    // still marked new.
    CNeuMarken marken(m_konto.GetId(), quelle);
    CImportAbgleich abgleich(kandidaten);
    if (spalten)
        abgleich.SetSpalten(*spalten, parteien);
    CBankingItem t;
    while (t.ReadNext()) {
        if (static_cast<DWORD>(t.m_kontoId) != m_konto.GetId() || t.m_quelle != quelle)
            continue;
        marken.Note(t);
        abgleich.Gesehen(t);
        if (bis.IsSet() && !t.m_datum.IsBefore(von) && !t.m_datum.IsAfter(bis))
            abgleich.Gespeichert(t);
    }
    if (abgleich.HasFruehere() && aeltere) {
        const std::vector<size_t> offen = abgleich.GetOffene();
        // A text longer than a record holds was stored cut.
        const auto gelesen = [&abgleich](size_t i, CBankingItem& alt, int lesart) {
            FitToRecordCapacity(alt);
            abgleich.AddGelesen(i, alt, lesart);
        };
        if (!offen.empty() && !aeltere(offen, gelesen))
            return false;
        abgleich.AbgleichenGelesen();
    }
    abgleich.AbgleichenSpalten();
    const std::vector<bool>& bekannt = abgleich.GetBekannt();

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
    if (kandidaten.empty() && m_neue == 0)
        LoadStringTranslated(html, kMsgNichtsGebucht);   // every line waits or is no booking
    else if (m_neue == 0)
        LoadStringTranslated(html, kMsgNichtsNeues);
    else if (m_neue == 1)
        LoadStringTranslated(html, kMsgEinNeuer);
    else
        FormatStringId(html, kMsgNeue, m_neue);
    if (m_uebersprungen.size() == 1) {
        CString note;
        FormatStringId(note, kMsgEineUebersprungen, m_uebersprungen.front());
        html += note;
    } else if (m_uebersprungen.size() > 1) {
        CString note;
        FormatStringId(note, kMsgUebersprungen, int(m_uebersprungen.size()), ZeilenListe(m_uebersprungen));
        html += note;
    }
    // Lines that are no bookings, by how many: one, or more.
    const auto zaehlen = [&html](int n, UINT einer, UINT mehrere) {
        if (n <= 0)
            return;
        CString note;
        if (n == 1)
            LoadStringTranslated(note, einer);
        else
            FormatStringId(note, mehrere, n);
        html += note;
    };
    zaehlen(m_vorgemerkt, kMsgEinerVorgemerkt, kMsgVorgemerkt);
    zaehlen(m_abgelehnt, kMsgEinerAbgelehnt, kMsgAbgelehnt);
    zaehlen(m_saldoZeilen, kMsgEineSaldoZeile, kMsgSaldoZeilen);
    if (m_zwischenberichte > 0) {
        CString note;
        FormatStringId(note, kMsgMt942Uebergangen, m_zwischenberichte);
        html += note;
    }
    ShowHtmlMessage(html, MB_ICONINFORMATION);
    return true;
}
