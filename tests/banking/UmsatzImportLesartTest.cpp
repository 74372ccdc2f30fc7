// A line a CSV account stores is the same line however its reading of the
// bank's file changes: an assignment added later, one the set-up dropped
// with a column the bank no longer writes, a column the bank appended, a
// name an earlier build read from the other cell of a payer and a payee.
// The same file again brings nothing, the bank's next export only its new
// lines; two real lines stay two. Lines the bank has not booked yet wait
// for a later import, and the holder's own name is never a line's other
// party where the line names another.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BankingFixture.h"
#include "banking/CsvImportDef.h"
#include "banking/CsvKopf.h"
#include "banking/CsvLayout.h"
#include "banking/UmsatzImport.h"
#include "foundation/FileSystem.h"
#include "foundation/Money.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"

class UmsatzImportLesartTest : public BankingTest {
protected:
    /// What a column of a layout holds.
    enum Feld { DATUM, VALUTA, STATUS, ZAHLER, EMPFAENGER, NAME, ZWECK, TEXT, IBAN, BIC, BETRAG, WAEHRUNG, INFO };

    struct Spalte {
        const char* kopf;
        Feld feld;
        int slot;   // what the account reads from it, -1 nothing
    };
    using Layout = std::vector<Spalte>;

    static constexpr int kKeiner = -1;

    /// A savings bank's export that names the other party in one column.
    static inline const std::vector<Spalte> kEinName = {
        {"Buchungstag", DATUM, CsvFormat::SLOT_DATUM},
        {"Valutadatum", VALUTA, kKeiner},
        {"Buchungstext", TEXT, CsvFormat::SLOT_BUCHUNGSTEXT},
        {"Verwendungszweck", ZWECK, CsvFormat::SLOT_VERWENDUNG},
        {"Beguenstigter/Zahlungspflichtiger", NAME, CsvFormat::SLOT_NAME},
        {"Kontonummer/IBAN", IBAN, CsvFormat::SLOT_KONTONUMMER},
        {"Betrag", BETRAG, CsvFormat::SLOT_BETRAG},
        {"Waehrung", WAEHRUNG, CsvFormat::SLOT_WAEHRUNG},
        {"Info", INFO, kKeiner},
    };

    /// The direct bank's layout of 2023: payer and payee in columns of their
    /// own, the name read from the payer's (as the guess of the build before
    /// took it).
    static inline const std::vector<Spalte> kZahlerEmpfaenger = {
        {"Buchungsdatum", DATUM, CsvFormat::SLOT_DATUM},
        {"Wertstellung", VALUTA, kKeiner},
        {"Status", STATUS, kKeiner},
        {"Zahlungspflichtige*r", ZAHLER, CsvFormat::SLOT_NAME},
        {"Zahlungsempf\xE4nger*in", EMPFAENGER, kKeiner},
        {"Verwendungszweck", ZWECK, CsvFormat::SLOT_VERWENDUNG},
        {"Umsatztyp", TEXT, CsvFormat::SLOT_BUCHUNGSTEXT},
        {"IBAN", IBAN, CsvFormat::SLOT_KONTONUMMER},
        {"Betrag (\x80)", BETRAG, CsvFormat::SLOT_BETRAG},
    };

    static constexpr const char* kInhaber = "Erika Mustermann";

    /// A line of the bank's exports.
    struct Zeile {
        const char* datum;
        const char* betrag;
        const char* partei;   // the other party
        const char* zweck;
        const char* text;
        const char* iban;
        const char* bic;
        bool Lastschrift() const { return betrag[0] == '-'; }
    };

    static std::string Zelle(const Zeile& u, Feld feld)
    {
        switch (feld) {
        case DATUM:
        case VALUTA: return u.datum;
        case STATUS: return "Gebucht";
        case ZAHLER: return u.Lastschrift() ? kInhaber : u.partei;
        case EMPFAENGER: return u.Lastschrift() ? u.partei : kInhaber;
        case NAME: return u.partei;
        case ZWECK: return u.zweck;
        case TEXT: return u.text;
        case IBAN: return u.iban;
        case BIC: return u.bic;
        case BETRAG: return u.betrag;
        case WAEHRUNG: return "EUR";
        case INFO: return "Umsatz gebucht";
        }
        return {};
    }

    /// The first export: six lines, two of one day.
    static inline const std::vector<Zeile> kErste = {
        {"24.02.2025", "-12,00", "Sportverein", "Beitrag 2025", "LASTSCHRIFT", "DE89370400440532013000", "COBADEFFXXX"},
        {"26.02.2025", "-45,90", "B\xFCrobedarf Schulz", "Miete M\xE4rz", "UEBERWEISUNG", "DE12500105170648489890",
         "INGDDEFFXXX"},
        {"27.02.2025", "-2,80", "Kiosk am Markt", "Zeitung", "KARTENZAHLUNG", "DE02120300000000202051", "BYLADEM1001"},
        {"28.02.2025", "1.190,00", "Kunde Meier", "Rechnung 17", "GUTSCHRIFT", "DE44500105175407324931", "INGDDEFFXXX"},
        {"03.03.2025", "-84,50", "Stadtwerke", "Abschlag M\xE4rz", "FOLGELASTSCHRIFT", "DE02100100100006820101",
         "PBNKDEFFXXX"},
        {"03.03.2025", "-23,47", "REWE Markt", "Einkauf", "KARTENZAHLUNG", "DE44200400600200300400", "GENODEF1XXX"},
    };

    /// The next export, "the last 30 days": all but the first line again, and
    /// four new ones - of a new day, and three of the days and amounts of
    /// stored ones that no comparison may take for them: the purpose in other
    /// letter case, another account, and the kiosk's payment a second time.
    static inline const std::vector<Zeile> kFolge = {
        kErste[1], kErste[2], kErste[3], kErste[4], kErste[5],
        {"06.03.2025", "350,00", "Kunde Schmidt", "Rechnung 18", "GUTSCHRIFT", "DE75512108001245126199", "SOLADEST600"},
        {"26.02.2025", "-45,90", "B\xFCrobedarf Schulz", "MIETE M\xC4RZ", "UEBERWEISUNG", "DE12500105170648489890",
         "INGDDEFFXXX"},
        {"03.03.2025", "-84,50", "Stadtwerke", "Abschlag M\xE4rz", "FOLGELASTSCHRIFT", "DE02100100100006820999",
         "PBNKDEFFXXX"},
        kErste[2],
    };
    static constexpr int kFolgeNeue = 4;

    static std::string Datei(const Layout& layout, const std::vector<Zeile>& umsaetze)
    {
        std::string s;
        for (size_t i = 0; i < layout.size(); ++i)
            s += (i ? ";" : "") + std::string(layout[i].kopf);
        s += "\r\n";
        for (const Zeile& u : umsaetze) {
            for (size_t i = 0; i < layout.size(); ++i)
                s += (i ? ";" : "") + Zelle(u, layout[i].feld);
            s += "\r\n";
        }
        return s;
    }

    /// \p layout without its column of \p feld.
    static Layout Ohne(Layout layout, Feld feld)
    {
        layout.erase(std::remove_if(layout.begin(), layout.end(), [feld](const Spalte& s) { return s.feld == feld; }),
                     layout.end());
        return layout;
    }

    /// \p layout with what it reads from the column of \p feld set to \p slot.
    static Layout Liest(Layout layout, Feld feld, int slot)
    {
        for (Spalte& s : layout)
            if (s.feld == feld)
                s.slot = slot;
        return layout;
    }

    /// How an account's reading of its file changed between its first import
    /// and the next ones.
    struct Wechsel {
        const char* what;
        Layout vorher, nachher;   // the file and the reading, before and after
        bool frueherGelesen;      // the first import as the build before read names
    };

    /// Whether two layouts head their columns alike.
    static bool GleicheKoepfe(const Layout& a, const Layout& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Spalte& x, const Spalte& y) { return std::string(x.kopf) == y.kopf; });
    }

    static std::vector<Wechsel> AlleWechsel(const Layout& layout)
    {
        const bool paar = layout[3].feld == ZAHLER;
        std::vector<Wechsel> w;
        w.push_back({"the name as the build before read it", layout, layout, true});
        if (paar)
            w.push_back({"the name over the payee's column, as the build before read it",
                         Liest(Liest(layout, ZAHLER, kKeiner), EMPFAENGER, CsvFormat::SLOT_NAME),
                         Liest(Liest(layout, ZAHLER, kKeiner), EMPFAENGER, CsvFormat::SLOT_NAME), true});
        w.push_back({"the booking text assigned after the first import", Liest(layout, TEXT, kKeiner), layout, false});
        w.push_back({"set up again from a file without the IBAN", layout, Ohne(layout, IBAN), false});
        Layout mitBic = layout;
        mitBic.push_back({"BIC", BIC, CsvFormat::SLOT_BANK});
        w.push_back({"a BIC column appended and read", layout, mitBic, false});
        return w;
    }


    void SetUp() override
    {
        BankingTest::SetUp();
        SetDatumFormat(0);
        ASSERT_NE(Formatted(29124, 3).Find("3 neue"), -1);
    }

    static CString Formatted(UINT id, int n)
    {
        CString s;
        FormatStringId(s, id, n);
        return s;
    }

    /// A CSV account reading \p layout, set up from a sample of it (copied
    /// as \p muster into the data folder).
    CBankingKonto Konto(const Layout& layout, const char* muster)
    {
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, "Girokonto CSV");
        Einrichten(konto, layout, muster);
        EXPECT_TRUE(GetMainStore().SaveRecord(konto));
        return konto;
    }

    /// \p konto set up again from a sample of \p layout.
    void Einrichten(CBankingKonto& konto, const Layout& layout, const char* muster)
    {
        CsvImportDef& def = konto.m_csvImport;
        def.m_feldtrenner = ";";
        def.m_kopfzeilen = 1;
        def.m_spaltenzahl = int32_t(layout.size());
        def.m_musterDatei = muster;
        def.m_format.Reset();
        for (size_t i = 0; i < layout.size(); ++i)
            if (layout[i].slot >= 0)
                def.m_format.m_spalten[layout[i].slot] = int32_t(i);
        EXPECT_TRUE(WriteFileAtomic(GetDataFile(muster), Datei(layout, kErste)));
    }

    /// A CSV account \p name set up from the sample \p bytes, stored as
    /// \p muster: date, two names, purpose and amount after one heading, the
    /// name read from column \p nameSpalte.
    CBankingKonto ZweiNamenKonto(const char* name, const std::string& muster, const std::string& bytes,
                                 int nameSpalte)
    {
        EXPECT_TRUE(WriteFileAtomic(GetDataFile(muster.c_str()), bytes));
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, name);
        CsvImportDef& def = konto.m_csvImport;
        def.m_feldtrenner = ";";
        def.m_kopfzeilen = 1;
        def.m_musterDatei = muster.c_str();
        def.m_spaltenzahl = 5;
        def.m_format.m_spalten[CsvFormat::SLOT_DATUM] = 0;
        def.m_format.m_spalten[CsvFormat::SLOT_NAME] = nameSpalte;
        def.m_format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 3;
        def.m_format.m_spalten[CsvFormat::SLOT_BETRAG] = 4;
        return konto;
    }

    bool Run(CBankingKonto& konto, const std::string& bytes)
    {
        m_messages.clear();
        CUmsatzImport import(konto);
        import.SetPath(WriteFile("export.csv", bytes));
        const bool ok = import.Import();
        m_neue = import.GetNeue();
        m_vorgemerkt = import.GetVorgemerkt();
        m_abgelehnt = import.GetAbgelehnt();
        m_saldoZeilen = import.GetSaldoZeilen();
        return ok;
    }

    /// The lines of \p konto as an earlier build stored the file \p bytes
    /// read by \p layout: each line's name from the column the account
    /// reads it from, whoever stands there.
    void StoreAsEarlierBuild(const CBankingKonto& konto, const Layout& layout, const std::vector<Zeile>& umsaetze)
    {
        const CsvFormat& format = konto.m_csvImport.m_format;   // no payer and payee: the name's column alone
        CTokenList fields;
        for (const Zeile& u : umsaetze) {
            std::string satz;
            for (size_t i = 0; i < layout.size(); ++i)
                satz += (i ? ";" : "") + Zelle(u, layout[i].feld);
            SplitCsvZellen(CString(satz), ';', fields);
            CBankingItem t;
            ASSERT_TRUE(format.ParseLine(fields, t));
            t.m_kontoId = int32_t(konto.GetId());
            t.m_quelle = CBankingItem::QUELLE_CSV;
            t.m_lesart = 2;   // that build's reading mark
            if (t.m_waehrung.IsEmpty())
                t.m_waehrung = GetWaehrung();
            ASSERT_TRUE(GetMainStore().InsertRecord(t, true));
        }
    }

    /// The account's lines as "date amount", each as often as stored.
    std::multiset<std::string> Tage(const CBankingKonto& konto)
    {
        std::multiset<std::string> out;
        for (const CBankingItem& t : All<CBankingItem>())
            if (DWORD(t.m_kontoId) == konto.GetId())
                out.insert(t.m_datum.FormatIso().str() + " " + std::to_string(t.m_betrag));
        return out;
    }

    static std::multiset<std::string> Tage(const std::vector<Zeile>& umsaetze)
    {
        std::multiset<std::string> out;
        for (const Zeile& u : umsaetze) {
            CDatum d;
            EXPECT_TRUE(d.ParseUserFormat(u.datum));
            int32_t betrag = 0;
            CString waehrung;
            EXPECT_TRUE(ParseCsvBetrag(u.betrag, betrag, waehrung));
            out.insert(d.FormatIso().str() + " " + std::to_string(betrag));
        }
        return out;
    }

    int m_neue = 0;
    int m_vorgemerkt = 0;
    int m_abgelehnt = 0;
    int m_saldoZeilen = 0;
};

// Layouts (one name; payer and payee) x changes of the reading x imports
// (the same file; the bank's next export, which overlaps it): each time
// only the truly new lines are stored, and "Keine neuen Ums\xE4tze" where
// there are none. The next export holds lines of the days and amounts of
// stored ones that no comparison may take for them: a purpose in other
// letter case, another account, a second payment alike.
TEST_F(UmsatzImportLesartTest, AStoredLineIsKnownAgainHoweverItsReadingChanged)
{
    int n = 0;
    for (const Layout& layout : {kEinName, kZahlerEmpfaenger}) {
        for (const Wechsel& w : AlleWechsel(layout)) {
            for (const bool gleich : {true, false}) {
                SCOPED_TRACE(std::string(layout[3].kopf) + ": " + w.what +
                             (gleich ? ", the same file again" : ", the next export"));
                const std::string muster = "lesart" + std::to_string(n++) + ".def";
                CBankingKonto konto = Konto(w.vorher, muster.c_str());
                if (w.frueherGelesen) {
                    StoreAsEarlierBuild(konto, w.vorher, kErste);
                } else {
                    ASSERT_TRUE(Run(konto, Datei(w.vorher, kErste)));
                    ASSERT_EQ(m_neue, int(kErste.size()));
                }
                const std::multiset<std::string> vorher = Tage(konto);
                ASSERT_EQ(vorher, Tage(kErste));
                // Assigned in the column grid over the same sample, or set
                // up again from the bank's new file.
                Einrichten(konto, w.nachher, GleicheKoepfe(w.vorher, w.nachher) ? muster.c_str()
                                                                                  : ("neu-" + muster).c_str());

                ASSERT_TRUE(Run(konto, Datei(w.nachher, gleich ? kErste : kFolge)))
                    << (m_messages.empty() ? "" : m_messages[0].str());
                std::multiset<std::string> erwartet = vorher;
                if (!gleich) {
                    const std::multiset<std::string> neue = Tage({kFolge.end() - kFolgeNeue, kFolge.end()});
                    erwartet.insert(neue.begin(), neue.end());
                }
                EXPECT_EQ(Tage(konto), erwartet);
                EXPECT_EQ(m_neue, gleich ? 0 : kFolgeNeue);
                ASSERT_EQ(m_messages.size(), 1u);
                EXPECT_EQ(m_messages[0], gleich ? LoadStringId(29122) : Formatted(29124, kFolgeNeue));
                // Once more: nothing.
                ASSERT_TRUE(Run(konto, Datei(w.nachher, gleich ? kErste : kFolge)));
                EXPECT_EQ(m_neue, 0);
                EXPECT_EQ(Tage(konto), erwartet);
            }
        }
    }
}

// A stored line's empty purpose is unknown, not another purpose, only where
// the account's lines show a reading without the column: two of them lack
// it, stored before the first that has it. A single line the bank wrote
// without a purpose, stored before the lines with one or after them, is
// that line: another debit of its day, amount and party with a purpose is
// stored. Two lines stored while the purpose was not read are known again
// once it is.
TEST_F(UmsatzImportLesartTest, AnEmptyPurposeIsUnknownOnlyWhereTwoLinesBeforeTheFirstWithOneLackIt)
{
    const Layout ohneZweck = Liest(kEinName, ZWECK, kKeiner);
    const Zeile leer = {"24.02.2025", "-12,00", "Sportverein", "", "LASTSCHRIFT", "DE89370400440532013000",
                        "COBADEFFXXX"};
    const Zeile zweite = {"24.02.2025", "-12,00", "Sportverein", "Kursgeb\xFChr", "LASTSCHRIFT",
                          "DE89370400440532013000", "COBADEFFXXX"};
    const std::vector<Zeile> rest(kErste.begin() + 1, kErste.end());
    std::vector<Zeile> mitZweiter = rest;
    mitZweiter.push_back(zweite);
    struct Import {
        const Layout* layout;
        std::vector<Zeile> zeilen;
    };
    struct Fall {
        const char* what;
        std::vector<Import> vorher;
        std::vector<Zeile> datei;
        std::vector<Zeile> neue;
    };
    const Fall faelle[] = {
        {"one line without a purpose, stored before the first with one",
         {{&kEinName, {leer}}, {&kEinName, rest}},
         mitZweiter,
         {zweite}},
        {"one line without a purpose, stored after the first with one",
         {{&kEinName, rest}, {&kEinName, {leer}}},
         mitZweiter,
         {zweite}},
        {"two lines stored while the purpose was not read, before the first with one",
         {{&ohneZweck, {kErste[0], kErste[1]}}, {&kEinName, {kErste.begin() + 2, kErste.end()}}},
         kErste,
         {}},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        const std::string muster = "leer" + std::to_string(n++) + ".def";
        CBankingKonto konto = Konto(kEinName, muster.c_str());
        for (const Import& i : f.vorher) {
            Einrichten(konto, *i.layout, muster.c_str());
            ASSERT_TRUE(Run(konto, Datei(*i.layout, i.zeilen)));
            ASSERT_EQ(m_neue, int(i.zeilen.size()));
        }
        std::multiset<std::string> erwartet = Tage(konto);
        const std::multiset<std::string> neue = Tage(f.neue);
        erwartet.insert(neue.begin(), neue.end());

        Einrichten(konto, kEinName, muster.c_str());
        ASSERT_TRUE(Run(konto, Datei(kEinName, f.datei)));
        EXPECT_EQ(m_neue, int(f.neue.size()));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], LoadStringId(f.neue.empty() ? 29122 : 29123));
        EXPECT_EQ(Tage(konto), erwartet);
    }
}

// The book the build before this one (25ecadc) wrote: three accounts of the
// direct bank's layout of 2023 set up by its own code - by its guess and by
// hand over the payer's column (both read the name there) and over the
// payee's - each fed the bank's export once (data/frueher, see its README).
// That build stored the account holder as the name of each debit, or over
// the payee's column of each credit. The same export again brings nothing,
// with the copy of the sample and without it; the bank's next export brings
// its new lines alone, each named by its other party, and its pending line
// is left for later in both. A new account of the same set-up stores what
// the old ones hold, but for the pending line that build stored.
TEST_F(UmsatzImportLesartTest, LinesTheBuildBeforeStoredOfPayerAndPayeeAreKnownAgain)
{
    const std::string daten = TV_TEST_DATA_DIR "/frueher/";
    std::ifstream in(daten + "direktbank-2023.csv", std::ios::binary);
    const std::string muster((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(muster.empty());
    const auto umsaetze = [this](DWORD id) {
        std::vector<std::string> out;
        for (const CBankingItem& t : All<CBankingItem>())
            if (DWORD(t.m_kontoId) == id)
                out.push_back(t.m_datum.FormatIso().str() + " " + std::to_string(t.m_betrag) + " " + t.m_name.str() +
                              "|" + t.m_verwendung.str());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto ohne = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        for (const std::string& x : b)
            if (const auto it = std::find(a.begin(), a.end(), x); it != a.end())
                a.erase(it);
        return a;
    };
    CString einer;
    LoadStringTranslated(einer, 29943);
    const std::vector<std::string> kNeue = {
        "2025-03-06 -280 Kiosk am Markt|Zeitung", "2025-03-06 35000 Kunde Schmidt|Rechnung 18",
        "2025-03-07 -8450 Stadtwerke|Abschlag April"};
    for (const bool kopie : {true, false}) {
        SCOPED_TRACE(kopie ? "with the copy of the sample" : "without it");
        const CString buch = m_folders.Path(kopie ? "direktbank-kopie.tvl" : "direktbank.tvl");
        std::filesystem::copy_file(daten + "direktbank-25ecadc.tvl", buch.GetString(),
                                   std::filesystem::copy_options::overwrite_existing);
        GetMainStore().SetFileName(buch);
        const std::vector<CBankingKonto> konten = All<CBankingKonto>();
        ASSERT_EQ(konten.size(), 3u);
        for (CBankingKonto alt : konten) {
            SCOPED_TRACE(alt.m_bezeichnung.str());
            const CString kopiePfad = GetDataFile(alt.m_csvImport.m_musterDatei);
            if (kopie) {
                ASSERT_TRUE(WriteFileAtomic(kopiePfad, muster));
            } else {
                std::filesystem::remove(kopiePfad.GetString());
            }
            CBankingKonto frisch = AddBankKonto(CBankingKonto::ART_CSV, "frisch");
            frisch.m_csvImport = alt.m_csvImport;
            const std::vector<std::string> gespeichert = umsaetze(alt.GetId());
            ASSERT_EQ(gespeichert.size(), 7u);   // the pending line among them

            ASSERT_TRUE(Run(alt, muster));
            EXPECT_EQ(m_neue, 0);
            EXPECT_EQ(m_vorgemerkt, 1);
            EXPECT_EQ(m_messages, std::vector<CString>{LoadStringId(29122) + einer});
            EXPECT_EQ(umsaetze(alt.GetId()), gespeichert);
            ASSERT_TRUE(Run(frisch, muster));
            EXPECT_EQ(m_neue, 6);

            std::ifstream f(daten + "direktbank-2023-folge.csv", std::ios::binary);
            const std::string folge((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            ASSERT_TRUE(Run(alt, folge));
            EXPECT_EQ(m_neue, 3);
            EXPECT_EQ(m_messages, std::vector<CString>{Formatted(29124, 3) + einer});
            EXPECT_EQ(ohne(umsaetze(alt.GetId()), gespeichert), kNeue);
            ASSERT_TRUE(Run(frisch, folge));
            EXPECT_EQ(m_neue, 4);   // the line booked now among them
            // The same again: nothing.
            ASSERT_TRUE(Run(alt, folge));
            EXPECT_EQ(m_neue, 0);
            ASSERT_TRUE(Run(alt, muster));
            EXPECT_EQ(m_neue, 0);
            EXPECT_EQ(umsaetze(alt.GetId()).size(), gespeichert.size() + kNeue.size());
            // The new account's lines are the old one's new ones, and its
            // names those of the lines' other parties.
            const std::vector<std::string> neu = umsaetze(frisch.GetId());
            for (const std::string& n : kNeue)
                EXPECT_NE(std::find(neu.begin(), neu.end(), n), neu.end()) << n;
            for (const std::string& n : neu)
                EXPECT_EQ(n.find(kInhaber), std::string::npos) << n;
        }
    }
}

// Lines the bank has not booked yet, as banks mark them: the direct bank's
// "Status" "Vorgemerkt" (with a booking date), the savings bank's "Info"
// "Umsatz vorgemerkt", comdirect's "offen" in place of the date, an English
// "State" "PENDING", a payment service's "Ausstehend". None is stored nor
// counted among the lines that gave no transaction; the message tells how
// many wait for a later import. Every other state ("Gebucht", "Umsatz
// gebucht", "COMPLETED", "Abgeschlossen") is booked, and so is a line whose
// purpose or name says "vorgemerkt". The balance comes from the first (or
// last) booked line where the first (or last) line is pending. Once the bank
// books the line, the next export stores it, once.
TEST_F(UmsatzImportLesartTest, PendingLinesWaitUntilTheBankBooksThem)
{
    struct Fall {
        const char* what;
        std::string kopf;
        std::vector<std::string> zeilen;
        std::vector<std::pair<int, int>> spalten;   // slot, column
        int saldoPosition;                          // -1: no balance read
        std::vector<std::string> gespeichert;       // "date amount name|purpose"
        int vorgemerkt;
        int32_t saldo;
        std::string gebucht;                        // the pending line booked, in the next export
    };
    using S = CsvFormat;
    const Fall faelle[] = {
        {"direct bank: Status Vorgemerkt with a booking date",
         "Buchungsdatum;Wertstellung;Status;Zahlungspflichtige*r;Zahlungsempf\xE4nger*in;Verwendungszweck;Betrag (\x80)",
         {"05.03.2025;05.03.2025;Vorgemerkt;Erika Mustermann;AMAZON EU;Bestellung 302;-29,99",
          "04.03.2025;04.03.2025;Gebucht;Erika Mustermann;SHELL;Kartenzahlung;-61,20",
          "03.03.2025;03.03.2025;Gebucht;Kunde Meier;Erika Mustermann;vorgemerkt: Rechnung 17;1.190,00",
          "02.03.2025;02.03.2025;Vorgemerkt;Erika Mustermann;Kiosk;Zeitung;-2,80"},
         {{S::SLOT_DATUM, 0}, {S::SLOT_NAME, 4}, {S::SLOT_VERWENDUNG, 5}, {S::SLOT_BETRAG, 6}},
         -1,
         {"2025-03-04 -6120 SHELL|Kartenzahlung", "2025-03-03 119000 Kunde Meier|vorgemerkt: Rechnung 17"},
         2, 0,
         "06.03.2025;05.03.2025;Gebucht;Erika Mustermann;AMAZON EU;Bestellung 302;-29,99"},
        {"savings bank: Info Umsatz vorgemerkt",
         "Auftragskonto;Buchungstag;Valutadatum;Buchungstext;Verwendungszweck;Beguenstigter/Zahlungspflichtiger;"
         "Betrag;Waehrung;Info",
         {"DE12;05.03.25;05.03.25;KARTENZAHLUNG;Tankstelle;SHELL;-61,20;EUR;Umsatz vorgemerkt",
          "DE12;03.03.25;03.03.25;FOLGELASTSCHRIFT;Abschlag;Stadtwerke;-84,50;EUR;Umsatz gebucht",
          "DE12;28.02.25;03.03.25;GUTSCHR. UEBERWEISUNG;Rechnung 17;Vorgemerkt;1190,00;EUR;Umsatz gebucht"},
         {{S::SLOT_DATUM, 1}, {S::SLOT_BUCHUNGSTEXT, 3}, {S::SLOT_VERWENDUNG, 4}, {S::SLOT_NAME, 5},
          {S::SLOT_BETRAG, 6}, {S::SLOT_WAEHRUNG, 7}},
         -1,
         {"2025-03-03 -8450 Stadtwerke|Abschlag", "2025-02-28 119000 Vorgemerkt|Rechnung 17"},
         1, 0,
         "DE12;06.03.25;05.03.25;KARTENZAHLUNG;Tankstelle;SHELL;-61,20;EUR;Umsatz gebucht"},
        {"comdirect: offen in place of the date, the balance in the first line",
         "Buchungstag;Wertstellung (Valuta);Vorgang;Buchungstext;Umsatz in EUR;Saldo",
         {"offen;--;Lastschrift / Belastung;AMAZON EU Bestellung 302;-29,99;1.000,00",
          "Offen;--;Kartenzahlung;Kiosk;-2,80;1.029,99",
          "04.03.2025;04.03.2025;Lastschrift / Belastung;SHELL Kartenzahlung;-61,20;1.032,79",
          "03.03.2025;03.03.2025;Gutschrift;Kunde Meier Rechnung 17;1.190,00;1.093,99"},
         {{S::SLOT_DATUM, 0}, {S::SLOT_BUCHUNGSTEXT, 2}, {S::SLOT_VERWENDUNG, 3}, {S::SLOT_BETRAG, 4},
          {S::SLOT_SALDO, 5}},
         S::SALDO_ERSTE_ZEILE,
         {"2025-03-04 -6120 |SHELL Kartenzahlung", "2025-03-03 119000 |Kunde Meier Rechnung 17"},
         2, 103279,
         "05.03.2025;05.03.2025;Lastschrift / Belastung;AMAZON EU Bestellung 302;-29,99;1.003,80"},
        {"English: State PENDING, the balance in the last line",
         "Booking Date;State;Counterparty;Reference;Amount;Balance",
         {"2025-03-01;COMPLETED;Kunde Meier;Invoice 17;1190.00;2190.00",
          "2025-03-03;COMPLETED;Stadtwerke;Abschlag;-84.50;2105.50",
          "2025-03-05;PENDING;Coffee Shop;Card;-9.25;2096.25"},
         {{S::SLOT_DATUM, 0}, {S::SLOT_NAME, 2}, {S::SLOT_VERWENDUNG, 3}, {S::SLOT_BETRAG, 4}, {S::SLOT_SALDO, 5}},
         S::SALDO_LETZTE_ZEILE,
         {"2025-03-01 119000 Kunde Meier|Invoice 17", "2025-03-03 -8450 Stadtwerke|Abschlag"},
         1, 210550,
         "2025-03-06;COMPLETED;Coffee Shop;Card;-9.25;2096.25"},
        {"a payment service: Status Ausstehend and Abgeschlossen",
         "Datum;Name;Status;Betreff;Brutto",
         {"05.03.2025;Versandhaus;Ausstehend;Bestellung 9;-19,99",
          "04.03.2025;Versandhaus;Abgeschlossen;Bestellung 8;-24,50"},
         {{S::SLOT_DATUM, 0}, {S::SLOT_NAME, 1}, {S::SLOT_VERWENDUNG, 3}, {S::SLOT_BETRAG, 4}},
         -1,
         {"2025-03-04 -2450 Versandhaus|Bestellung 8"},
         1, 0,
         "05.03.2025;Versandhaus;Abgeschlossen;Bestellung 9;-19,99"},
    };
    CString einer, zwei;
    LoadStringTranslated(einer, 29943);
    FormatStringId(zwei, 29944, 2);
    EXPECT_EQ(zwei.Find("2 Ums\xE4tze"), 8);
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        const std::string datum = f.what[0] == 'E' ? "iso" : "";
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, "Vorgemerkt");
        CsvImportDef& def = konto.m_csvImport;
        def.m_feldtrenner = ";";
        def.m_kopfzeilen = 1;
        def.m_format.m_datumsFormat = datum.empty() ? CsvFormat::DATUM_BENUTZER : CsvFormat::DATUM_ISO;
        for (const auto& [slot, spalte] : f.spalten)
            def.m_format.m_spalten[slot] = spalte;
        if (f.saldoPosition >= 0)
            def.m_format.m_saldoPosition = f.saldoPosition;
        std::string datei = f.kopf + "\r\n";
        for (const std::string& z : f.zeilen)
            datei += z + "\r\n";
        // Set up from its own export, and without a copy of it.
        const std::string muster = "vorgemerkt" + std::to_string(n++) + ".def";
        for (const bool kopie : {true, false}) {
            SCOPED_TRACE(kopie ? "with the sample" : "without it");
            CBankingKonto k = AddBankKonto(CBankingKonto::ART_CSV, "Vorgemerkt");
            k.m_csvImport = def;
            if (kopie) {
                k.m_csvImport.m_musterDatei = muster.c_str();
                ASSERT_TRUE(WriteFileAtomic(GetDataFile(muster.c_str()), datei));
                CStringArray lines;
                ASSERT_TRUE(ReadTextLines(lines, GetDataFile(muster.c_str()), 0));
                k.m_csvImport.m_spaltenzahl = CountCsvColumns(lines, ";");
            }
            ASSERT_TRUE(Run(k, datei)) << (m_messages.empty() ? "" : m_messages[0].str());
            std::vector<std::string> stored;
            for (const CBankingItem& t : All<CBankingItem>())
                if (DWORD(t.m_kontoId) == k.GetId())
                    stored.push_back(t.m_datum.FormatIso().str() + " " + std::to_string(t.m_betrag) + " " +
                                     t.m_name.str() + "|" + t.m_verwendung.str());
            EXPECT_EQ(stored, f.gespeichert);
            EXPECT_EQ(m_vorgemerkt, f.vorgemerkt);
            const int neue = int(f.gespeichert.size());
            EXPECT_EQ(m_messages, std::vector<CString>{(neue == 1 ? LoadStringId(29123) : Formatted(29124, neue)) +
                                                       (f.vorgemerkt == 1 ? einer : zwei)});
            if (f.saldoPosition >= 0) {
                int32_t saldo = 0;
                EXPECT_TRUE(k.GetSaldo("EUR", saldo));
                EXPECT_EQ(saldo, f.saldo);
            }
            // The bank books the first pending line: stored once.
            std::string folge = f.kopf + "\r\n" + f.gebucht + "\r\n";
            for (const std::string& z : f.zeilen)
                if (z != f.zeilen[f.what[0] == 'E' ? 2 : 0])
                    folge += z + "\r\n";
            ASSERT_TRUE(Run(k, folge));
            EXPECT_EQ(m_neue, 1);
            ASSERT_TRUE(Run(k, folge));
            EXPECT_EQ(m_neue, 0);
        }
    }
}

namespace {

/// What a line of a bank's export is to the bank.
enum class Stand { Gebucht, Vorgemerkt, Abgelehnt, Zurueckgenommen, Fehlgeschlagen, SaldoHaben, SaldoSoll };

/// A line of the table: its state, day, amount (signed, as "-84,50"),
/// other party and purpose.
struct Posten {
    Stand stand;
    const char* tag;      // "03.03.2025"
    const char* betrag;
    const char* name;
    const char* zweck;
};

/// A bank's export: its preamble and heading, the columns the account
/// reads, and each line as the bank writes it (empty where the bank writes
/// no line of that state).
struct ExportLayout {
    const char* what;
    std::string kopf;     // the preamble and the heading, each line ended
    char trenner;
    std::vector<std::pair<int, int>> spalten;   // slot, column
    int kopfzeilen;
    int saldoPosition;    // -1: no balance read
    std::string (*zeile)(const Posten&);
};

std::string Iso(const char* tag)
{
    return std::string(tag + 6, 4) + "-" + std::string(tag + 3, 2) + "-" + std::string(tag, 2);
}

std::string OhneVorzeichen(const char* betrag)
{
    return betrag[0] == '-' ? betrag + 1 : betrag;
}

std::string MitPunkt(const char* betrag)
{
    std::string b = betrag;
    std::replace(b.begin(), b.end(), ',', '.');
    return b;
}

bool IstSaldo(Stand s)
{
    return s == Stand::SaldoHaben || s == Stand::SaldoSoll;
}

// The cooperative banks' classic "Umsatzanzeige": unsigned amounts, "S" or
// "H" in the last column, the bank's balances in two lines at the end.
std::string Genossenschaft(const Posten& p)
{
    const std::string kz = p.betrag[0] == '-' ? "S" : "H";
    if (IstSaldo(p.stand))
        return "\"" + std::string(p.tag) + "\";;;;;;;;;\"" + p.zweck + "\";\"EUR\";\"" + OhneVorzeichen(p.betrag) +
               "\";\"" + kz + "\"";
    if (p.stand != Stand::Gebucht)
        return "";
    return "\"" + std::string(p.tag) + "\";\"" + p.tag + "\";\"Erika Mustermann\";\"" + p.name +
           "\";\"\";\"DE02100100100006820101\";\"\";\"PBNKDEFFXXX\";\"" + p.zweck + "\";\"\";\"EUR\";\"" +
           OhneVorzeichen(p.betrag) + "\";\"" + kz + "\"";
}

// An app bank's English export: a state for every line.
std::string AppBank(const Posten& p)
{
    const char* state = nullptr;
    switch (p.stand) {
    case Stand::Gebucht: state = "COMPLETED"; break;
    case Stand::Vorgemerkt: state = "PENDING"; break;
    case Stand::Abgelehnt: state = "DECLINED"; break;
    case Stand::Zurueckgenommen: state = "REVERTED"; break;
    case Stand::Fehlgeschlagen: state = "FAILED"; break;
    default: return "";
    }
    const bool fertig = p.stand == Stand::Gebucht;
    return std::string(p.betrag[0] == '-' ? "CARD_PAYMENT" : "TRANSFER") + ",Current," + Iso(p.tag) + "," +
           (fertig ? Iso(p.tag) : "") + "," + p.name + "," + MitPunkt(p.betrag) + ",0.00,EUR," + state + "," +
           (fertig ? "1000.00" : "");
}

// The savings bank's export: "Umsatz gebucht" or "Umsatz vorgemerkt" in
// its "Info".
std::string Sparkasse(const Posten& p)
{
    if (p.stand != Stand::Gebucht && p.stand != Stand::Vorgemerkt)
        return "";
    return "\"DE12500105170000123456\";\"" + std::string(p.tag) + "\";\"" + p.tag + "\";\"" +
           (p.betrag[0] == '-' ? "FOLGELASTSCHRIFT" : "GUTSCHR. UEBERWEISUNG") + "\";\"" + p.zweck + "\";\"" + p.name +
           "\";\"DE02100100100006820101\";\"PBNKDEFFXXX\";\"" + p.betrag + "\";\"EUR\";\"" +
           (p.stand == Stand::Gebucht ? "Umsatz gebucht" : "Umsatz vorgemerkt") + "\"";
}

// The direct bank's export: "Gebucht", "Vorgemerkt" or "Abgelehnt" in its
// "Status".
std::string Direktbank(const Posten& p)
{
    const char* status = nullptr;
    switch (p.stand) {
    case Stand::Gebucht: status = "Gebucht"; break;
    case Stand::Vorgemerkt: status = "Vorgemerkt"; break;
    case Stand::Abgelehnt: status = "Abgelehnt"; break;
    default: return "";
    }
    const bool ab = p.betrag[0] == '-';
    return std::string(p.tag) + ";" + p.tag + ";" + status + ";" + (ab ? "Erika Mustermann" : p.name) + ";" +
           (ab ? p.name : "Erika Mustermann") + ";" + p.zweck + ";" + (ab ? "Lastschrift" : "Gutschrift") +
           ";DE02100100100006820101;" + p.betrag;
}

// A bank whose export has a balance column and closes with its balance in
// a line of its own, read as the account's balance.
std::string MitSaldoZeile(const Posten& p)
{
    if (IstSaldo(p.stand))
        return std::string(p.tag) + ";" + p.zweck + ";;;" + p.betrag + ";" + p.betrag;
    if (p.stand != Stand::Gebucht)
        return "";
    return std::string(p.tag) + ";" + (p.betrag[0] == '-' ? "Lastschrift" : "Gutschrift") + ";" + p.name + ";" +
           p.zweck + ";" + p.betrag + ";999,00";
}

}  // namespace

// Only what the bank booked becomes a line: a line whose state cell says
// pending waits for a later import, one declined, reverted or failed is
// left out, and so is a line of the bank's balance alone; each is counted
// in the box. A line is held back only by a cell that says so, never by
// the words of a name or a purpose: "Saldo GmbH", "Saldo Rechnung 17", a
// purpose "Saldo" of a named party and a booked reversal are bookings.
// Where the account reads its balance from the closing line, that line
// still gives it. A file whose lines are all held back or left out stores
// nothing and says so: nothing booked yet.
TEST_F(UmsatzImportLesartTest, OnlyWhatTheBankBookedBecomesALine)
{
    using S = CsvFormat;
    const Posten posten[] = {
        {Stand::SaldoHaben, "01.03.2025", "1000,00", "", "Anfangssaldo"},
        {Stand::Gebucht, "03.03.2025", "-84,50", "Stadtwerke", "Abschlag M\xE4rz"},
        {Stand::Gebucht, "03.03.2025", "1190,00", "Saldo GmbH", "Saldo Rechnung 17"},
        {Stand::Gebucht, "04.03.2025", "-12,00", "B\xE4" "ckerei", "Saldo"},
        {Stand::Gebucht, "04.03.2025", "-9,90", "Pending Records", "declined: Kontostand neu"},
        {Stand::Gebucht, "04.03.2025", "61,20", "SHELL", "Storno Kartenzahlung"},
        {Stand::Vorgemerkt, "05.03.2025", "-29,99", "AMAZON EU", "Bestellung 302"},
        {Stand::Abgelehnt, "05.03.2025", "-9,25", "Coffee Shop", "Karte"},
        {Stand::Zurueckgenommen, "05.03.2025", "-15,00", "Kino", "Karte"},
        {Stand::Fehlgeschlagen, "05.03.2025", "-5,00", "Parkhaus", "Karte"},
        {Stand::SaldoSoll, "05.03.2025", "-460,33", "", "Endsaldo"},
    };
    const ExportLayout layouts[] = {
        {"the cooperative banks' classic export",
         "\"Volksbank Musterstadt eG\"\r\n\r\n\"Umsatzanzeige\"\r\n\r\n\"BLZ:\";\"10090000\";;\"Datum:\";\"05.03.2025\"\r\n"
         "\r\n\"Buchungstag\";\"Valuta\";\"Auftraggeber/Zahlungsempf\xE4nger\";\"Empf\xE4nger/Zahlungspflichtiger\";"
         "\"Konto-Nr.\";\"IBAN\";\"BLZ\";\"BIC\";\"Vorgang/Verwendungszweck\";\"Kundenreferenz\";\"W\xE4hrung\";"
         "\"Umsatz\";\" \"\r\n",
         ';',
         {{S::SLOT_DATUM, 0}, {S::SLOT_NAME, 3}, {S::SLOT_KONTONUMMER, 5}, {S::SLOT_BANK, 7},
          {S::SLOT_VERWENDUNG, 8}, {S::SLOT_WAEHRUNG, 10}, {S::SLOT_BETRAG, 11}, {S::SLOT_KENNZEICHEN, 12}},
         7, -1, Genossenschaft},
        {"an app bank's states",
         "Type,Product,Started Date,Completed Date,Description,Amount,Fee,Currency,State,Balance\r\n", ',',
         {{S::SLOT_DATUM, 2}, {S::SLOT_NAME, 4}, {S::SLOT_BETRAG, 5}, {S::SLOT_GEBUEHR, 6}, {S::SLOT_WAEHRUNG, 7}},
         1, -1, AppBank},
        {"the savings bank's Info",
         "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";"
         "\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";\"Betrag\";\"Waehrung\";"
         "\"Info\"\r\n",
         ';',
         {{S::SLOT_DATUM, 1}, {S::SLOT_BUCHUNGSTEXT, 3}, {S::SLOT_VERWENDUNG, 4}, {S::SLOT_NAME, 5},
          {S::SLOT_KONTONUMMER, 6}, {S::SLOT_BANK, 7}, {S::SLOT_BETRAG, 8}, {S::SLOT_WAEHRUNG, 9}},
         1, -1, Sparkasse},
        {"the direct bank's Status",
         "Buchungsdatum;Wertstellung;Status;Zahlungspflichtige*r;Zahlungsempf\xE4nger*in;Verwendungszweck;Umsatztyp;"
         "IBAN;Betrag (\x80)\r\n",
         ';',
         {{S::SLOT_DATUM, 0}, {S::SLOT_NAME, 4}, {S::SLOT_VERWENDUNG, 5}, {S::SLOT_BUCHUNGSTEXT, 6},
          {S::SLOT_KONTONUMMER, 7}, {S::SLOT_BETRAG, 8}},
         1, -1, Direktbank},
        {"a bank whose closing line gives the balance",
         "Buchungstag;Vorgang;Name;Verwendungszweck;Betrag;Saldo\r\n", ';',
         {{S::SLOT_DATUM, 0}, {S::SLOT_BUCHUNGSTEXT, 1}, {S::SLOT_NAME, 2}, {S::SLOT_VERWENDUNG, 3},
          {S::SLOT_BETRAG, 4}, {S::SLOT_SALDO, 5}},
         1, S::SALDO_LETZTE_ZEILE, MitSaldoZeile},
    };
    const auto box = [](int gespeichert, int neue, int vorgemerkt, int abgelehnt, int salden) {
        CString html = gespeichert == 0 ? LoadStringId(29185)
                       : neue == 0      ? LoadStringId(29122)
                       : neue == 1      ? LoadStringId(29123)
                                        : Formatted(29124, neue);
        if (vorgemerkt > 0)
            html += vorgemerkt == 1 ? LoadStringId(29943) : Formatted(29944, vorgemerkt);
        if (abgelehnt > 0)
            html += abgelehnt == 1 ? LoadStringId(29183) : Formatted(29184, abgelehnt);
        if (salden > 0)
            html += salden == 1 ? LoadStringId(29181) : Formatted(29182, salden);
        return html;
    };
    int n = 0;
    for (const ExportLayout& l : layouts) {
        SCOPED_TRACE(l.what);
        std::string datei = l.kopf, wartend = l.kopf;
        std::multiset<std::string> gebucht;
        int vorgemerkt = 0, abgelehnt = 0, salden = 0;
        for (const Posten& p : posten) {
            const std::string z = l.zeile(p);
            if (z.empty())
                continue;
            datei += z + "\r\n";
            if (p.stand == Stand::Gebucht) {
                int32_t betrag = 0;
                CString waehrung;
                ASSERT_TRUE(ParseCsvBetrag(p.betrag, betrag, waehrung));
                gebucht.insert(Iso(p.tag) + " " + std::to_string(betrag) + " " + p.name);
                continue;
            }
            wartend += z + "\r\n";
            vorgemerkt += p.stand == Stand::Vorgemerkt ? 1 : 0;
            salden += IstSaldo(p.stand) ? 1 : 0;
            abgelehnt += !IstSaldo(p.stand) && p.stand != Stand::Vorgemerkt ? 1 : 0;
        }
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, "Girokonto");
        CsvImportDef& def = konto.m_csvImport;
        def.m_feldtrenner = CString(std::string(1, l.trenner));
        def.m_kopfzeilen = l.kopfzeilen;
        def.m_format.m_datumsFormat = l.trenner == ',' ? S::DATUM_ISO : S::DATUM_BENUTZER;
        for (const auto& [slot, spalte] : l.spalten)
            def.m_format.m_spalten[slot] = spalte;
        if (l.saldoPosition >= 0)
            def.m_format.m_saldoPosition = l.saldoPosition;
        const std::string muster = "gebucht" + std::to_string(n++) + ".def";
        ASSERT_TRUE(WriteFileAtomic(GetDataFile(muster.c_str()), datei));
        def.m_musterDatei = muster.c_str();
        CStringArray lines;
        ASSERT_TRUE(ReadTextLines(lines, GetDataFile(muster.c_str()), 0));
        def.m_spaltenzahl = CountCsvColumns(lines, def.m_feldtrenner);

        // The lines that are no bookings alone: nothing stored, and the
        // box says so.
        ASSERT_TRUE(Run(konto, wartend)) << (m_messages.empty() ? "" : m_messages[0].str());
        EXPECT_EQ(Tage(konto).size(), 0u);
        EXPECT_EQ(m_messages, std::vector<CString>{box(0, 0, vorgemerkt, abgelehnt, salden)});

        // The whole export: its bookings, each once; again: nothing new.
        for (const bool wieder : {false, true}) {
            SCOPED_TRACE(wieder ? "again" : "first");
            ASSERT_TRUE(Run(konto, datei)) << (m_messages.empty() ? "" : m_messages[0].str());
            std::multiset<std::string> stored;
            for (const CBankingItem& t : All<CBankingItem>())
                if (DWORD(t.m_kontoId) == konto.GetId())
                    stored.insert(t.m_datum.FormatIso().str() + " " + std::to_string(t.m_betrag) + " " + t.m_name.str());
            EXPECT_EQ(stored, gebucht);
            EXPECT_EQ(m_vorgemerkt, vorgemerkt);
            EXPECT_EQ(m_abgelehnt, abgelehnt);
            EXPECT_EQ(m_saldoZeilen, salden);
            EXPECT_EQ(m_messages, std::vector<CString>{box(int(gebucht.size()), wieder ? 0 : int(gebucht.size()),
                                                           vorgemerkt, abgelehnt, salden)});
            if (l.saldoPosition >= 0) {
                int32_t saldo = 0;
                EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
                EXPECT_EQ(saldo, -46033);
            }
        }
    }
}

// Where a file heads the payer and the payee of its lines in columns of their
// own, the account holder's own name is never a line's other party where
// the line names another: the holder is told from the file's own lines (the
// name in one of the two cells of most of them), whatever the heading's
// roles say of a line. So for a direct debit whose creditor stands under
// "Auftraggeber", a returned debit that keeps the debit's roles, and a
// payment service's "From" and "To" assigned by hand.
TEST_F(UmsatzImportLesartTest, TheHoldersOwnNameIsNeverTheOtherPartyWhereTheLineNamesAnother)
{
    struct Fall {
        const char* what;
        std::string kopf;
        std::vector<std::string> zeilen;
        int name;   // the column the account reads the name from
        std::vector<std::string> namen;
    };
    const Fall faelle[] = {
        {"direct debits whose creditor stands under Auftraggeber",
         "Buchungstag;Auftraggeber;Empf\xE4nger;Verwendungszweck;Betrag",
         {"03.03.2025;Erika Mustermann;Stadtwerke;Abschlag;-84,50",
          "03.03.2025;Kunde Meier;Erika Mustermann;Rechnung 17;1.190,00",
          "04.03.2025;Versicherung AG;Erika Mustermann;Beitrag 2025;-45,00",
          "05.03.2025;Telekom;Erika Mustermann;Rechnung 03/2025;-39,99",
          "05.03.2025;ERIKA  MUSTERMANN ;Kiosk am Markt;Karte;-2,80"},
         2,
         {"Stadtwerke", "Kunde Meier", "Versicherung AG", "Telekom", "Kiosk am Markt"}},
        {"a returned debit that keeps the debit's roles",
         "Buchungsdatum;Zahlungspflichtige*r;Zahlungsempf\xE4nger*in;Verwendungszweck;Betrag (\x80)",
         {"24.02.2025;Erika Mustermann;Sportverein;Beitrag 2025;-12,00",
          "27.02.2025;Erika Mustermann;Sportverein;RUECKLASTSCHRIFT Beitrag 2025;12,00",
          "28.02.2025;Kunde Meier;Erika Mustermann;Rechnung 17;1.190,00"},
         2,
         {"Sportverein", "Sportverein", "Kunde Meier"}},
        {"From and To, the name assigned by hand to From",
         "Date;From;To;Note;Amount",
         {"03.03.2025;Erika Mustermann;Coffee Shop;Card;-9,25",
          "04.03.2025;Kunde Meier;Erika Mustermann;Invoice 17;1.190,00",
          "05.03.2025;Erika Mustermann;Stadtwerke;Abschlag;-84,50"},
         1,
         {"Coffee Shop", "Kunde Meier", "Stadtwerke"}},
        {"From and To, the name assigned by hand to To",
         "Date;From;To;Note;Amount",
         {"03.03.2025;Erika Mustermann;Coffee Shop;Card;-9,25",
          "04.03.2025;Kunde Meier;Erika Mustermann;Invoice 17;1.190,00"},
         2,
         {"Coffee Shop", "Kunde Meier"}},
        // Where the holder cannot be told - each name as often - the roles
        // say it, as before.
        {"no holder to be told: the roles",
         "Buchungstag;Auftraggeber;Empf\xE4nger;Verwendungszweck;Betrag",
         {"03.03.2025;Versicherung AG;Erika Mustermann;Beitrag 2025;-45,00",
          "04.03.2025;Kunde Meier;Hans Muster;Rechnung 17;1.190,00"},
         1,
         {"Erika Mustermann", "Kunde Meier"}},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.what);
        std::string datei = f.kopf + "\r\n";
        for (const std::string& z : f.zeilen)
            datei += z + "\r\n";
        CBankingKonto konto = ZweiNamenKonto("Inhaber", "inhaber" + std::to_string(n++) + ".def", datei, f.name);
        ASSERT_TRUE(Run(konto, datei)) << (m_messages.empty() ? "" : m_messages[0].str());
        std::vector<std::string> namen;
        for (const CBankingItem& t : All<CBankingItem>())
            if (DWORD(t.m_kontoId) == konto.GetId())
                namen.push_back(t.m_name.str());
        EXPECT_EQ(namen, f.namen);
    }
}

// A bank that exchanged the payer's and the payee's columns and heads each
// truthfully by what it holds now, in other words than before ("Payer;
// Payee" becomes "Recipient;Sender"): every layout of payer and payee, the
// name read from either column, four ways of heading them. Each file is
// read with every line's other party, or refused naming why; none stores
// the holder. Where such a file is read, an export of one of its lines is
// read so too: a single line shows no holder, the cells' roles alone tell
// the other party.
TEST_F(UmsatzImportLesartTest, PayerAndPayeeExchangedAndHeadedTruthfullyStoreTheOtherParty)
{
    struct Paar {
        const char* zahler;
        const char* empfaenger;
        bool zahlerZuerst;
    };
    const Paar paare[] = {
        {"Zahlungspflichtige*r", "Zahlungsempf\xE4nger*in", true}, {"Auftraggeber", "Empf\xE4nger", true},
        {"Zahler", "Empf\xE4nger", false},   {"Zahlungspflichtiger", "Beg\xFCnstigter", false},
        {"Absender", "Zahlungsempf\xE4nger", true}, {"Payer", "Payee", true},
        {"Sender", "Recipient", false},           {"Payer Name", "Beneficiary", true},
    };
    // The words each heads its columns with once they are exchanged.
    const std::pair<const char*, const char*> woerter[] = {
        {"Auftraggeber", "Empf\xE4nger"}, {"Sender", "Recipient"}, {"Zahler", "Beg\xFCnstigter"}, {"From", "To"}};
    struct Zeile {
        const char* datum;
        const char* partei;
        const char* betrag;
    };
    const Zeile zeilen[] = {{"03.03.2025", "Stadtwerke", "-84,50"}, {"28.02.2025", "Kunde Meier", "1.190,00"},
                            {"27.02.2025", "Kiosk am Markt", "-2,80"}, {"26.02.2025", "Versandhaus", "19,99"}};
    int n = 0, einzelne = 0, gelesen = 0, abgelehnt = 0;
    for (const Paar& p : paare) {
        for (const bool ueberZahler : {true, false}) {
            for (const auto& [z, e] : woerter) {
                SCOPED_TRACE(std::string(p.zahler) + " / " + p.empfaenger + (ueberZahler ? ", name over the payer" : ", name over the payee") + ", exchanged: " + e + " / " + z);
                // The sample: date, the two names, purpose, amount.
                const auto datei = [&](bool getauscht, const std::vector<Zeile>& auswahl) {
                    const bool zahlerVorn = p.zahlerZuerst != getauscht;
                    std::string kopf1 = getauscht ? (zahlerVorn ? z : e) : p.zahlerZuerst ? p.zahler : p.empfaenger;
                    std::string kopf2 = getauscht ? (zahlerVorn ? e : z) : p.zahlerZuerst ? p.empfaenger : p.zahler;
                    std::string s = "Buchungstag;" + kopf1 + ";" + kopf2 + ";Verwendungszweck;Betrag\r\n";
                    for (const Zeile& l : auswahl) {
                        const bool lastschrift = l.betrag[0] == '-';
                        const std::string zahler = lastschrift ? kInhaber : l.partei;
                        const std::string empfaenger = lastschrift ? l.partei : kInhaber;
                        s += std::string(l.datum) + ";" + (zahlerVorn ? zahler : empfaenger) + ";" +
                             (zahlerVorn ? empfaenger : zahler) + ";Zweck;" + l.betrag + "\r\n";
                    }
                    return s;
                };
                const std::vector<Zeile> alle(std::begin(zeilen), std::end(zeilen));
                const int nameSpalte = ueberZahler == p.zahlerZuerst ? 1 : 2;
                CBankingKonto konto = ZweiNamenKonto("Getauscht", "getauscht" + std::to_string(n++) + ".def",
                                                     datei(false, alle), nameSpalte);
                std::vector<std::string> namen;
                if (!Run(konto, datei(true, alle))) {
                    // Only where the sample's words stand over the other
                    // column now: refused as moved, naming both.
                    ++abgelehnt;
                    EXPECT_EQ(m_messages.size(), 1u);
                    const auto wort = [](const char* w) { return KopfName(CString(w)); };
                    EXPECT_TRUE(wort(z) == wort(p.zahler) || wort(z) == wort(p.empfaenger) ||
                                wort(e) == wort(p.zahler) || wort(e) == wort(p.empfaenger));
                    for (const CBankingItem& t : All<CBankingItem>())
                        EXPECT_NE(DWORD(t.m_kontoId), konto.GetId());
                } else {
                    ++gelesen;
                    for (const CBankingItem& t : All<CBankingItem>())
                        if (DWORD(t.m_kontoId) == konto.GetId())
                            namen.push_back(t.m_name.str());
                    EXPECT_EQ(namen, (std::vector<std::string>{"Stadtwerke", "Kunde Meier", "Kiosk am Markt",
                                                               "Versandhaus"}));
                    // An export of one line, a debit or a credit: no holder
                    // to be told from its lines, the cells over the two
                    // columns say who pays.
                    for (const Zeile& l : {zeilen[0], zeilen[1]}) {
                        SCOPED_TRACE(std::string("one line: ") + l.partei);
                        CBankingKonto einzeln = ZweiNamenKonto(
                            "Einzeln", "einzeln" + std::to_string(einzelne++) + ".def", datei(false, alle), nameSpalte);
                        ASSERT_TRUE(Run(einzeln, datei(true, {l}))) << (m_messages.empty() ? "" : m_messages[0].str());
                        std::vector<std::string> name;
                        for (const CBankingItem& t : All<CBankingItem>())
                            if (DWORD(t.m_kontoId) == einzeln.GetId())
                                name.push_back(t.m_name.str());
                        EXPECT_EQ(name, std::vector<std::string>{l.partei});
                    }
                }
            }
        }
    }
    printf("%d exchanged files: %d read, %d refused as moved\n", n, gelesen, abgelehnt);
    EXPECT_EQ(n, 64);
    EXPECT_GE(gelesen, 50);
}
