// The bank accounts page inside the real main window: a CSV account set up
// through the ledger-account dialog, the CSV definition editor with its
// automatic detection and the column dialogs, its statement imported twice
// through the refresh; an MT940 account fed a multi-statement file and a
// damaged one; the home page's message about the unbooked transactions.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "../foundation/Deadline.h"
#include "DialogItems.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvLayout.h"
#include "banking/CsvMuster.h"
#include "banking/Regel.h"
#include "controls/ColumnWnd.h"
#include "controls/MetroBar.h"
#include "controls/MultiListCtrl.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/HtmlMessageBox.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/DateiLeser.h"
#include "foundation/FileSystem.h"
#include "foundation/Money.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "shell/BankKontoDlgs.h"
#include "shell/BankKonten.h"
#include "shell/BankingDlg.h"
#include "shell/BankingKontenDlg.h"
#include "shell/HomeDlg.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "shell/UniCsvEditDlg.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "resources/resource.h"
#include "MainFrameFixture.h"
#include "tests/dialogs/DialogChecks.h"

namespace {


void Press(CDialog& d, int id) { TestDriver::Click(d.GetDlgItem(id)); }

/// The answer to a new CSV account's ledger question: the proposed account
/// is taken, which opens the CSV editor; when the editor was cancelled the
/// question stays open and is cancelled too (no account).
void TakeTheProposedLedger(CDialog& d)
{
    Press(d, IDOK);
    if (d.GetSafeHwnd() && d.IsWindowVisible())
        Press(d, IDCANCEL);
}

/// A statement export of a German savings bank: semicolons, one heading,
/// day-first dates, grouped amounts and the currency in its own column.
const char kGiroCsv[] =
    "Buchungstag;Valuta;Auftraggeber/Empfänger;Verwendungszweck;Betrag;Währung\r\n"
    "03.03.2025;03.03.2025;Stadtwerke Musterstadt;Abschlag Strom März;-84,50;EUR\r\n"
    "05.03.2025;05.03.2025;Kunde Meier GmbH;Rechnung 2025-017;1.190,00;EUR\r\n"
    "10.03.2025;10.03.2025;Bürobedarf Schulz;Toner und Papier;-45,90;EUR\r\n";

/// Two statements of one account; \p eol joins the lines.
std::string Mt940Auszuege(const char* eol)
{
    const char* lines[] = {
        ":20:STARTUMSE", ":25:10020030/1234567", ":28C:1/1", ":60F:C250228EUR1000,00",
        ":61:2503030303DR84,50NDDTNONREF", ":86:105?00FOLGELASTSCHRIFT?20Abschlag Strom?32Stadtwerke",
        ":61:2503050305CR1190,00NMSCNONREF", ":86:166?00GUTSCHRIFT?20Rechnung 2025-017?32Kunde Meier GmbH",
        ":62F:C250305EUR2105,50", "-",
        ":20:STARTUMSE", ":25:10020030/1234567", ":28C:2/1", ":60F:C250305EUR2105,50",
        ":61:2503100310DR45,90NDDTNONREF", ":86:105?00LASTSCHRIFT?20Toner und Papier?32Buerobedarf Schulz",
        ":62F:C250310EUR2059,60", "-"};
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + eol;
    return s;
}

std::vector<CBankingItem> Umsaetze(DWORD kontoId)
{
    std::vector<CBankingItem> out;
    CBankingItem t;
    while (t.ReadNext())
        if (DWORD(t.m_kontoId) == kontoId)
            out.push_back(t);
    return out;
}

std::vector<CBankingKonto> Konten()
{
    std::vector<CBankingKonto> out;
    CBankingKonto k;
    while (k.ReadNext())
        out.push_back(k);
    // In the order they were made: a new record may take a freed place
    // before older ones in the file.
    std::sort(out.begin(), out.end(), [](const CBankingKonto& a, const CBankingKonto& b) { return a.GetId() < b.GetId(); });
    return out;
}

class BankAccountsPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InitDesignTable(false, 6);   // the dark purple scheme
        SetFullscreenFlag(0);
        AddKonto(1000, CKonto::ART_FINANZ, "Kasse");
        AddKonto(1200, CKonto::ART_FINANZ, "Girokonto");
        AddKonto(1210, CKonto::ART_FINANZ, "Sparkasse");
        AddKonto(8400, CKonto::ART_EINNAHME, "Erloese");
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();

        RegisterProgramPages();
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);   // "Banking" of the navigation
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() != nullptr; }));
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        SetHomeBankingSource({});
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }
    /// A CSV account "Girokonto CSV" on 1200 reading date, amount, name and
    /// purpose from the first four cells of ";"-separated lines after one
    /// heading, stored into \p csv; the page shown anew lists \p listed
    /// accounts.
    void AddCsvKontoAndShowPage(CBankingKonto& csv, int listed)
    {
        csv.m_art = CBankingKonto::ART_CSV;
        csv.m_bezeichnung = "Girokonto CSV";
        csv.m_buchungskonto = 1200;
        csv.m_csvImport.m_feldtrenner = ";";
        csv.m_csvImport.m_kopfzeilen = 1;
        csv.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_DATUM] = 0;
        csv.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_BETRAG] = 1;
        csv.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_NAME] = 2;
        csv.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 3;
        ASSERT_TRUE(GetMainStore().InsertRecord(csv, true));
        m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
        m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return List() && List()->GetItemCount() == listed; }));
        ASSERT_TRUE(WaitForPostedMessages());
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    BankingKontenDlg* Page()
    {
        CPageHost* host = GetPageHost();
        return host ? dynamic_cast<BankingKontenDlg*>(host->GetShownPage()) : nullptr;
    }
    CNewListCtrl3* List() { return Page() ? Page()->GetList() : nullptr; }
    /// Chooses \p command in the drop-down of the command bar button \p button.
    void BarMenu(UINT button, UINT command)
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int i = bar.m_buttons.Find(button);
        ASSERT_GE(i, 0);
        TestDriver::PushPopupMenuAnswer(command);
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
        ASSERT_TRUE(WaitForPostedMessages());
    }
    /// Selects the row of bank account \p id and runs \p command as the context menu does.
    void RowCommand(DWORD id, UINT command)
    {
        CNewListCtrl3* list = List();
        ASSERT_NE(list, nullptr);
        const int row = list->FindItemData(DWORD_PTR(id));
        ASSERT_GE(row, 0);
        list->SelectOnly(row);
        m_mainFrame->PostMessage(WM_COMMAND, command, 0);
        ASSERT_TRUE(WaitForPostedMessages());
    }
    /// A CSV account "Direktbank" set up from the direct bank's export
    /// \p muster as a user does: its heading found at line 12, the proposed
    /// ledger account taken.
    void AddDirektbankKonto(const CString& muster)
    {
        bool gezeigt = false;
        TestDriver::PushDialogAnswer(TakeTheProposedLedger);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            auto& edit = dynamic_cast<CUniCsvEditDlg&>(d);
            TestDriver::PushFileDialogAnswer(muster);
            Press(d, IDC_CSVE_DATEI);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return gezeigt; }));
            EXPECT_EQ(edit.m_kopfzeilen, 12);   // the heading: line 12 of the sample
            TypeInto(d, IDC_CSVE_NAME, "Direktbank");
            Press(d, IDOK);
        });
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            gezeigt = true;
            Press(d, IDOK);
        });
        BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    /// The refresh of bank account \p id with \p path chosen in its import
    /// dialog; whether the dialog stayed open, as it does for a refused file.
    bool ImportierenImDialog(DWORD id, const CString& path)
    {
        bool offen = false;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::PushFileDialogAnswer(path);
            Press(d, IDC_CSVI_DATEI);
            Press(d, IDOK);
            offen = d.GetSafeHwnd() && d.IsWindowVisible();
            if (offen)
                Press(d, IDCANCEL);
        });
        m_messages.clear();
        RowCommand(id, 32879);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        return offen;
    }
    /// A CSV account \p name set up from \p muster as a user does who takes
    /// what the set-up proposes: the proposed ledger account, the columns
    /// it found. The set-up's status as the editor showed it.
    CString AddKontoWieVorgeschlagen(const CString& muster, const char* name)
    {
        bool gezeigt = false;
        CString status;
        TestDriver::PushDialogAnswer(TakeTheProposedLedger);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::PushFileDialogAnswer(muster);
            Press(d, IDC_CSVE_DATEI);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return gezeigt; }));
            status = Text(d, IDC_CSVE_STATUS);
            TypeInto(d, IDC_CSVE_NAME, name);
            Press(d, IDOK);
        });
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            gezeigt = true;
            Press(d, IDOK);
        });
        BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        return status;
    }
    /// The refresh of bank account \p id with \p path chosen in its import
    /// dialog, the box that follows rendered to \p png: the box's text. It
    /// shows that text written, none of it red.
    CString ImportierenMitBox(DWORD id, const CString& path, const char* png)
    {
        const HtmlMessageHandler recording = SetHtmlMessageHandler(nullptr);
        InstallHtmlMessageBox();
        CString shown;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::PushFileDialogAnswer(path);
            Press(d, IDC_CSVI_DATEI);
            TestDriver::PushMessageBoxAction([&](CDialog& box) {
                shown = dynamic_cast<CUniBoxDlg&>(box).m_text;
                const QImage picture = RenderedPng(&box, png);
                EXPECT_FALSE(picture.isNull());
                if (!picture.isNull()) {
                    const CRect view = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
                    EXPECT_GT(InkIn(picture, view, PixelAt(picture, view.right - 2, view.bottom - 2)), 100);
                    EXPECT_FALSE(HasColourNear(picture, view, RGB(255, 0, 0), 90));
                }
                box.EndDialog(IDOK);
            });
            Press(d, IDOK);
            if (d.GetSafeHwnd() && d.IsWindowVisible())
                Press(d, IDCANCEL);
        });
        RowCommand(id, 32879);
        SetHtmlMessageHandler(recording);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        return shown;
    }
    CString Cell(DWORD id, int column)
    {
        CNewListCtrl3* list = List();
        return list ? list->GetItemText(list->FindItemData(DWORD_PTR(id)), column) : CString();
    }
    CString Message(UINT id)
    {
        CString text;
        LoadStringTranslated(text, id);
        return text;
    }

    CMainFrame* m_mainFrame = nullptr;
};

// A CSV account set up as a user does: the ledger-account dialog, the
// sample chosen in the editor, separator, header and columns detected, the
// column grid and a column's field dialog looked at; then the statement is
// imported twice and the second import adds nothing.
TEST_F(BankAccountsPageTest, CsvAccountDetectedFromASampleImportsItsStatementOnce)
{
    const CString csv = m_folders.Path("umsaetze.2025.csv");
    ASSERT_TRUE(WriteFileAtomic(csv, Cp(kGiroCsv).GetString()));
    const QImage leer = RenderedPng(m_mainFrame, "bankkonten_leer_dunkel.png");
    ExpectCommandBar(leer, m_mainFrame, *m_mainFrame->GetCommandBar());
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetColumnTitle(4), Cp("Neue Umsätze"));
    // "Neu" and "Bearbeiten" open their menus; "Alle aktualisieren" waits for a row.
    const MetroBarButtonArray& buttons = m_mainFrame->GetCommandBar()->m_pageHalf.m_buttons;
    for (auto [command, menu] : {std::pair{33054u, UINT(IDR_BK_NEU_MENU)}, std::pair{32957u, UINT(IDR_BK_BEARBEITEN_MENU)},
                                 std::pair{UINT(ID_PAGE_PRINT_OUTPUT), UINT(IDR_SUMMEN_AUSGABE_MENU)}}) {
        const int i = buttons.Find(command);
        ASSERT_GE(i, 0) << command;
        EXPECT_EQ(buttons[i].menuId, menu) << command;
    }
    EXPECT_EQ(buttons[buttons.Find(33057)].enabled, 0);
    EXPECT_EQ(List()->m_pColumnWnd->GetColumnText(0), "0 Konten");

    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), Cp("Buchungskonto wählen"));
        EXPECT_EQ(Text(d, IDC_BBK_HEAD), "<h1><blue>Neues Bankkonto");
        EXPECT_EQ(Text(d, IDC_BBK_ART), "CSV-Import");
        EXPECT_EQ(Text(d, IDOK), "Weiter");
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_BBK_KONTO));
        // The finance accounts without the cash account, then "Neues Konto...".
        ASSERT_EQ(combo->GetCount(), 3);
        EXPECT_EQ(combo->GetLBText(0), "1200 Girokonto");
        EXPECT_EQ(combo->GetLBText(2), "Neues Konto...");
        EXPECT_EQ(combo->GetCurSel(), 0);
        const QImage shot = RenderedPng(&d, "bankkonto_buchungskonto_dunkel.png");
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(ColourAt(shot, &d, &d, CPoint(1, 1)), ToQColor(DialogBackground(*dynamic_cast<CNewDialog*>(&d))));
        Press(d, IDOK);   // "Weiter": the CSV editor
    });
    const CString musterName = "umsaetze.def";   // as the user reads it
    CString muster;                              // the account's own copy
    bool spaltenGezeigt = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& edit = dynamic_cast<CUniCsvEditDlg&>(d);
        EXPECT_EQ(d.GetWindowTextString(), "CSV-Import");
        EXPECT_EQ(Text(d, IDC_CSVE_STATUS), Cp("<big>Bitte wählen Sie die CSV- oder Textdatei, die Sie zukünftig importieren möchten."));
        EXPECT_FALSE(d.GetDlgItem(IDC_CSVE_ZUORDNEN)->IsWindowEnabled());
        EXPECT_EQ(Text(d, IDC_CSVE_DATEI), Cp("CSV-Datei wählen..."));
        TestDriver::PushFileDialogAnswer(csv);
        Press(d, IDC_CSVE_DATEI);
        // The detection runs and opens the column dialog by itself.
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return spaltenGezeigt; }));
        EXPECT_NE(Text(d, IDC_CSVE_STATUS).Find("Alle notwendigen"), -1);
        muster = edit.m_musterDatei;
        EXPECT_EQ(GetMusterAnzeige(muster), musterName);
        EXPECT_FALSE(FileExists(GetDataFile(muster)));   // written on OK only
        EXPECT_EQ(Text(d, IDC_CSVE_NAME), "umsaetze");
        EXPECT_EQ(edit.m_feldtrenner, ";");
        EXPECT_EQ(edit.m_kopfzeilen, 1);
        EXPECT_EQ(edit.m_spaltenzahl, 6);
        const QImage shot = RenderedPng(&d, "csv_import_einrichten_dunkel.png");
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), ClientSize(&d));
        EXPECT_EQ(Text(d, IDC_CSVE_DATEIZEILE), musterName);
        TypeInto(d, IDC_CSVE_NAME, "Girokonto CSV");
        Press(d, IDOK);
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        spaltenGezeigt = true;
        auto& cols = dynamic_cast<CUniCsvColSelectDlg&>(d);
        EXPECT_EQ(d.GetWindowTextString(), Cp("CSV-Feld wählen"));
        CColumnListCtrl& list = cols.GetList();
        ASSERT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(list.GetColumnCount(), 7);
        EXPECT_EQ(list.GetCellText(1, 3), "Stadtwerke Musterstadt");
        EXPECT_EQ(list.m_selectedLine, 1);
        auto* captions = dynamic_cast<CColumnWnd*>(d.GetDlgItem(IDC_CSVC_CAPTIONS));
        ASSERT_NE(captions, nullptr);
        EXPECT_EQ(captions->GetColumnText(0), "Nr.");
        EXPECT_EQ(captions->GetColumnText(1), "<b>Datum");
        EXPECT_EQ(captions->GetColumnText(2), "");
        EXPECT_EQ(captions->GetColumnText(3), "<b>Auftraggeber");
        EXPECT_EQ(captions->GetColumnText(4), "<b>Verwendung");
        EXPECT_EQ(captions->GetColumnText(5), "<b>Betrag");
        EXPECT_EQ(captions->GetColumnText(6), Cp("<b>Währung"));
        // A click on the currency column selects it in the selection colour.
        CRect cell;
        list.GetSubItemRect(2, 6, LVIR_LABEL, cell);
        TestDriver::ClickAt(&list, cell.CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_CSVC_ZUORDNEN)->IsWindowEnabled(); }));
        EXPECT_EQ(list.m_selectedColumn, 6);
        const QImage shot = RenderedPng(&d, "csv_feld_waehlen_dunkel.png");
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(ColourAt(shot, &d, &list, CPoint(cell.left + 2, cell.top + 2)),
                  ToQColor(CColumnListCtrl::GetColumnColor(4)));
        // Its field dialog shows the currency with no further options; Cancel keeps it.
        TestDriver::PushDialogAnswer([](CDialog& f) {
            EXPECT_EQ(f.GetWindowTextString(), Cp("Feld wählen"));
            auto* feld = static_cast<CComboBox*>(f.GetDlgItem(IDC_CSVF_FELD));
            EXPECT_EQ(feld->GetCount(), 15);
            EXPECT_EQ(feld->GetCurSel(), 7);
            EXPECT_FALSE(f.GetDlgItem(IDC_CSVF_DATUMSFORMAT)->IsWindowVisible());
            // Choosing the date shows its format.
            feld->SetCurSel(1);
            f.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CSVF_FELD, CBN_SELCHANGE), LPARAM(feld->GetSafeHwnd()));
            EXPECT_TRUE(f.GetDlgItem(IDC_CSVF_DATUMSFORMAT)->IsWindowVisible());
            const QImage field = RenderedPng(&f, "csv_feld_dunkel.png");
            EXPECT_FALSE(field.isNull());
            Press(f, IDCANCEL);
        });
        Press(d, IDC_CSVC_ZUORDNEN);
        EXPECT_EQ(cols.m_format.GetSpalte(CsvFormat::SLOT_WAEHRUNG), 5);
        Press(d, IDOK);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    std::vector<CBankingKonto> konten = Konten();
    ASSERT_EQ(konten.size(), 1u);
    const CBankingKonto konto = konten[0];
    const DWORD id = konto.GetId();
    EXPECT_EQ(konto.m_art, CBankingKonto::ART_CSV);
    EXPECT_EQ(konto.m_bezeichnung, "Girokonto CSV");
    EXPECT_EQ(konto.m_buchungskonto, 1200);
    EXPECT_EQ(konto.m_symbol, 57);
    const CsvImportDef& def = konto.m_csvImport;
    EXPECT_EQ(def.m_musterDatei, muster);
    EXPECT_EQ(def.m_importDatei, csv);
    EXPECT_EQ(def.m_feldtrenner, ";");
    EXPECT_EQ(def.m_kopfzeilen, 1);
    const int want[CsvFormat::SLOT_COUNT] = {0, 4, -1, -1, -1, -1, 5, -1, 3, 2, -1, -1, -1, -1};
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
        EXPECT_EQ(def.m_format.GetSpalte(slot), want[slot]) << slot;
    EXPECT_TRUE(FileExists(GetDataFile(muster)));
    EXPECT_EQ(Cell(id, 0), "Girokonto CSV\nCSV-Import");
    EXPECT_EQ(Cell(id, 1), "umsaetze.2025.csv");   // the statement file, not the sample's copy
    EXPECT_EQ(Cell(id, 5), "1200");
    EXPECT_EQ(List()->m_pColumnWnd->GetColumnText(0), "1 Konto");

    // The refresh of a file account is its import.
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), Cp("Umsätze importieren"));
        EXPECT_EQ(Text(d, IDC_CSVI_HEAD), "<h1><blue>Girokonto CSV");
        EXPECT_EQ(Text(d, IDC_CSVI_INFO).Find("<h1><blue>umsaetze.2025.csv</blue></h1><br>Zuletzt"), 0);
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        const QImage shot = RenderedPng(&d, "umsaetze_importieren_dunkel.png");
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), ClientSize(&d));
        Press(d, IDOK);
    });
    m_messages.clear();
    RowCommand(id, 32879);
    CString drei;
    FormatStringId(drei, 29124, 3);
    EXPECT_EQ(m_messages, std::vector<CString>{drei});
    std::vector<CBankingItem> umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 3u);
    EXPECT_EQ(umsaetze[0].m_betrag, -8450);
    EXPECT_EQ(umsaetze[1].m_betrag, 119000);
    EXPECT_EQ(umsaetze[2].m_name, Cp("Bürobedarf Schulz"));
    for (const CBankingItem& t : umsaetze) {
        EXPECT_EQ(t.m_quelle, CBankingItem::QUELLE_CSV);
        EXPECT_TRUE(t.IsNeu());
        EXPECT_EQ(t.m_waehrung, "EUR");
    }
    EXPECT_EQ(Konten()[0].m_abrufDatum, CDatum(10, 3, 2025));
    EXPECT_EQ(Cell(id, 4), "3");
    EXPECT_EQ(Cell(id, 3), "10.03.2025");
    EXPECT_EQ(List()->m_pColumnWnd->GetColumnText(4), "3");
    const QImage seite = RenderedPng(m_mainFrame, "bankkonten_dunkel.png");
    ExpectCommandBar(seite, m_mainFrame, *m_mainFrame->GetCommandBar());
    EXPECT_EQ(ColourAtBottomRight(seite, m_mainFrame, List()), ToQColor(List()->m_listBack));

    // The same file again: nothing new, and the first import's marks are gone.
    TestDriver::PushDialogResult(IDOK);
    m_messages.clear();
    RowCommand(id, 32879);
    EXPECT_EQ(m_messages, std::vector<CString>{Message(29122)});
    umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 3u);
    for (const CBankingItem& t : umsaetze)
        EXPECT_FALSE(t.IsNeu());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    // The home page tells of the unbooked transactions; its message opens
    // the banking page on this account.
    ASSERT_TRUE(GetOptionTable().SetInt(45, 1));
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    CHomeDlg* home = nullptr;
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        home = dynamic_cast<CHomeDlg*>(GetPageHost()->GetShownPage());
        return home != nullptr;
    }));
    ASSERT_EQ(home->m_messages.GetCount(), 1);
    EXPECT_EQ(home->m_messages.GetItem(0).texts[0],
              Cp("Girokonto CSV\n<gray>3 Bankumsätze müssen noch gebucht werden"));
    const QImage start = RenderedPng(m_mainFrame, "home_bankumsaetze_dunkel.png");
    ASSERT_FALSE(start.isNull());
    // The message carries the blue mark of bank transactions at its left edge.
    EXPECT_EQ(ColourAt(start, m_mainFrame, &home->m_messages, CPoint(1, home->m_messages.m_rowHeight / 2)),
              ToQColor(GetMarkColor(4)));
    TestDriver::DoubleClickAt(&home->m_messages, CPoint(30, home->m_messages.m_rowHeight / 2));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPageBanking); }));
    EXPECT_EQ(CBankingDlg::s_KontoId, int32_t(id));
    EXPECT_EQ(CBankingDlg::s_Tab, 0);
}

/// Stores a bank account of kind \p art with \p open unbooked and one booked transaction.
DWORD AddStoredKonto(int art, const char* name, int open, BOOL deaktiviert = 0)
{
    CBankingKonto k;
    k.m_art = art;
    k.m_bezeichnung = name;
    k.m_buchungskonto = 1200;
    k.m_deaktiviert = deaktiviert;
    EXPECT_TRUE(GetMainStore().InsertRecord(k, true));
    for (int i = 0; i <= open; ++i) {
        CBankingItem t;
        t.m_kontoId = int32_t(k.GetId());
        t.m_quelle = art;
        t.m_datum = CDatum(1 + i, 3, 2025);
        t.m_betrag = 1000 + i;
        t.SetGebucht(i == open);
        EXPECT_TRUE(GetMainStore().InsertRecord(t, true));
    }
    return k.GetId();
}

// The commands on a chosen row: deleting takes the account's transactions
// along and leaves its rules; a deactivated account is not fetched; only
// FinTS accounts are synchronised; an online account cannot be set up yet
// and nothing is stored; the chosen row is chosen again after another page.
TEST_F(BankAccountsPageTest, RowCommandsDeleteRefuseAndRememberTheChoice)
{
    const DWORD giro = AddStoredKonto(CBankingKonto::ART_CSV, "Giro", 2);
    const DWORD alt = AddStoredKonto(CBankingKonto::ART_MT940, "Altbank", 1, 1);
    CRegel regel;
    regel.m_kontoFilter = 1;
    regel.m_kontoId = int32_t(alt);
    ASSERT_TRUE(GetMainStore().InsertRecord(regel, true));
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List() && List()->GetItemCount() == 2; }));
    EXPECT_EQ(Cell(giro, 4), "2");
    EXPECT_EQ(Cell(alt, 1), "deaktiviert");
    EXPECT_EQ(List()->GetCellText(List()->FindItemData(alt), 0).Find("<gray>"), 0);
    EXPECT_EQ(List()->m_pColumnWnd->GetColumnText(0), "2 Konten");
    EXPECT_EQ(List()->m_pColumnWnd->GetColumnText(4), "3");
    const QImage seite = RenderedPng(m_mainFrame, "bankkonten_zwei_dunkel.png");
    CRect grau;
    List()->GetSubItemRect(List()->FindItemData(alt), 1, LVIR_LABEL, grau);
    bool grauerText = false;
    for (int x = grau.left; x < grau.right && !grauerText; ++x)
        for (int y = grau.top; y < grau.bottom && !grauerText; ++y)
            grauerText = ColourAt(seite, m_mainFrame, List(), CPoint(x, y)) == QColor(0x78, 0x78, 0x78);
    EXPECT_TRUE(grauerText);
    // Each row holds two lines: the name above, the kind below it.
    CMultiListCtrl* multi = Page()->GetList();
    CRect konto;
    multi->GetSubItemRect(multi->FindItemData(giro), 0, LVIR_LABEL, konto);
    EXPECT_EQ(konto.Height(), CMultiListCtrl::GetListItemHeight());
    const auto inkIn = [&](int top, int bottom) {
        for (int x = konto.left; x < konto.right; ++x)
            for (int y = top; y < bottom; ++y)
                if (ColourAt(seite, m_mainFrame, multi, CPoint(x, y)).lightness() < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(konto.top + 1, konto.CenterPoint().y - 1));
    EXPECT_TRUE(inkIn(konto.CenterPoint().y + 1, konto.bottom - 2));

    m_messages.clear();
    RowCommand(alt, 32879);
    EXPECT_EQ(m_messages, std::vector<CString>{Message(490)});
    m_messages.clear();
    RowCommand(giro, 33061);
    EXPECT_EQ(m_messages, std::vector<CString>{Message(512)});

    // "Neu" > "Bankkonto (HBCI)": the FinTS set-up cancelled keeps the
    // ledger-account dialog open; cancelled too, nothing is stored.
    m_messages.clear();
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(Text(d, IDC_BBK_ART), "HBCI-Konto");
        TestDriver::PushDialogAnswer([](CDialog& setup) {
            EXPECT_EQ(setup.GetWindowTextString(), "Bankkonto einrichten");
            Press(setup, IDCANCEL);
        });
        Press(d, IDOK);
        EXPECT_TRUE(d.IsWindowVisible());
        Press(d, IDCANCEL);
    });
    BarMenu(33054, 32887);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Konten().size(), 2u);

    // Deleting asks first; Cancel keeps everything.
    m_answer = IDCANCEL;
    RowCommand(alt, 33052);
    EXPECT_EQ(Umsaetze(alt).size(), 2u);
    m_answer = IDOK;
    m_messages.clear();
    RowCommand(alt, 33052);
    EXPECT_EQ(m_messages, std::vector<CString>{Message(197)});
    EXPECT_EQ(Konten().size(), 1u);
    EXPECT_TRUE(Umsaetze(alt).empty());
    EXPECT_EQ(Umsaetze(giro).size(), 3u);
    CRegel gelesen;
    int regeln = 0;
    while (gelesen.ReadNext())
        ++regeln;
    EXPECT_EQ(regeln, 1);
    EXPECT_EQ(List()->GetItemCount(), 1);
    EXPECT_EQ(List()->m_pColumnWnd->GetColumnText(0), "1 Konto");

    // "Umsätze anzeigen" opens the banking page on the account; coming back
    // chooses the same row again.
    RowCommand(giro, 33045);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPageBanking); }));
    EXPECT_EQ(CBankingDlg::s_KontoId, int32_t(giro));
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this, giro] {
        return List() && List()->GetNextSelected(nullptr) == List()->FindItemData(DWORD_PTR(giro));
    }));
    EXPECT_EQ(BankingKontenDlg::s_AuswahlId, 0);
}

// "Ums�tze anzeigen" hands the chosen account to the banking page, which
// shows it rather than the first one; "Regeln" opens the rule list, whose
// deletion reaches the data file.
TEST_F(BankAccountsPageTest, TransactionsOfTheChosenAccountAndTheRuleList)
{
    const DWORD giro = AddStoredKonto(CBankingKonto::ART_CSV, "Giro", 2);
    const DWORD zweit = AddStoredKonto(CBankingKonto::ART_MT940, "Zweitbank", 3);
    CRegel regel;
    regel.m_name = "Miete";
    ASSERT_TRUE(GetMainStore().InsertRecord(regel, true));
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List() && List()->GetItemCount() == 2; }));
    CBankingDlg::s_KontoId = int32_t(giro);
    CBankingDlg::s_Tab = 1;

    RowCommand(zweit, 33045);
    CBankingDlg* banking = nullptr;
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        banking = dynamic_cast<CBankingDlg*>(GetPageHost()->GetShownPage());
        return banking && m_mainFrame->GetCurrentPageId() == UINT(kPageBanking);
    }));
    EXPECT_EQ(CBankingDlg::s_KontoId, int32_t(zweit));
    EXPECT_EQ(CBankingDlg::s_Tab, 0);
    ASSERT_EQ(banking->GetList().GetItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        CBankingItem t;
        ASSERT_TRUE(GetMainStore().LoadRecord(t, DWORD(banking->GetList().GetItemData(row))));
        EXPECT_EQ(DWORD(t.m_kontoId), zweit);
    }
    EXPECT_EQ(banking->GetDlgItem(IDC_BANKING_KONTO)->GetWindowTextString(), "<h1><link>Zweitbank</link>");
    const QImage seite = RenderedPng(m_mainFrame, "banking_zweitbank_dunkel.png");
    ASSERT_FALSE(seite.isNull());
    EXPECT_EQ(ColourAtBottomRight(seite, m_mainFrame, &banking->GetList()), ToQColor(banking->GetList().m_backColor));

    // Back on the bank accounts page: "Regeln" stands in the right-hand group.
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List() && List()->GetItemCount() == 2; }));
    CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    const int regeln = bar.m_buttons.Find(ID_BANKING_REGELN);
    ASSERT_GE(regeln, 0);
    EXPECT_EQ(bar.m_buttons[regeln].text, "Regeln");
    EXPECT_EQ(bar.m_buttons[regeln].kind, 2);
    CRect barRect;
    bar.GetClientRect(&barRect);
    EXPECT_GT(bar.m_buttons[regeln].rect.left, barRect.CenterPoint().x);
    int zeilen = -1;
    m_answer = IDOK;
    m_messages.clear();
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Erkennungsregeln");
        auto* regelListe = dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_REGELN_LIST));
        ASSERT_NE(regelListe, nullptr);
        zeilen = regelListe->GetItemCount();
        EXPECT_EQ(regelListe->GetItemText(0, 0), "Miete");
        ExpectDialogPicture(RenderedPng(&d, "regeln_von_bankkonten.png"), d);
        CRect zeile;
        ASSERT_TRUE(regelListe->GetItemRect(0, &zeile, LVIR_LABEL));
        TestDriver::ClickAt(regelListe, zeile.CenterPoint());
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_REGELN_LOESCHEN)->IsWindowEnabled(); }));
        Press(d, IDC_REGELN_LOESCHEN);
        EXPECT_EQ(regelListe->GetItemCount(), 0);
        Press(d, IDOK);
    });
    TestDriver::Grab(&bar);
    TestDriver::ClickAt(&bar, bar.m_buttons[regeln].rect.CenterPoint());
    ASSERT_TRUE(WaitForPostedMessages());
    ASSERT_TRUE(TestDriver::WaitUntil([] { return TestDriver::UnansweredCount() == 0; }));
    EXPECT_EQ(zeilen, 1);
    EXPECT_EQ(m_messages, std::vector<CString>{Message(250)});
    CRegel gelesen;
    EXPECT_FALSE(gelesen.ReadNext());
    EXPECT_EQ(List()->GetItemCount(), 2);
}

/// Chooses entry \p index of the ledger-account combo box as a user does.
void ChooseLedger(CDialog& d, int index)
{
    auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_BBK_KONTO));
    combo->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BBK_KONTO, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
}

// "Bearbeiten" of a stored account: "Neues Konto..." cancelled keeps the
// choice, confirmed creates the ledger account and takes it; the
// deactivation is stored with it.
TEST_F(BankAccountsPageTest, EditingChoosesANewLedgerAccountAndDeactivates)
{
    const DWORD giro = AddStoredKonto(CBankingKonto::ART_CSV, "Giro", 1);
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List() && List()->GetItemCount() == 1; }));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(Text(d, IDC_BBK_HEAD), "<h1><blue>Giro");
        EXPECT_EQ(Text(d, IDOK), "OK");
        EXPECT_TRUE(d.GetDlgItem(IDC_BBK_BEARBEITEN)->IsWindowVisible());
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_BBK_KONTO));
        EXPECT_EQ(combo->GetCurSel(), 0);   // 1200, the stored choice
        TestDriver::PushDialogResult(IDCANCEL);
        ChooseLedger(d, 2);   // "Neues Konto..." cancelled
        EXPECT_EQ(combo->GetCurSel(), 0);
        TestDriver::PushDialogAnswer([](CDialog& k) {
            TypeInto(k, IDC_KONTO_NUMMER, "1220");
            TypeInto(k, IDC_KONTO_NAME, "Tagesgeld");
            k.PostMessage(WM_COMMAND, IDOK, 0);
        });
        ChooseLedger(d, 2);
        ASSERT_EQ(combo->GetCount(), 4);
        EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "1220 Tagesgeld");
        TestDriver::Click(d.GetDlgItem(IDC_BBK_DEAKTIVIERT));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return !d.GetDlgItem(IDC_BBK_BEARBEITEN)->IsWindowEnabled(); }));
        Press(d, IDOK);
    });
    RowCommand(giro, 33050);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    const CBankingKonto konto = Konten()[0];
    EXPECT_EQ(konto.m_buchungskonto, 1220);
    EXPECT_TRUE(konto.m_deaktiviert);
    EXPECT_EQ(GetKontenVerzeichnis().Get(1220).m_bezeichnung, "Tagesgeld");
    EXPECT_EQ(Cell(giro, 5), "1220");
    EXPECT_EQ(Cell(giro, 1), "deaktiviert");
}

// Every bank account needs a ledger account of its own: a new account
// proposes a free one and refuses one that another account books with,
// keeping its dialog open; an older account that already shares one keeps
// it when edited.
TEST_F(BankAccountsPageTest, EachBankAccountGetsALedgerAccountOfItsOwn)
{
    AddStoredKonto(CBankingKonto::ART_CSV, "Giro", 0);   // booked on 1200
    const DWORD alt = AddStoredKonto(CBankingKonto::ART_MT940, "Altbank", 0);   // shares 1200 from before
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List() && List()->GetItemCount() == 2; }));

    CString vergeben;
    FormatStringId(vergeben, 29350, "1200 Girokonto", "Giro");
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_BBK_KONTO));
        ASSERT_GE(combo->GetCurSel(), 0);
        EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "1210 Sparkasse");   // the free one
        ChooseLedger(d, 0);   // 1200, Giro's
        m_messages.clear();
        Press(d, IDOK);
        EXPECT_EQ(m_messages, std::vector<CString>{vergeben});
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_BBK_KONTO));
        ChooseLedger(d, 1);
        Press(d, IDOK);   // "Weiter": the MT940 dialog
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TypeInto(d, IDC_MT940_NAME, "Sparkasse MT940");
        Press(d, IDOK);
    });
    BarMenu(33054, 33022);   // "Neu" > "MT940-Import"
    std::vector<CBankingKonto> konten = Konten();
    ASSERT_EQ(konten.size(), 3u);
    EXPECT_EQ(konten.back().m_bezeichnung, "Sparkasse MT940");
    EXPECT_EQ(konten.back().m_buchungskonto, 1210);

    // Every finance account is taken now: nothing is proposed, OK waits for a choice.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_BBK_KONTO));
        EXPECT_EQ(combo->GetCurSel(), -1);
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        Press(d, IDCANCEL);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    EXPECT_EQ(Konten().size(), 3u);

    // The older account keeps the ledger account it shares.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_BBK_KONTO))->GetCurSel(), 0);
        TestDriver::Click(d.GetDlgItem(IDC_BBK_DEAKTIVIERT));
        Press(d, IDOK);
    });
    m_messages.clear();
    RowCommand(alt, 33050);
    EXPECT_TRUE(m_messages.empty());
    konten = Konten();
    EXPECT_EQ(konten[1].m_buchungskonto, 1200);
    EXPECT_TRUE(konten[1].m_deaktiviert);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A statement sample written in UTF-8 without a mark proposes that format,
// and its texts are stored as they read.
TEST_F(BankAccountsPageTest, AUtf8SampleProposesItsFormat)
{
    const CString csv = m_folders.Path("umsaetze_utf8.csv");
    ASSERT_TRUE(WriteFileAtomic(csv, kGiroCsv));   // this source file's own UTF-8
    TestDriver::PushDialogResult(IDOK);   // the ledger account proposed
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushDialogResult(IDOK);   // the column grid as detected
        TestDriver::PushFileDialogAnswer(csv);
        Press(d, IDC_CSVE_DATEI);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_CSVE_STATUS).Find("Alle notwendigen") >= 0; }));
        EXPECT_EQ(Text(d, IDC_CSVE_ZEICHENSATZ), "Unicode (Utf8)");
        EXPECT_FALSE(RenderedPng(&d, "csv_import_utf8.png").isNull());
        Press(d, IDOK);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    EXPECT_EQ(Konten()[0].m_csvImport.m_zeichensatz, CsvImportDef::ZEICHENSATZ_UTF8);
    TestDriver::PushDialogResult(IDOK);
    RowCommand(id, 32879);
    const std::vector<CBankingItem> umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 3u);
    EXPECT_EQ(umsaetze[2].m_name, Cp("Bürobedarf Schulz"));
    EXPECT_EQ(umsaetze[0].m_verwendung, Cp("Abschlag Strom März"));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A sample whose purpose holds a line break in its quoted cell, and a
// name with doubled quotes: the set-up detects its columns from the first
// record, and the column grid ("CSV-Feld wählen") shows the records as the
// import reads them - one row for the record of two lines, numbered by the
// line where it begins, with its amount and currency in their columns. A
// click on a row's number makes it the first data line: the lines before it
// are rows of their own, as the import reads them, and OK keeps that line.
TEST_F(BankAccountsPageTest, TheColumnGridShowsRecordsAsTheImportReadsThem)
{
    const CString csv = m_folders.Path("umbruch.csv");
    ASSERT_TRUE(WriteFileAtomic(csv, Cp("Buchungstag;Auftraggeber/Empfänger;Verwendungszweck;Betrag;Währung\r\n"
                                        "03.03.2025;Stadtwerke;\"Abschlag\r\nStrom März\";-84,50;EUR\r\n"
                                        "05.03.2025;\"Kunde \"\"Meier\"\" GmbH\";Rechnung 17;1.190,00;EUR\r\n"
                                        "10.03.2025;Bürobedarf Schulz;Toner;-45,90;EUR\r\n")
                                         .GetString()));
    std::vector<std::vector<std::string>> zeilen;   // the grid's rows as first shown, cell by cell
    int kopfzeilen = -1;
    TestDriver::PushDialogAnswer(TakeTheProposedLedger);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& edit = dynamic_cast<CUniCsvEditDlg&>(d);
        TestDriver::PushDialogAnswer([&](CDialog& grid) {
            CColumnListCtrl& list = dynamic_cast<CUniCsvColSelectDlg&>(grid).GetList();
            const auto rows = [&list] {
                std::vector<std::vector<std::string>> out;
                for (int r = 0; r < list.GetItemCount(); ++r) {
                    out.emplace_back();
                    for (int c = 0; c < list.GetColumnCount(); ++c)
                        out.back().push_back(list.GetCellText(r, c).str());
                }
                return out;
            };
            zeilen = rows();
            EXPECT_EQ(list.m_selectedLine, 1);
            const QImage shot = RenderedPng(&grid, "png/csv_feld_waehlen_zeilenumbruch.png");
            ASSERT_FALSE(shot.isNull());
            // The record of two lines shows its amount and currency.
            for (int c : {4, 5}) {
                CRect cell;
                ASSERT_TRUE(list.GetSubItemRect(1, c, LVIR_LABEL, cell));
                cell.OffsetRect(ClientRectOf(&grid, &list).TopLeft());
                EXPECT_GT(InkIn(shot, cell, PixelAt(shot, cell.right - 2, cell.bottom - 2)), 0) << c;
            }
            // A click on the number of the record after it: its own line.
            const auto clickNumber = [&](int row) {
                CRect nr;
                ASSERT_TRUE(list.GetSubItemRect(row, 0, LVIR_LABEL, nr));
                TestDriver::ClickAt(&list, nr.CenterPoint());
            };
            clickNumber(2);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return list.GetItemCount() == 5; }));
            // Three lines before it, one row each; then the records.
            EXPECT_EQ(list.m_selectedLine, 3);
            EXPECT_EQ(list.GetCellText(1, 3), "Abschlag");   // a quoted cell the line does not close
            EXPECT_EQ(list.GetCellText(2, 1), Cp("Strom März\""));
            EXPECT_EQ(list.GetCellText(3, 0), "4");
            EXPECT_EQ(list.GetCellText(3, 2), "Kunde \"Meier\" GmbH");
            EXPECT_FALSE(RenderedPng(&grid, "png/csv_feld_waehlen_ab_zeile_4.png").isNull());
            // The heading made data: every row a record again.
            clickNumber(0);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return list.GetItemCount() == 4; }));
            EXPECT_EQ(list.m_selectedLine, 0);
            clickNumber(1);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return list.m_selectedLine == 1; }));
            EXPECT_EQ(rows(), zeilen);
            clickNumber(2);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return list.GetItemCount() == 5; }));
            Press(grid, IDOK);
        });
        TestDriver::PushFileDialogAnswer(csv);
        Press(d, IDC_CSVE_DATEI);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !zeilen.empty(); }));
        kopfzeilen = edit.m_kopfzeilen;
        EXPECT_EQ(edit.m_spaltenzahl, 5);
        const int want[CsvFormat::SLOT_COUNT] = {0, 3, -1, -1, -1, -1, 4, -1, 2, 1, -1, -1, -1, -1};
        for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
            EXPECT_EQ(edit.m_format.GetSpalte(slot), want[slot]) << slot;
        Press(d, IDCANCEL);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(kopfzeilen, 3);   // the line chosen, after the record of two lines
    const std::vector<std::vector<std::string>> want = {
        {"1", "Buchungstag", Cp("Auftraggeber/Empfänger").str(), "Verwendungszweck", "Betrag", Cp("Währung").str()},
        {"2", "03.03.2025", "Stadtwerke", Cp("Abschlag\r\nStrom März").str(), "-84,50", "EUR"},
        {"4", "05.03.2025", "Kunde \"Meier\" GmbH", "Rechnung 17", "1.190,00", "EUR"},
        {"5", "10.03.2025", Cp("Bürobedarf Schulz").str(), "Toner", "-45,90", "EUR"},
    };
    EXPECT_EQ(zeilen, want);
    EXPECT_TRUE(Konten().empty());
}

// The column grid insists on the debit and credit marks of a marker column.
TEST_F(BankAccountsPageTest, AMarkerColumnNeedsItsMarks)
{
    const CString muster = "marker.def";
    ASSERT_TRUE(WriteFileAtomic(GetDataFile(muster), "Datum;Name;Betrag;SH\r\n01.03.2025;Meier;10,00;H\r\n"));
    CUniCsvColSelectDlg dlg(m_mainFrame);
    dlg.m_musterDatei = muster;
    dlg.m_feldtrenner = ";";
    dlg.m_spaltenzahl = 4;
    dlg.m_zeile = 1;
    dlg.m_format.m_spalten[CsvFormat::SLOT_DATUM] = 0;
    dlg.m_format.m_spalten[CsvFormat::SLOT_NAME] = 1;
    dlg.m_format.m_spalten[CsvFormat::SLOT_BETRAG] = 2;
    dlg.m_format.m_spalten[CsvFormat::SLOT_KENNZEICHEN] = 3;
    dlg.m_format.m_sollKennzeichen = "";
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        // The field dialog of the marker column opens; cancelling it keeps the grid open.
        TestDriver::PushDialogResult(IDCANCEL);
        m_messages.clear();
        Press(d, IDOK);
        EXPECT_EQ(m_messages, std::vector<CString>{Message(29110)});
        EXPECT_TRUE(d.IsWindowVisible());
        TestDriver::PushDialogAnswer([](CDialog& f) {
            EXPECT_TRUE(f.GetDlgItem(IDC_CSVF_SOLL)->IsWindowVisible());
            TypeInto(f, IDC_CSVF_SOLL, "S");
            TypeInto(f, IDC_CSVF_HABEN, "H");
            f.PostMessage(WM_COMMAND, IDOK, 0);
        });
        Press(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_format.m_sollKennzeichen, "S");
    EXPECT_EQ(dlg.m_format.m_habenKennzeichen, "H");
    EXPECT_EQ(dlg.m_format.GetSpalte(CsvFormat::SLOT_KENNZEICHEN), 3);
    EXPECT_EQ(dlg.m_zeile, 1);
}

// "Ausgabe": the list as a CSV file and printed into the preview.
TEST_F(BankAccountsPageTest, TheListIsWrittenAsCsvAndPrinted)
{
    const DWORD giro = AddStoredKonto(CBankingKonto::ART_CSV, "Giro; Haupt", 2);
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List() && List()->GetItemCount() == 1; }));
    m_messages.clear();
    CStammdaten().WriteGlobalInt("Trennzeichen", 1);   // ";"
    const CString csv = m_folders.Path("bankkonten.csv");
    TestDriver::PushFileDialogAnswer(csv);
    BarMenu(ID_PAGE_PRINT_OUTPUT, 32851);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(csv, content));
    CStammdaten().WriteGlobalInt("Trennzeichen", 0);
    // A cell's two lines become one; the name holding the separator is quoted.
    EXPECT_EQ(content, "Konto;Konto-Nr.;Saldo;Aktualisiert;Neue Ums\xE4tze;Buchungskonto; \r\n"
                       "\"Giro; Haupt CSV-Import\";;;;2;1200;\r\n");
    EXPECT_EQ(m_messages, std::vector<CString>{Message(138)});
    RowCommand(giro, 32777);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));
}

// The bank-account manager of the banking page and the booking-note dialog
// of a transaction, as they show themselves.
TEST_F(BankAccountsPageTest, ManagerAndBookingNoteDialogs)
{
    const DWORD giro = AddStoredKonto(CBankingKonto::ART_CSV, "Giro", 1);
    TestDriver::PushDialogAnswer([giro](CDialog& d) {
        auto& dlg = dynamic_cast<CBankKontenDlg&>(d);
        CNewListCtrl3* list = dlg.GetList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetCellText(0, 1), "CSV-Import");
        EXPECT_EQ(list->GetCellText(0, 3), "1200");
        EXPECT_TRUE(d.GetDlgItem(IDC_BKV_AUSWAEHLEN)->IsWindowVisible());
        EXPECT_TRUE(d.GetDlgItem(IDC_BKV_AUSWAEHLEN)->IsWindowEnabled());   // the picked account is chosen
        const QImage shot = RenderedPng(&d, "bankkonten_verwalten_dunkel.png");
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), ClientSize(&d));
        Press(d, IDC_BKV_AUSWAEHLEN);
        EXPECT_EQ(dlg.m_pickedId, int32_t(giro));
    });
    CBankKontenDlg manager(m_mainFrame);
    manager.m_pickMode = TRUE;
    manager.m_pickedId = int32_t(giro);
    EXPECT_EQ(manager.DoModal(), IDOK);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Buchungskonten");
        EXPECT_EQ(Text(d, IDC_BUK_TEXT), "4400");
        TypeInto(d, IDC_BUK_TEXT, "4400, 1800");
        const QImage shot = RenderedPng(&d, "buchungskonten_dunkel.png");
        EXPECT_FALSE(shot.isNull());
        Press(d, IDOK);
    });
    CBuchungskontenDlg note(m_mainFrame);
    note.m_text = "4400";
    ASSERT_EQ(note.DoModal(), IDOK);
    EXPECT_EQ(note.m_text, "4400, 1800");
}

// A book of an earlier version, which read quotes, cells of several lines
// and MT940 texts (a cut tag, a purpose wrapped before a time's colon)
// otherwise: its accounts' statements, imported again through the
// refresh, bring nothing twice ("Keine neuen Ums�tze vorhanden"), only the
// turnover that version lost; statements that overlap them bring only what
// is new.
TEST_F(BankAccountsPageTest, ImportsIntoABookOfAnEarlierVersionBringNothingTwice)
{
    const std::filesystem::path daten =
        std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path() / "banking/data/frueher";
    const CString buch = m_folders.Path("books/frueher.tvl");
    std::filesystem::copy_file(daten / "dateien-db649a3.tvl", buch.GetString());
    ActivateDataFile(buch);
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List() && List()->GetItemCount() == 6; }));
    ASSERT_TRUE(WaitForPostedMessages());
    struct Case {
        const char* konto;
        const char* datei;
        int gespeichert;   // the account's transactions before
        int neue;
    };
    const Case kCases[] = {
        {"CSV-Konto", "bank1.csv", 12, 0},
        {"CSV-Konto", "bank2.csv", 12, 6},
        {"PayPal-Datei", "paypal1.csv", 6, 0},
        {"PayPal-Datei", "paypal2.csv", 6, 2},
        {"tagsB.sta", "tagsB.sta", 4, 1},   // the turnover the earlier version took for text
        {"tagsB.sta", "ganz-folge.sta", 5, 2},
        {"zeit.sta", "zeit.sta", 3, 0},   // purposes the earlier version cut before a time's colon
        {"zeit.sta", "zeit-folge.sta", 3, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.konto) + " " + c.datei);
        DWORD id = 0;
        for (const CBankingKonto& k : Konten())
            if (k.m_bezeichnung == c.konto)
                id = k.GetId();
        ASSERT_NE(id, 0u);
        ASSERT_EQ(Umsaetze(id).size(), size_t(c.gespeichert));
        const CString path = (daten / c.datei).string().c_str();
        TestDriver::PushDialogAnswer([path](CDialog& d) {
            TestDriver::PushFileDialogAnswer(path);
            Press(d, IDC_CSVI_DATEI);
            Press(d, IDOK);
        });
        m_messages.clear();
        RowCommand(id, 32879);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        CString want;
        if (c.neue == 0)
            want = Message(29122);
        else if (c.neue == 1)
            want = Message(29123);
        else
            FormatStringId(want, 29124, c.neue);
        EXPECT_EQ(m_messages, std::vector<CString>{want});
        const std::vector<CBankingItem> umsaetze = Umsaetze(id);
        EXPECT_EQ(umsaetze.size(), size_t(c.gespeichert + c.neue));
        EXPECT_EQ(std::count_if(umsaetze.begin(), umsaetze.end(), [](const CBankingItem& t) { return t.IsNeu(); }),
                  c.neue);
        EXPECT_EQ(Cell(id, 4), CString(std::to_string(c.gespeichert + c.neue)));   // open, none twice
    }
}

// An MT940 account: its dialog insists on a name; a file of two statements
// gives every turnover and the last closing balance; a damaged file is
// refused and changes nothing.
class Mt940AccountTest : public BankAccountsPageTest
{
protected:
    /// A new MT940 account booked on ledger entry \p ledger (0 1200 Girokonto,
    /// 1 1210 Sparkasse), which no other bank account may book with.
    DWORD NewMt940Account(int ledger = 1)
    {
        TestDriver::PushDialogAnswer([ledger](CDialog& d) {
            auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_BBK_KONTO));
            combo->SetCurSel(ledger);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BBK_KONTO, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
            Press(d, IDOK);
        });
        TestDriver::PushDialogAnswer([this](CDialog& d) {
            EXPECT_EQ(d.GetWindowTextString(), "MT940-Importkonto");
            EXPECT_EQ(Text(d, IDC_MT940_ZEICHENSATZ), "Unicode (Utf8)");
            m_messages.clear();
            Press(d, IDOK);   // without a name: refused, the dialog stays
            EXPECT_EQ(m_messages, std::vector<CString>{Message(29090)});
            EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_MT940_NAME));
            TypeInto(d, IDC_MT940_NAME, "Sparkasse MT940");
            const QImage shot = RenderedPng(&d, "mt940_konto_dunkel.png");
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(shot.size(), ClientSize(&d));
            Press(d, IDOK);
        });
        const size_t vorher = Konten().size();
        BarMenu(33054, 33022);   // "Neu" > "MT940-Import"
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        const std::vector<CBankingKonto> konten = Konten();
        return konten.size() == vorher + 1 ? konten.back().GetId() : 0;
    }
    /// Refreshes account \p id, importing \p path through the file choice.
    void Import(DWORD id, const CString& path)
    {
        TestDriver::PushDialogAnswer([path](CDialog& d) {
            // The dialog asks for the MT940 file, not for a text or CSV file.
            EXPECT_EQ(Text(d, IDC_CSVI_TEXT), Cp("Bitte wählen Sie die MT940-Datei, die die neuen Umsätze enthält."));
            EXPECT_FALSE(RenderedPng(&d, "mt940_import_dunkel.png").isNull());
            TestDriver::PushFileDialogAnswer(path);
            Press(d, IDC_CSVI_DATEI);
            ASSERT_FALSE(TestDriver::Shown().empty());
            EXPECT_EQ(TestDriver::Shown().back().filter.Find("MT940-Datei|*.sta;"), 0) << TestDriver::Shown().back().filter;
            EXPECT_NE(Text(d, IDC_CSVI_INFO).Find(GetFileNamePartForTest(path)), -1);
            Press(d, IDOK);
            if (d.GetSafeHwnd() && d.IsWindowVisible())
                Press(d, IDCANCEL);   // a refused file keeps the dialog open
        });
        m_messages.clear();
        RowCommand(id, 32879);
    }
    static CString GetFileNamePartForTest(const CString& path) { return path.Mid(path.ReverseFind('/') + 1); }
};

// Each line end gives the same three turnovers and the last closing balance.
TEST_F(Mt940AccountTest, AStatementFileGivesBalancesAndTurnoversWithEitherLineEnd)
{
    struct Case { const char* eol; const char* file; int ledger; int32_t buchungskonto; };
    const Case kCases[] = {{"\r\n", "auszuege_crlf.sta", 1, 1210},   // as most banks write them
                           {"\n", "auszuege_lf.sta", 0, 1200}};       // as some downloads arrive
    for (const Case& c : kCases) {
        const DWORD id = NewMt940Account(c.ledger);
        ASSERT_NE(id, 0u);
        const CBankingKonto neu = Konten().back();
        EXPECT_EQ(neu.m_bezeichnung, "Sparkasse MT940");
        EXPECT_EQ(neu.m_buchungskonto, c.buchungskonto);
        EXPECT_EQ(neu.m_csvImport.m_zeichensatz, 1);
        const CString path = m_folders.Path(c.file);
        ASSERT_TRUE(WriteFileAtomic(path, Mt940Auszuege(c.eol)));
        Import(id, path);
        CString drei;
        FormatStringId(drei, 29124, 3);
        EXPECT_EQ(m_messages, std::vector<CString>{drei}) << c.file;
        const std::vector<CBankingItem> umsaetze = Umsaetze(id);
        ASSERT_EQ(umsaetze.size(), 3u) << c.file;
        EXPECT_EQ(umsaetze[0].m_betrag, -8450);
        EXPECT_EQ(umsaetze[1].m_betrag, 119000);
        EXPECT_EQ(umsaetze[2].m_datum, CDatum(10, 3, 2025));
        const CBankingKonto konto = Konten().back();
        int32_t saldo = 0;
        ASSERT_TRUE(konto.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, 205960) << c.file;   // the second statement's closing balance
        EXPECT_EQ(Cell(id, 2), FormatBetrag(205960, "EUR"));
        EXPECT_EQ(Cell(id, 1), c.file);   // where the turnovers came from
        EXPECT_EQ(Cell(id, 4), "3");
    }
    const QImage seite = RenderedPng(m_mainFrame, "bankkonten_mt940_dunkel.png");
    ExpectCommandBar(seite, m_mainFrame, *m_mainFrame->GetCommandBar());
}

TEST_F(Mt940AccountTest, ADamagedStatementFileIsRefusedAndChangesNothing)
{
    const DWORD id = NewMt940Account();
    ASSERT_NE(id, 0u);
    const CString gut = m_folders.Path("auszuege.sta");
    ASSERT_TRUE(WriteFileAtomic(gut, Mt940Auszuege("\r\n")));
    Import(id, gut);
    ASSERT_EQ(Umsaetze(id).size(), 3u);
    // One more turnover, cut off in the middle of its statement.
    std::string naechster = Mt940Auszuege("\r\n");
    naechster.insert(naechster.rfind(":62F:"), ":61:2503120312CR10,00NMSCNONREF\r\n:86:166?20Nachzahlung\r\n");
    naechster = naechster.substr(0, naechster.rfind(":62F:"));
    const CString defekt = m_folders.Path("abgebrochen.sta");
    ASSERT_TRUE(WriteFileAtomic(defekt, naechster));
    const CBankingKonto vorher = Konten().back();
    const std::vector<CBankingItem> gespeichert = Umsaetze(id);

    Import(id, defekt);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("<red>"), -1) << m_messages[0];
    const CBankingKonto nachher = Konten().back();
    ASSERT_EQ(nachher.m_salden.GetCount(), vorher.m_salden.GetCount());
    EXPECT_EQ(nachher.m_salden.GetValueAt(0), vorher.m_salden.GetValueAt(0));
    EXPECT_EQ(nachher.m_abrufDatum, vorher.m_abrufDatum);
    EXPECT_EQ(nachher.m_csvImport.m_importDatei, gut);
    const std::vector<CBankingItem> danach = Umsaetze(id);
    ASSERT_EQ(danach.size(), gespeichert.size());
    for (size_t i = 0; i < danach.size(); ++i) {
        EXPECT_EQ(danach[i].GetId(), gespeichert[i].GetId());
        EXPECT_EQ(danach[i].IsNeu(), gespeichert[i].IsNeu());
        EXPECT_EQ(danach[i].m_betrag, gespeichert[i].m_betrag);
    }
    EXPECT_EQ(Cell(id, 4), "3");
}

/// The stored bank account \p id.
CBankingKonto Konto(DWORD id)
{
    CBankingKonto k;
    EXPECT_TRUE(GetMainStore().LoadRecord(k, id));
    return k;
}

/// The bytes of the file \p path.
std::string LimitTestBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// \p zeilen lines of a statement export: a heading and transactions.
std::string LimitTestCsv(int zeilen)
{
    std::string s = "Buchungstag;Betrag;Name;Zweck\r\n";
    s.reserve(size_t(zeilen) * 48);
    char line[96];
    for (int i = 1; i < zeilen; ++i) {
        std::snprintf(line, sizeof line, "%02d.%02d.2025;-%d,%02d;Markt %d;Einkauf %d\r\n", 1 + i % 28, 1 + i / 28 % 12,
                      1 + i % 977, i % 100, i % 7, i);
        s += line;
    }
    return s;
}

/// An MT940 file of \p n turnovers in statements of up to 1 000.
std::string LimitTestMt940(int n)
{
    std::string s;
    s.reserve(size_t(n) * 64);
    char line[128];
    for (int i = 0, auszug = 1; i < n; ++auszug) {
        s += ":20:STARTUMSE\r\n:25:10020030/1234567\r\n:28C:" + std::to_string(auszug) + "\r\n:60F:C250101EUR0,00\r\n";
        int summe = 0;
        for (int k = 0; k < 1000 && i < n; ++k, ++i) {
            std::snprintf(line, sizeof line, ":61:25%02d%02dC%d,00NMSC\r\n:86:166?20Spende %d\r\n", 1 + i / 28 % 12,
                          1 + i % 28, 1 + k % 9, i);
            s += line;
            summe += 1 + k % 9;
        }
        s += ":62F:C251231EUR" + std::to_string(summe) + ",00\r\n-\r\n";
    }
    return s;
}

// Statement files beyond what any bank writes, a named pipe, a link to an
// endless device, and files that another program cuts or rewrites while
// they are read, chosen in the import dialog of a CSV and of an MT940
// account: the box names the file and why it is refused, the dialog stays
// open, and the data file is byte for byte as it was, the accounts'
// transactions and balances too.
TEST_F(Mt940AccountTest, FilesBeyondTheLimitsAreRefusedInTheImportDialog)
{
    const DWORD mt = NewMt940Account();
    ASSERT_NE(mt, 0u);
    const CString gut = m_folders.Path("auszuege.sta");
    ASSERT_TRUE(WriteFileAtomic(gut, Mt940Auszuege("\r\n")));
    Import(mt, gut);
    ASSERT_EQ(Umsaetze(mt).size(), 3u);
    CBankingKonto csv;
    ASSERT_NO_FATAL_FAILURE(AddCsvKontoAndShowPage(csv, 2));

    const CString zeilen = m_folders.Path("umsaetze_2024.csv");
    ASSERT_TRUE(WriteFileAtomic(zeilen, LimitTestCsv(kMaxAuszugZeilen + 1)));
    const CString umsaetze = m_folders.Path("jahresauszug.sta");
    ASSERT_TRUE(WriteFileAtomic(umsaetze, LimitTestMt940(kMaxAuszugUmsaetze + 1)));
    // Statements without a turnover, one balance too many.
    const CString salden = m_folders.Path("salden.sta");
    std::string nurSalden;
    for (int i = 0; i <= kMaxAuszugUmsaetze; i += 2)
        nurSalden += ":20:STARTUMSE\r\n:25:10020030/1234567\r\n:28C:1\r\n:60F:C250101EUR0,00\r\n:62F:C250101EUR0,00\r\n-\r\n";
    ASSERT_TRUE(WriteFileAtomic(salden, nurSalden));
    const CString riesig = m_folders.Path("riesig.sta");
    ASSERT_TRUE(WriteFileAtomic(riesig, Mt940Auszuege("\r\n")));
    std::error_code ec;
    std::filesystem::resize_file(riesig.GetString(), kMaxAuszugBytes + 1, ec);   // zeros that take no room
    ASSERT_FALSE(ec);
    const CString pipe = m_folders.Path("umsaetze_pipe.csv");
    ASSERT_EQ(::mkfifo(pipe.GetString(), 0600), 0);
    const CString endlos = m_folders.Path("endlos.sta");
    std::filesystem::create_symlink("/dev/zero", endlos.GetString(), ec);
    ASSERT_FALSE(ec);
    // Cut by another program as it is counted, and rewritten in place before
    // it is looked at again.
    const CString gekuerzt = m_folders.Path("umsaetze_mai.csv");
    ASSERT_TRUE(WriteFileAtomic(gekuerzt, LimitTestCsv(3000)));
    const CString umgeschrieben = m_folders.Path("auszug_mai.sta");
    std::string mai = LimitTestMt940(3000);
    ASSERT_TRUE(WriteFileAtomic(umgeschrieben, mai));
    for (size_t at = 0; (at = mai.find("Spende", at)) != std::string::npos;)
        mai.replace(at, 6, "Kaffee");
    SetDateiLeserHook([&](const CString& path, int durchgang, uint64_t offset) {
        if (path == gekuerzt && durchgang == 1 && offset > 0)
            std::filesystem::resize_file(gekuerzt.GetString(), offset);
        if (path == umgeschrieben && durchgang == 2 && offset == 0)
            std::fstream(umgeschrieben.GetString(), std::ios::binary | std::ios::in | std::ios::out) << mai;
    });
    struct Case {
        DWORD konto;
        CString path;
        UINT grund;
        const char* png;
    };
    const Case kCases[] = {
        {csv.GetId(), zeilen, 29319, "png/import_zu_viele_zeilen.png"},
        {mt, umsaetze, 29330, "png/import_zu_viele_umsaetze.png"},
        {mt, salden, 29336, "png/import_zu_viele_salden.png"},
        {mt, riesig, 29318, "png/import_zu_gross.png"},
        {csv.GetId(), pipe, 29335, "png/import_keine_datei.png"},
        {mt, endlos, 29335, "png/import_endlos.png"},
        {csv.GetId(), gekuerzt, 29334, "png/import_gekuerzt.png"},
        {mt, umgeschrieben, 29334, "png/import_umgeschrieben.png"},
    };
    const HtmlMessageHandler recording = SetHtmlMessageHandler(nullptr);
    InstallHtmlMessageBox();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.png);
        const std::string daten = LimitTestBytes(GetMainStore().GetFileName());
        const std::vector<CBankingItem> vorher = Umsaetze(c.konto);
        const CString neue = Cell(c.konto, 4), saldo = Cell(c.konto, 2), datei = Cell(c.konto, 1);
        CString shown;
        bool offen = false;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            EXPECT_EQ(Text(d, IDC_CSVI_HEAD), "<h1><blue>" + Konto(c.konto).m_bezeichnung);
            TestDriver::PushFileDialogAnswer(c.path);
            Press(d, IDC_CSVI_DATEI);
            TestDriver::PushMessageBoxAction([&](CDialog& box) {
                shown = dynamic_cast<CUniBoxDlg&>(box).m_text;
                const QImage picture = RenderedPng(&box, c.png);
                ASSERT_FALSE(picture.isNull());
                // The text is drawn, its heading in red.
                const CRect view = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
                EXPECT_GT(InkIn(picture, view, PixelAt(picture, view.right - 2, view.bottom - 2)), 100);
                EXPECT_TRUE(HasColourNear(picture, view, RGB(255, 0, 0), 90));
                box.EndDialog(IDOK);
            });
            // A pipe or an endless device must not hold the import.
            WithDeadline(60, c.png, [&] { Press(d, IDOK); });
            offen = d.GetSafeHwnd() && d.IsWindowVisible();   // a refused file keeps the dialog open
            if (offen)
                Press(d, IDCANCEL);
        });
        RowCommand(c.konto, 32879);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(offen);
        CString grund, want;
        FormatStringId(grund, c.grund, c.path.GetString());
        FormatStringId(want, 29962, grund);
        EXPECT_EQ(shown, want);
        EXPECT_NE(shown.Find(c.path), -1);
        EXPECT_TRUE(LimitTestBytes(GetMainStore().GetFileName()) == daten);
        const std::vector<CBankingItem> nachher = Umsaetze(c.konto);
        ASSERT_EQ(nachher.size(), vorher.size());
        for (size_t i = 0; i < nachher.size(); ++i) {
            EXPECT_EQ(nachher[i].GetId(), vorher[i].GetId());
            EXPECT_EQ(nachher[i].IsNeu(), vorher[i].IsNeu());
        }
        EXPECT_EQ(Cell(c.konto, 4), neue);
        EXPECT_EQ(Cell(c.konto, 2), saldo);
        EXPECT_EQ(Cell(c.konto, 1), datei);
    }
    SetDateiLeserHook(nullptr);
    SetHtmlMessageHandler(recording);
}

// A sample far longer than any statement: the editor and the column grid
// read only its first lines (at most kCsvMusterZeilen, and none more once
// they hold kCsvMusterBytes), and detect its layout from them.
TEST_F(BankAccountsPageTest, AHugeSampleIsReadOnlyAsFarAsItsFirstLines)
{
    // Lines of some 100 KB: the bytes end the reading before the count does.
    const char kKopf[] = "Buchungstag;Betrag;Name;Zweck";
    const std::string zeile = "03.03.2025;-1,00;Markt;" + std::string(100000, 'z');
    std::string breit = std::string(kKopf) + "\r\n";
    for (int i = 0; i < 200; ++i)
        breit += zeile + "\r\n";
    // The heading, the lines whose text stays within the bytes, and the one that passes them.
    const int breiteZeilen = 1 + int((kCsvMusterBytes - (sizeof kKopf - 1) + zeile.size() - 1) / zeile.size());
    struct Case {
        const char* name;
        std::string bytes;
        int zeilen;   // rows of the grid
    };
    const Case kCases[] = {
        {"jahre.csv", LimitTestCsv(400000), kCsvMusterZeilen},
        {"breit.csv", breit, breiteZeilen},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const CString csv = m_folders.Path(c.name);
        ASSERT_TRUE(WriteFileAtomic(csv, c.bytes));
        int zeilen = -1;
        TestDriver::PushDialogAnswer(TakeTheProposedLedger);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            auto& edit = dynamic_cast<CUniCsvEditDlg&>(d);
            TestDriver::PushDialogAnswer([&](CDialog& grid) {
                CColumnListCtrl& list = dynamic_cast<CUniCsvColSelectDlg&>(grid).GetList();
                zeilen = list.GetItemCount();
                EXPECT_EQ(list.GetCellText(0, 1), "Buchungstag");
                if (c.zeilen == kCsvMusterZeilen) {
                    // Its last row shows the line number where the reading stopped.
                    list.EnsureVisible(zeilen - 1, FALSE);
                    const QImage shot = RenderedPng(&grid, "png/csv_feld_waehlen_lange_datei.png");
                    ASSERT_FALSE(shot.isNull());
                    EXPECT_EQ(shot.size(), ClientSize(&grid));
                    EXPECT_EQ(list.GetCellText(zeilen - 1, 0), std::to_string(kCsvMusterZeilen).c_str());
                    CRect last;
                    ASSERT_TRUE(list.GetSubItemRect(zeilen - 1, 0, LVIR_LABEL, last));
                    list.ClientToScreen(&last);
                    grid.ScreenToClient(&last);
                    EXPECT_GT(InkIn(shot, last, PixelAt(shot, last.left + 1, last.top + 1)), 0);   // the number is drawn
                }
                Press(grid, IDCANCEL);
            });
            TestDriver::PushFileDialogAnswer(csv);
            Press(d, IDC_CSVE_DATEI);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return zeilen >= 0; }));
            EXPECT_EQ(edit.m_feldtrenner, ";");
            EXPECT_EQ(edit.m_kopfzeilen, 1);
            EXPECT_EQ(edit.m_spaltenzahl, 4);
            Press(d, IDCANCEL);
        });
        BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_EQ(zeilen, c.zeilen);
        EXPECT_TRUE(Konten().empty());
    }
}

// A statement whose every line is refused, chosen in the import dialog of
// a CSV account: the box says that its lines could not be read and how
// many, the dialog stays open, and nothing is stored.
TEST_F(BankAccountsPageTest, AStatementOfUnreadableLinesSaysHowMany)
{
    CBankingKonto csv;
    ASSERT_NO_FATAL_FAILURE(AddCsvKontoAndShowPage(csv, 1));
    // A debit marker beside plain amounts, a third fraction digit in a
    // German file.
    const CString path = m_folders.Path("umsaetze_soll.csv");
    ASSERT_TRUE(WriteFileAtomic(path, "Buchungstag;Betrag;Name;Zweck\r\n"
                                      "03.03.2025;84,50 S;Stadtwerke;Abschlag\r\n"
                                      "05.03.2025;1,000;Kunde Meier;Rechnung 17\r\n"
                                      "10.03.2025;45,90 S;Schulz;Toner\r\n"));
    const std::string daten = LimitTestBytes(GetMainStore().GetFileName());
    const HtmlMessageHandler recording = SetHtmlMessageHandler(nullptr);
    InstallHtmlMessageBox();
    CString shown;
    bool offen = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushFileDialogAnswer(path);
        Press(d, IDC_CSVI_DATEI);
        TestDriver::PushMessageBoxAction([&](CDialog& box) {
            shown = dynamic_cast<CUniBoxDlg&>(box).m_text;
            const QImage picture = RenderedPng(&box, "png/import_zeilen_unlesbar.png");
            ASSERT_FALSE(picture.isNull());
            // The text is drawn, its heading in red.
            const CRect view = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
            EXPECT_GT(InkIn(picture, view, PixelAt(picture, view.right - 2, view.bottom - 2)), 100);
            EXPECT_TRUE(HasColourNear(picture, view, RGB(255, 0, 0), 90));
            box.EndDialog(IDOK);
        });
        Press(d, IDOK);
        offen = d.GetSafeHwnd() && d.IsWindowVisible();   // a refused file keeps the dialog open
        if (offen)
            Press(d, IDCANCEL);
    });
    RowCommand(csv.GetId(), 32879);
    SetHtmlMessageHandler(recording);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(offen);
    CString want;
    FormatStringId(want, 29946, 3, "2, 3, 4");
    EXPECT_EQ(shown, want);
    EXPECT_EQ(shown.Find("<h1><red>Datei enth\xE4lt keine lesbaren Ums\xE4tze</red></h1><br><br>3 Zeilen der Importdatei "
                         "enthielten keinen lesbaren Umsatz (Zeilen 2, 3, 4)"),
              0);
    EXPECT_TRUE(Umsaetze(csv.GetId()).empty());
    EXPECT_TRUE(LimitTestBytes(GetMainStore().GetFileName()) == daten);
    EXPECT_EQ(Konto(csv.GetId()).m_csvImport.m_importDatei, "");
}

// The balances of accounts in several currencies: the totals add the
// book's currency and name every other one on a line of its own, the bar
// growing for the lines; an account's third balance, which its row does
// not show, is not added either.
TEST_F(BankAccountsPageTest, BalancesAreSummedByCurrency)
{
    struct Konto {
        const char* name;
        int32_t buchungskonto;
        std::vector<std::pair<const char*, int32_t>> salden;
    };
    const Konto kKonten[] = {
        {"Girokonto", 1200, {{"EUR", 123456}}},
        {"PayPal", 1210, {{"EUR", 10000}, {"USD", 5000}, {"GBP", 700}}},
        {"Kasse Schweiz", 1000, {{"CHF", -2000}, {"eur", -20000}}},
    };
    for (const Konto& k : kKonten) {
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_CSV;
        konto.m_bezeichnung = k.name;
        konto.m_buchungskonto = k.buchungskonto;
        for (const auto& [waehrung, betrag] : k.salden)
            konto.m_salden.Set(waehrung, betrag);
        ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
    }
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List() && List()->GetItemCount() == 3; }));
    CColumnWnd* bar = List()->m_pColumnWnd;
    ASSERT_NE(bar, nullptr);
    // 1.234,56 + 100,00 - 200,00 euros; the francs and dollars by code.
    EXPECT_EQ(bar->GetColumnText(2), "1.134,56 EUR\n<red>-20,00 CHF\n50,00 USD");
    EXPECT_EQ(bar->GetColumnText(0), "3 Konten");
    EXPECT_GE(ClientRectOf(Page(), bar).Height(), bar->GetHeightForLines(3));
    const QImage picture = RenderedPng(m_mainFrame, "png/bankkonten_waehrungen.png");
    ASSERT_FALSE(picture.isNull());
    // The three lines are drawn one under the other in the balance column.
    CRect spalte;
    ASSERT_TRUE(List()->GetHeaderCtrl()->GetItemRect(2, &spalte));
    CRect summen = ClientRectOf(m_mainFrame, bar);
    summen.left += spalte.left;
    summen.right = summen.left + spalte.Width();
    const int zeile = summen.Height() / 3;
    for (int n = 0; n < 3; ++n) {
        const CRect r(summen.left, summen.top + n * zeile + 1, summen.right, summen.top + (n + 1) * zeile);
        EXPECT_GT(InkIn(picture, r, bar->m_background), 20) << n;
    }
}

// Back from the print preview the list of accounts is sorted by the column
// the user clicked, not in the order the page filled it in.
TEST_F(BankAccountsPageTest, BackFromThePrintPreviewKeepsTheSort)
{
    const std::pair<const char*, int32_t> kKonten[] = {{"Girokonto", 50000}, {"Tagesgeld", -100}, {"PayPal", 900}};
    int32_t buchungskonto = 1000;
    for (const auto& [name, saldo] : kKonten) {
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_CSV;
        konto.m_bezeichnung = name;
        konto.m_buchungskonto = buchungskonto;
        buchungskonto += 200;
        konto.m_salden.Set("EUR", saldo);
        ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
    }
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List() && List()->GetItemCount() == 3; }));
    const auto names = [&] {
        std::vector<CString> out;
        for (int r = 0; r < List()->GetItemCount(); ++r)
            out.push_back(SplitMultiListText(List()->GetItemText(r, 0)).front());
        return out;
    };
    ASSERT_EQ(names(), (std::vector<CString>{"Girokonto", "Tagesgeld", "PayPal"}));
    CRect rect;
    ASSERT_TRUE(List()->GetHeaderCtrl()->GetItemRect(2, &rect));   // "Saldo"
    TestDriver::ClickAt(List()->GetHeaderCtrl(), rect.CenterPoint());
    const std::vector<CString> sortiert = {"Tagesgeld", "PayPal", "Girokonto"};
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return names() == sortiert; }));
    List()->SelectOnly(1);
    m_mainFrame->PostMessage(WM_COMMAND, 32777, 0);   // "Drucken"
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));
    m_mainFrame->PostMessage(WM_COMMAND, 53262, 0);   // "Zurueck"
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return List() && List()->GetItemCount() == 3; }));
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(names(), sortiert);
    EXPECT_EQ(List()->GetNextSelected(nullptr), 1);
    EXPECT_EQ(List()->GetSelectedCount(), 1u);
}

}  // namespace

namespace {

/// A direct bank's export, newest first: its preamble with the balance
/// (\p saldo) and the chosen period, a note, the heading and \p umsaetze.
std::string KopfTestExport(bool saldo, const char* zeitraum, const std::string& umsaetze)
{
    std::string s = "Umsatzanzeige;Datei erstellt am: 03.03.2025 10:15\r\n"
                    ";Letztes Update: aktuell\r\n"
                    "\r\n"
                    "IBAN;DE12 5001 0517 0000 1234 56\r\n"
                    "Kontoname;Girokonto\r\n"
                    "Kunde;Erika Mustermann\r\n"
                    "Zeitraum;";
    s += zeitraum;
    s += "\r\n";
    if (saldo)
        s += "Saldo;1.059,60;EUR\r\n";
    s += "\r\n"
         "In der CSV-Datei finden Sie alle bereits gebuchten Umsätze.\r\n"
         "\r\n"
         "Buchung;Valuta;Auftraggeber/Empfänger;Buchungstext;Verwendungszweck;Saldo;Währung;Betrag;Währung\r\n";
    return Cp(s.c_str()).str() + Cp(umsaetze.c_str()).str();
}

const char kKopfTestUmsaetze[] =
    "03.03.2025;03.03.2025;Stadtwerke;Lastschrift;Abschlag März;1.059,60;EUR;-84,50;EUR\r\n"
    "28.02.2025;28.02.2025;Kunde Meier;Gutschrift;Rechnung 17;1.144,10;EUR;1.190,00;EUR\r\n"
    "27.02.2025;27.02.2025;Bürobedarf;Lastschrift;Toner;-45,90;EUR;-45,90;EUR\r\n";

/// The bytes of the file \p path.
std::string KopfTestBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A CSV account set up from a bank's export, as a user does, reads the
// bank's next exports whole, though their preambles are a line shorter (no
// balance line) or longer (the period on two lines): every transaction is
// stored, none is taken for the heading and the heading is not told as a
// line that gave no transaction. Another bank's export is refused in a box
// that names the heading the account expects; nothing is stored, the data
// file is byte for byte as it was and the import dialog stays open.
TEST_F(BankAccountsPageTest, TheHeadingOfACsvExportIsFoundWhereverItStands)
{
    const CString muster = m_folders.Path("Umsatzanzeige_DE12_20250303.csv");
    ASSERT_TRUE(WriteFileAtomic(muster, KopfTestExport(true, "01.02.2025 - 03.03.2025", kKopfTestUmsaetze)));
    AddDirektbankKonto(muster);
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    const int spalten[CsvFormat::SLOT_COUNT] = {0, 7, -1, -1, -1, -1, 6, -1, 4, 2, -1, -1, -1, -1};
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
        EXPECT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(slot), spalten[slot]) << slot;

    const CString ohneSaldo = m_folders.Path("Umsatzanzeige_DE12_20250304.csv");
    ASSERT_TRUE(WriteFileAtomic(ohneSaldo, KopfTestExport(false, "01.02.2025 - 03.03.2025", kKopfTestUmsaetze)));
    EXPECT_FALSE(ImportierenImDialog(id, ohneSaldo));
    CString text;
    FormatStringId(text, 29124, 3);
    EXPECT_EQ(m_messages, std::vector<CString>{text});
    std::vector<CBankingItem> umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 3u);
    EXPECT_EQ(umsaetze[0].m_name, "Stadtwerke");   // the newest, once taken for the heading
    EXPECT_EQ(umsaetze[0].m_betrag, -8450);
    EXPECT_EQ(umsaetze[2].m_name, Cp("Bürobedarf"));

    // A line more and a transaction more: that one is new, nothing is told
    // as unread.
    const CString zweiZeilen = m_folders.Path("Umsatzanzeige_DE12_20250305.csv");
    ASSERT_TRUE(WriteFileAtomic(
        zweiZeilen, KopfTestExport(true, "01.02.2025 -\r\nZeitraum;05.03.2025",
                                   std::string("05.03.2025;05.03.2025;Kiosk;Kartenzahlung;Zeitung;1.056,80;EUR;-2,80;EUR\r\n") +
                                       kKopfTestUmsaetze)));
    EXPECT_FALSE(ImportierenImDialog(id, zweiZeilen));
    EXPECT_EQ(m_messages, std::vector<CString>{Message(29123)});
    umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 4u);
    EXPECT_EQ(umsaetze[3].m_name, "Kiosk");
    EXPECT_EQ(Cell(id, 4), "4");   // the unbooked ones

    // Another bank's export.
    const CString andere = m_folders.Path("Kontoauszug_1234.csv");
    ASSERT_TRUE(WriteFileAtomic(andere,
                                "\"Kontonummer:\";\"DE98 1203 0000 0012 3456 78\";\r\n"
                                "\"Buchungstag\";\"Wertstellung\";\"Buchungstext\";\"Auftraggeber\";\"Verwendungszweck\";"
                                "\"Kontonummer\";\"BLZ\";\"Betrag (EUR)\";\r\n"
                                "\"06.03.2025\";\"06.03.2025\";\"Lastschrift\";\"Post\";\"Porto\";\"DE11\";\"BIC1\";\"-1,10\";\r\n"));
    const std::string daten = KopfTestBytes(GetMainStore().GetFileName());
    const HtmlMessageHandler recording = SetHtmlMessageHandler(nullptr);
    InstallHtmlMessageBox();
    CString shown;
    TestDriver::PushMessageBoxAction([&](CDialog& box) {
        shown = dynamic_cast<CUniBoxDlg&>(box).m_text;
        const QImage picture = RenderedPng(&box, "png/import_ohne_kopf.png");
        ASSERT_FALSE(picture.isNull());
        const CRect view = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
        EXPECT_GT(InkIn(picture, view, PixelAt(picture, view.right - 2, view.bottom - 2)), 100);
        EXPECT_TRUE(HasColourNear(picture, view, RGB(255, 0, 0), 90));   // the heading in red
        box.EndDialog(IDOK);
    });
    EXPECT_TRUE(ImportierenImDialog(id, andere));
    SetHtmlMessageHandler(recording);
    CString grund, want;
    FormatStringId(grund, 29101,
                   Cp("Buchung; Valuta; Auftraggeber/Empfänger; Buchungstext; Verwendungszweck; Saldo; Währung; Betrag; Währung")
                       .GetString());
    FormatStringId(want, 29962, grund);
    EXPECT_EQ(shown, want);
    EXPECT_TRUE(KopfTestBytes(GetMainStore().GetFileName()) == daten);
    EXPECT_EQ(Umsaetze(id).size(), 4u);
    EXPECT_EQ(Cell(id, 4), "4");   // the unbooked ones
    EXPECT_EQ(Cell(id, 1), "Umsatzanzeige_DE12_20250305.csv");
}

// An account set up from a bank's export, as a user does, is given the
// bank's next export with the name and the purpose exchanged and renamed
// ("Verwendung" over the names, "Zahlungsbeteiligter" over the purposes):
// the import dialog refuses it, naming the column the account reads and
// the one whose name stands over it now, stays open and stores nothing.
// The same export with only its cells renamed as banks do ("Umsatz in
// EUR", "Empfänger*in") comes in whole.
TEST_F(BankAccountsPageTest, AnExportWithColumnsThatChangedPlacesIsRefusedInTheImportDialog)
{
    const CString muster = m_folders.Path("Umsatzanzeige_DE12_20250303.csv");
    ASSERT_TRUE(WriteFileAtomic(muster, KopfTestExport(true, "01.02.2025 - 03.03.2025", kKopfTestUmsaetze)));
    AddDirektbankKonto(muster);
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    ASSERT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_NAME), 2);
    ASSERT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_VERWENDUNG), 4);

    // The bank's next export, its heading \p kopf, the name and the purpose
    // of each transaction exchanged when \p tauschen.
    const auto naechster = [](const char* kopf, bool tauschen) {
        const char* name[] = {"Stadtwerke", "Kunde Meier"};
        const char* zweck[] = {"Abschlag März", "Rechnung 17"};
        const char* rest[] = {"03.03.2025;03.03.2025;%s;Lastschrift;%s;1.059,60;EUR;-84,50;EUR\r\n",
                              "28.02.2025;28.02.2025;%s;Gutschrift;%s;1.144,10;EUR;1.190,00;EUR\r\n"};
        std::string umsaetze;
        for (int i = 0; i < 2; ++i) {
            CString zeile;
            zeile.Format(rest[i], tauschen ? zweck[i] : name[i], tauschen ? name[i] : zweck[i]);
            umsaetze += zeile.str();
        }
        std::string s = KopfTestExport(true, "01.02.2025 - 03.03.2025", umsaetze);
        const std::string alt =
            Cp("Buchung;Valuta;Auftraggeber/Empfänger;Buchungstext;Verwendungszweck;Saldo;Währung;Betrag;Währung").str();
        return s.replace(s.find(alt), alt.size(), Cp(kopf).str());
    };

    const CString getauscht = m_folders.Path("Umsatzanzeige_DE12_20250304.csv");
    ASSERT_TRUE(WriteFileAtomic(
        getauscht, naechster("Buchung;Valuta;Verwendung;Buchungstext;Zahlungsbeteiligter;Saldo;Währung;Betrag;Währung", true)));
    const std::string daten = KopfTestBytes(GetMainStore().GetFileName());
    EXPECT_TRUE(ImportierenImDialog(id, getauscht));
    CString grund, want;
    FormatStringId(grund, 29107, 5, "Verwendungszweck", "Zahlungsbeteiligter", 3, Cp("Auftraggeber/Empfänger").GetString());
    FormatStringId(want, 29962, grund);
    EXPECT_EQ(m_messages, std::vector<CString>{want});
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_TRUE(KopfTestBytes(GetMainStore().GetFileName()) == daten);

    const CString umbenannt = m_folders.Path("Umsatzanzeige_DE12_20250305.csv");
    ASSERT_TRUE(WriteFileAtomic(
        umbenannt, naechster("Buchung;Valuta;Empfänger*in;Buchungstext;Verwendungszweck;Saldo;Währung;Umsatz in EUR;Währung", false)));
    EXPECT_FALSE(ImportierenImDialog(id, umbenannt));
    CString text;
    FormatStringId(text, 29124, 2);
    EXPECT_EQ(m_messages, std::vector<CString>{text});
    const std::vector<CBankingItem> umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 2u);
    EXPECT_EQ(umsaetze[0].m_name, "Stadtwerke");
    EXPECT_EQ(umsaetze[0].m_verwendung, Cp("Abschlag März"));
    EXPECT_EQ(umsaetze[0].m_betrag, -8450);
    EXPECT_EQ(umsaetze[1].m_name, "Kunde Meier");
    EXPECT_EQ(umsaetze[1].m_betrag, 119000);
}

namespace {

/// Two banks' exports that both download as "umsaetze.csv": a savings
/// bank's of six columns, and a direct bank's with a preamble and five.
const char kSparkasseCsv[] =
    "Buchungstag;Valuta;Auftraggeber/Empf\xE4nger;Verwendungszweck;Betrag;W\xE4hrung\r\n"
    "03.03.2025;03.03.2025;Stadtwerke;Abschlag M\xE4rz;-84,50;EUR\r\n"
    "05.03.2025;05.03.2025;Kunde Meier;Rechnung 17;1.190,00;EUR\r\n";
const char kDirektCsv[] =
    "Kontoauszug Girokonto;DE12 5001 0517\r\n"
    "\r\n"
    "Buchungsdatum;Auftraggeber;Verwendungszweck;Betrag (EUR);Saldo (EUR)\r\n"
    "04.03.2025;Kiosk;Zeitung;-2,80;997,20\r\n"
    "06.03.2025;Kunde Schulz;Rechnung 18;500,00;1.497,20\r\n";

/// The copies of samples in the data folder, by name.
std::vector<CString> MusterKopien()
{
    CStringArray names;
    FindFiles(GetDataFile("*.def"), names);
    std::vector<CString> out;
    for (int i = 0; i < names.GetSize(); ++i)
        out.push_back(names.GetAt(i));
    std::sort(out.begin(), out.end());
    return out;
}

/// The starting folder of the last file dialog shown.
CString LetzterDateiOrdner()
{
    const auto& shown = TestDriver::Shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->kind == TestDriver::ModalKind::FileDialog)
            return it->folder;
    return CString();
}

}  // namespace

class CsvMusterPageTest : public BankAccountsPageTest
{
protected:
    /// The answer of the CSV set-up: \p muster chosen (none: "", the file
    /// dialog cancelled), the detected columns taken, and OK or Cancel. The
    /// folder the file dialog opened in goes to \p ordner.
    std::function<void(CDialog&)> Einrichtung(const CString& muster, bool ok, CString* ordner = nullptr)
    {
        return [=](CDialog& d) {
            bool spalten = false;
            if (!muster.IsEmpty())
                TestDriver::PushDialogAnswer([&spalten](CDialog& c) {
                    spalten = true;
                    Press(c, IDOK);
                });
            TestDriver::PushFileDialogAnswer(muster);
            Press(d, IDC_CSVE_DATEI);
            if (ordner)
                *ordner = LetzterDateiOrdner();
            if (!muster.IsEmpty()) {
                EXPECT_TRUE(TestDriver::WaitUntil([&] { return spalten; }));
            }
            Press(d, ok ? IDOK : IDCANCEL);
        };
    }
    /// A new CSV account set up from \p muster, or its set-up cancelled.
    void NeuesKonto(const CString& muster, bool ok, CString* ordner = nullptr)
    {
        TestDriver::PushDialogAnswer(TakeTheProposedLedger);
        TestDriver::PushDialogAnswer(Einrichtung(muster, ok, ordner));
        BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    /// The set-up of account \p id opened from its ledger-account dialog
    /// ("Bearbeiten"), that dialog ended with OK or Cancel (\p speichern).
    void Bearbeiten(DWORD id, const CString& muster, bool ok, bool speichern, CString* ordner = nullptr)
    {
        TestDriver::PushDialogAnswer([=, this](CDialog& d) {
            TestDriver::PushDialogAnswer(Einrichtung(muster, ok, ordner));
            Press(d, IDC_BBK_BEARBEITEN);
            Press(d, speichern ? IDOK : IDCANCEL);
        });
        RowCommand(id, 33050);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    /// The refresh of account \p id, \p path chosen in its import dialog.
    void Importieren(DWORD id, const CString& path, CString* ordner = nullptr)
    {
        TestDriver::PushDialogAnswer([=](CDialog& d) {
            TestDriver::PushFileDialogAnswer(path);
            Press(d, IDC_CSVI_DATEI);
            if (ordner)
                *ordner = LetzterDateiOrdner();
            if (!path.IsEmpty())
                Press(d, IDOK);
            if (d.GetSafeHwnd() && d.IsWindowVisible())
                Press(d, IDCANCEL);
        });
        m_messages.clear();
        RowCommand(id, 32879);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    }
    static CString Neue(int n)
    {
        CString s;
        FormatStringId(s, 29124, n);
        return s;
    }
    static std::string Bytes(const CString& path)
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Two accounts set up from exports of the same name each keep a copy of
// their own sample and read their own exports. A set-up cancelled, in the
// CSV dialog or in the ledger-account dialog around it, writes no copy and
// leaves the account's as it was.
TEST_F(CsvMusterPageTest, TwoAccountsOfSamplesOfOneNameKeepTheirOwnCopies)
{
    ASSERT_TRUE(CreateFolder(m_folders.Path("sparkasse")) && CreateFolder(m_folders.Path("direktbank")));
    const CString sparkasse = m_folders.Path("sparkasse/umsaetze.csv");
    const CString direkt = m_folders.Path("direktbank/umsaetze.csv");
    ASSERT_TRUE(WriteFileAtomic(sparkasse, kSparkasseCsv));
    ASSERT_TRUE(WriteFileAtomic(direkt, kDirektCsv));

    NeuesKonto(sparkasse, true);
    ASSERT_EQ(Konten().size(), 1u);
    const CBankingKonto a = Konten()[0];
    const CString kopieA = a.m_csvImport.m_musterDatei;
    EXPECT_EQ(GetMusterAnzeige(kopieA), "umsaetze.def");
    EXPECT_EQ(MusterKopien(), std::vector<CString>{kopieA});

    // The other bank's sample of the same name, its set-up cancelled:
    // nothing is written, the chosen sample's copy in waiting is gone.
    NeuesKonto(direkt, false);
    EXPECT_EQ(Konten().size(), 1u);
    EXPECT_EQ(MusterKopien(), std::vector<CString>{kopieA});
    EXPECT_EQ(Bytes(GetDataFile(kopieA)), kSparkasseCsv);
    CStringArray wartend;
    FindFiles(GetTempFile("*.def"), wartend);
    EXPECT_EQ(wartend.GetSize(), 0);

    NeuesKonto(direkt, true);
    ASSERT_EQ(Konten().size(), 2u);
    const CBankingKonto b = Konten()[1];
    const CString kopieB = b.m_csvImport.m_musterDatei;
    EXPECT_NE(kopieB, kopieA);
    EXPECT_EQ(GetMusterAnzeige(kopieB), "umsaetze.def");
    EXPECT_EQ(Bytes(GetDataFile(kopieA)), kSparkasseCsv);
    EXPECT_EQ(Bytes(GetDataFile(kopieB)), kDirektCsv);
    EXPECT_EQ(b.m_csvImport.m_kopfzeilen, 3);

    // Each reads its own bank's next export, its heading renamed.
    const CString april = m_folders.Path("sparkasse/umsaetze_april.csv");
    std::string aprilCsv = kSparkasseCsv;
    aprilCsv.replace(aprilCsv.find("Betrag"), 6, "Betrag (EUR)");
    aprilCsv += "01.04.2025;01.04.2025;Stadtwerke;Abschlag April;-84,50;EUR\r\n";
    ASSERT_TRUE(WriteFileAtomic(april, aprilCsv));
    Importieren(a.GetId(), april);
    EXPECT_EQ(m_messages, std::vector<CString>{Neue(3)});
    const CString aprilDirekt = m_folders.Path("direktbank/umsaetze_april.csv");
    std::string direktApril = kDirektCsv;
    direktApril.replace(direktApril.find("Buchungsdatum"), 13, "Buchungstag");
    ASSERT_TRUE(WriteFileAtomic(aprilDirekt, direktApril));
    Importieren(b.GetId(), aprilDirekt);
    EXPECT_EQ(m_messages, std::vector<CString>{Neue(2)});
    EXPECT_EQ(Umsaetze(a.GetId()).size(), 3u);
    ASSERT_EQ(Umsaetze(b.GetId()).size(), 2u);
    EXPECT_EQ(Umsaetze(b.GetId())[0].m_name, "Kiosk");

    // The first account set up again from the other sample and confirmed,
    // but its ledger-account dialog cancelled: it keeps its copy and its
    // columns, and the new copy goes.
    Bearbeiten(a.GetId(), direkt, true, false);
    EXPECT_EQ(Konten()[0].m_csvImport.m_musterDatei, kopieA);
    EXPECT_EQ(Konten()[0].m_csvImport.m_kopfzeilen, 1);
    EXPECT_EQ(MusterKopien(), (std::vector<CString>{std::min(kopieA, kopieB), std::max(kopieA, kopieB)}));
    EXPECT_EQ(Bytes(GetDataFile(kopieA)), kSparkasseCsv);
}

// A sample's copy an account stored stays when the account takes another
// or goes: another data file may name it. Accounts set up before shared a
// copy named after the sample alone, the accounts of other data files too;
// a data file copied at year end names the same copies as its original.
// The next save of an older account's set-up gives it a copy of its own and
// leaves the shared one; only a copy a set-up made and did not store goes.
TEST_F(CsvMusterPageTest, ACopyAnotherDataFileMayNameStays)
{
    ASSERT_TRUE(WriteFileAtomic(GetDataFile("umsaetze.def"), kSparkasseCsv));
    const auto alt = [](const char* name) {
        CBankingKonto k;
        k.m_art = CBankingKonto::ART_CSV;
        k.m_bezeichnung = name;
        k.m_buchungskonto = 1200;
        CsvImportDef& def = k.m_csvImport;
        def.m_musterDatei = "umsaetze.def";
        def.m_feldtrenner = ";";
        def.m_kopfzeilen = 1;
        def.m_spaltenzahl = 6;
        const int spalten[][2] = {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 2},
                                  {CsvFormat::SLOT_VERWENDUNG, 3}, {CsvFormat::SLOT_BETRAG, 4}};
        for (const auto& [slot, spalte] : spalten)
            def.m_format.m_spalten[slot] = spalte;
        EXPECT_TRUE(GetMainStore().InsertRecord(k, true));
        return k.GetId();
    };
    const DWORD eins = alt("Giro alt"), zwei = alt("Giro auch alt");
    m_mainFrame->PostMessage(WM_COMMAND, 33020, 0);
    m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List() && List()->GetItemCount() == 2; }));
    const auto kopien = [](std::vector<CString> names) {
        std::sort(names.begin(), names.end());
        return names;
    };

    // Confirmed without another sample: a copy of its own, the same bytes.
    Bearbeiten(zwei, "", true, true);
    const CString eigeneZwei = Konten()[1].m_csvImport.m_musterDatei;
    EXPECT_NE(eigeneZwei, "umsaetze.def");
    EXPECT_EQ(GetMusterAnzeige(eigeneZwei), "umsaetze.def");
    EXPECT_EQ(Bytes(GetDataFile(eigeneZwei)), kSparkasseCsv);
    EXPECT_EQ(MusterKopien(), kopien({eigeneZwei, "umsaetze.def"}));

    // Gone from this data file: its copy stays for the other data files.
    m_answer = IDOK;
    RowCommand(zwei, 33052);
    ASSERT_EQ(Konten().size(), 1u);
    EXPECT_EQ(MusterKopien(), kopien({eigeneZwei, "umsaetze.def"}));

    // The last account of this file naming the shared copy saves its
    // set-up: the shared copy stays, as an account of another data file
    // may name it.
    Bearbeiten(eins, "", true, true);
    const CString eigeneEins = Konten()[0].m_csvImport.m_musterDatei;
    EXPECT_NE(eigeneEins, "umsaetze.def");
    EXPECT_EQ(MusterKopien(), kopien({eigeneEins, eigeneZwei, "umsaetze.def"}));
    EXPECT_EQ(Bytes(GetDataFile("umsaetze.def")), kSparkasseCsv);

    // Its own copy, which a copy of this data file names too, stays when
    // it takes another bank's sample, and when it goes.
    ASSERT_TRUE(CreateFolder(m_folders.Path("direktbank")));
    const CString direkt = m_folders.Path("direktbank/umsaetze.csv");
    ASSERT_TRUE(WriteFileAtomic(direkt, kDirektCsv));
    Bearbeiten(eins, direkt, true, true);
    const CString neueEins = Konten()[0].m_csvImport.m_musterDatei;
    EXPECT_NE(neueEins, eigeneEins);
    EXPECT_EQ(Bytes(GetDataFile(neueEins)), kDirektCsv);
    EXPECT_EQ(Bytes(GetDataFile(eigeneEins)), kSparkasseCsv);
    RowCommand(eins, 33052);
    EXPECT_TRUE(Konten().empty());
    EXPECT_EQ(MusterKopien(), kopien({neueEins, eigeneEins, eigeneZwei, "umsaetze.def"}));
}

// The file dialog of a sample or a statement opens where the statements
// came from: the account's last statement file, else the last one chosen
// on this computer, else the data file's folder; never the program's own.
// The set-up shows the chosen sample by its name.
TEST_F(CsvMusterPageTest, TheFileDialogOpensWhereTheStatementsCameFrom)
{
    ASSERT_TRUE(CreateFolder(m_folders.Path("sparkasse")) && CreateFolder(m_folders.Path("direktbank")));
    const CString sparkasse = m_folders.Path("sparkasse/umsaetze.2025.csv");
    const CString direkt = m_folders.Path("direktbank/umsaetze.csv");
    ASSERT_TRUE(WriteFileAtomic(sparkasse, kSparkasseCsv));
    ASSERT_TRUE(WriteFileAtomic(direkt, kDirektCsv));
    const CString buecher = m_folders.Path("books/");

    // Nothing chosen before: the data file's folder.
    CString ordner;
    TestDriver::PushDialogAnswer(TakeTheProposedLedger);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        bool spalten = false;
        TestDriver::PushDialogAnswer([&spalten](CDialog& c) {
            spalten = true;
            Press(c, IDOK);
        });
        TestDriver::PushFileDialogAnswer(sparkasse);
        Press(d, IDC_CSVE_DATEI);
        ordner = LetzterDateiOrdner();
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return spalten; }));
        EXPECT_EQ(Text(d, IDC_CSVE_DATEIZEILE), "umsaetze.def");
        const QImage shot = RenderedPng(&d, "csv_import_muster_gewaehlt.png");
        ASSERT_FALSE(shot.isNull());
        const CRect zeile = ClientRectOf(&d, d.GetDlgItem(IDC_CSVE_DATEIZEILE));
        EXPECT_GT(InkIn(shot, zeile, PixelAt(shot, zeile.right - 2, zeile.bottom - 2)), 20);   // the name written
        Press(d, IDOK);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    ASSERT_EQ(Konten().size(), 1u);
    EXPECT_EQ(ordner, buecher);
    EXPECT_EQ(CStammdaten().ReadLocal("AuszugPath", ""), m_folders.Path("sparkasse/"));
    const DWORD eins = Konten()[0].GetId();

    // Then where the last statement file came from.
    NeuesKonto(direkt, true, &ordner);
    EXPECT_EQ(ordner, m_folders.Path("sparkasse/"));
    EXPECT_EQ(CStammdaten().ReadLocal("AuszugPath", ""), m_folders.Path("direktbank/"));

    // An account's set-up and import: where its own statements come from.
    Bearbeiten(eins, "", false, false, &ordner);
    EXPECT_EQ(ordner, m_folders.Path("sparkasse/"));
    Importieren(eins, "", &ordner);
    EXPECT_EQ(ordner, m_folders.Path("sparkasse/"));

    // That folder gone: the last one chosen on this computer.
    ASSERT_GT(std::filesystem::remove_all(m_folders.Path("sparkasse").GetString()), 0u);
    Importieren(eins, "", &ordner);
    EXPECT_EQ(ordner, m_folders.Path("direktbank/"));

    // Never among the program's own folders (a third account, on a ledger
    // account of its own).
    AddKonto(1220, CKonto::ART_FINANZ, "Tagesgeld");
    GetKontenVerzeichnis().Reload();
    ASSERT_TRUE(CStammdaten().WriteLocal("AuszugPath", GetDataFile("")));
    NeuesKonto("", false, &ordner);
    EXPECT_EQ(ordner, buecher);
}

namespace {

/// A savings bank's CSV-CAMT export as it downloads, newest first: all
/// seventeen columns quoted, two-digit years, Windows-1252, the original
/// amount and the fee of a returned debit empty in every line but one.
const char kSparkasseCamtCsv[] =
    "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";\"Glaeubiger ID\";"
    "\"Mandatsreferenz\";\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";\"Lastschrift Ursprungsbetrag\";"
    "\"Auslagenersatz Ruecklastschrift\";\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";"
    "\"Betrag\";\"Waehrung\";\"Info\"\r\n"
    "\"DE12500105170000123456\";\"05.03.25\";\"05.03.25\";\"GUTSCHR. UEBERWEISUNG\";\"Rechnung 2025-017\";\"\";\"\";"
    "\"RE-2025-017\";\"\";\"\";\"\";\"Kunde Meier GmbH\";\"DE44500105175407324931\";\"INGDDEFFXXX\";\"1190,00\";\"EUR\";"
    "\"Umsatz gebucht\"\r\n"
    "\"DE12500105170000123456\";\"03.03.25\";\"03.03.25\";\"FOLGELASTSCHRIFT\";\"Abschlag Strom M\xE4rz\";"
    "\"DE98ZZZ09999999999\";\"MREF-4711\";\"NOTPROVIDED\";\"\";\"\";\"\";\"Stadtwerke Musterstadt\";"
    "\"DE02100100100006820101\";\"PBNKDEFFXXX\";\"-84,50\";\"EUR\";\"Umsatz gebucht\"\r\n"
    "\"DE12500105170000123456\";\"28.02.25\";\"28.02.25\";\"KARTENZAHLUNG\";"
    "\"B\xFCrobedarf Schulz//Musterstadt/DE 2025-02-27T16:40:12 Karte1 2027-12\";\"\";\"\";\"\";\"\";\"\";\"\";"
    "\"B\xFCrobedarf Schulz\";\"DE89370400440532013000\";\"COBADEFFXXX\";\"-45,90\";\"EUR\";\"Umsatz gebucht\"\r\n"
    "\"DE12500105170000123456\";\"27.02.25\";\"27.02.25\";\"ENTGELTABSCHLUSS\";\"Entgeltabrechnung siehe Anlage\";\"\";"
    "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"-6,95\";\"EUR\";\"Umsatz gebucht\"\r\n";

}  // namespace

// A new user sets up a CSV account from the savings bank's CSV-CAMT export
// and takes what the set-up proposes: the amount is the column "Betrag",
// not the empty "Lastschrift Ursprungsbetrag" before it, the name the
// "Beguenstigter/Zahlungspflichtiger", and the set-up says all fields are
// assigned. The very file then imports: its four lines stored.
TEST_F(BankAccountsPageTest, ASavingsBanksExportSetUpAsProposedImportsItsLines)
{
    const CString csv = m_folders.Path("20250305-12345678-umsatz.CSV");
    ASSERT_TRUE(WriteFileAtomic(csv, kSparkasseCamtCsv));
    bool spaltenGezeigt = false;
    TestDriver::PushDialogAnswer(TakeTheProposedLedger);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushFileDialogAnswer(csv);
        Press(d, IDC_CSVE_DATEI);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return spaltenGezeigt; }));
        EXPECT_EQ(Text(d, IDC_CSVE_STATUS), "<big>" + Message(29111));
        const QImage shot = RenderedPng(&d, "csv_import_sparkasse_camt.png");
        ASSERT_FALSE(shot.isNull());
        const CRect status = ClientRectOf(&d, d.GetDlgItem(IDC_CSVE_STATUS));
        EXPECT_GT(InkIn(shot, status, PixelAt(shot, status.right - 2, status.bottom - 2)), 100);   // the text written
        EXPECT_FALSE(HasColourNear(shot, status, RGB(255, 0, 0), 90));                              // and none of it red
        TypeInto(d, IDC_CSVE_NAME, "Sparkasse");
        Press(d, IDOK);
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        spaltenGezeigt = true;
        auto* captions = dynamic_cast<CColumnWnd*>(d.GetDlgItem(IDC_CSVC_CAPTIONS));
        ASSERT_NE(captions, nullptr);
        EXPECT_EQ(captions->GetColumnText(2), "<b>Datum");
        EXPECT_EQ(captions->GetColumnText(5), "<b>Verwendung");
        EXPECT_EQ(captions->GetColumnText(10), "");   // "Lastschrift Ursprungsbetrag"
        EXPECT_EQ(captions->GetColumnText(12), "<b>Auftraggeber");
        EXPECT_EQ(captions->GetColumnText(15), "<b>Betrag");
        EXPECT_EQ(captions->GetColumnText(16), Cp("<b>Währung"));
        Press(d, IDOK);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_EQ(Konten().size(), 1u);
    const CBankingKonto konto = Konten()[0];
    const int want[CsvFormat::SLOT_COUNT] = {1, 14, -1, -1, -1, -1, 15, -1, 4, 11, -1, -1, -1, -1};
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
        EXPECT_EQ(konto.m_csvImport.m_format.GetSpalte(slot), want[slot]) << slot;

    // The very file the account was set up with.
    EXPECT_FALSE(ImportierenImDialog(konto.GetId(), csv));
    CString vier;
    FormatStringId(vier, 29124, 4);
    EXPECT_EQ(m_messages, std::vector<CString>{vier});
    const std::vector<CBankingItem> umsaetze = Umsaetze(konto.GetId());
    ASSERT_EQ(umsaetze.size(), 4u);
    const std::tuple<CDatum, int32_t, const char*, const char*> gespeichert[] = {
        {CDatum(5, 3, 2025), 119000, "Kunde Meier GmbH", "Rechnung 2025-017"},
        {CDatum(3, 3, 2025), -8450, "Stadtwerke Musterstadt", "Abschlag Strom M\xE4rz"},
        {CDatum(28, 2, 2025), -4590, "B\xFCrobedarf Schulz",
         "B\xFCrobedarf Schulz//Musterstadt/DE 2025-02-27T16:40:12 Karte1 2027-12"},
        {CDatum(27, 2, 2025), -695, "", "Entgeltabrechnung siehe Anlage"},
    };
    for (size_t i = 0; i < umsaetze.size(); ++i) {
        const auto& [datum, betrag, name, zweck] = gespeichert[i];
        EXPECT_EQ(umsaetze[i].m_datum, datum) << i;
        EXPECT_EQ(umsaetze[i].m_betrag, betrag) << i;
        EXPECT_EQ(umsaetze[i].m_name, name) << i;
        EXPECT_EQ(umsaetze[i].m_verwendung, zweck) << i;
        EXPECT_EQ(umsaetze[i].m_waehrung, "EUR") << i;
    }
}

namespace {

/// The savings bank's export with a line on top the bank has not booked yet.
const std::string kSparkasseVorgemerktCsv =
    "\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";\"Glaeubiger ID\";"
    "\"Mandatsreferenz\";\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";\"Lastschrift Ursprungsbetrag\";"
    "\"Auslagenersatz Ruecklastschrift\";\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";"
    "\"Betrag\";\"Waehrung\";\"Info\"\r\n"
    "\"DE12500105170000123456\";\"06.03.25\";\"06.03.25\";\"KARTENZAHLUNG\";\"SHELL 4711//Musterstadt\";\"\";\"\";\"\";"
    "\"\";\"\";\"\";\"SHELL Tankstelle\";\"DE02200505501015871393\";\"HASPDEHHXXX\";\"-61,20\";\"EUR\";"
    "\"Umsatz vorgemerkt\"\r\n" +
    std::string(kSparkasseCamtCsv).substr(std::string(kSparkasseCamtCsv).find("\r\n") + 2);

}  // namespace

// The user assigns "Buchungstext" in the column grid of an account that has
// imported its export, and imports the same export again: the box says
// that there are no new transactions, and the data file holds each line
// once, as it was stored. The bank's next export brings its new line alone,
// with its booking text.
TEST_F(BankAccountsPageTest, AnAssignmentAddedAfterAnImportBringsNoLineTwice)
{
    const CString csv = m_folders.Path("20250305-12345678-umsatz.CSV");
    ASSERT_TRUE(WriteFileAtomic(csv, kSparkasseCamtCsv));
    AddKontoWieVorgeschlagen(csv, "Sparkasse");
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    ASSERT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_BUCHUNGSTEXT), -1);
    EXPECT_FALSE(ImportierenImDialog(id, csv));
    const std::vector<CBankingItem> vorher = Umsaetze(id);
    ASSERT_EQ(vorher.size(), 4u);

    // "Bearbeiten", "Daten zuordnen": the column "Buchungstext" (the grid's
    // fifth) becomes the booking text.
    TestDriver::PushDialogAnswer([&](CDialog& k) {
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::PushDialogAnswer([&](CDialog& grid) {
                CColumnListCtrl& list = dynamic_cast<CUniCsvColSelectDlg&>(grid).GetList();
                CRect cell;
                list.GetSubItemRect(1, 4, LVIR_LABEL, cell);
                TestDriver::ClickAt(&list, cell.CenterPoint());
                ASSERT_TRUE(TestDriver::WaitUntil([&] { return grid.GetDlgItem(IDC_CSVC_ZUORDNEN)->IsWindowEnabled(); }));
                TestDriver::PushDialogAnswer([](CDialog& f) {
                    auto* feld = static_cast<CComboBox*>(f.GetDlgItem(IDC_CSVF_FELD));
                    feld->SetCurSel(1 + CsvFormat::SLOT_BUCHUNGSTEXT);
                    f.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CSVF_FELD, CBN_SELCHANGE), LPARAM(feld->GetSafeHwnd()));
                    Press(f, IDOK);
                });
                Press(grid, IDC_CSVC_ZUORDNEN);
                Press(grid, IDOK);
            });
            Press(d, IDC_CSVE_ZUORDNEN);
            Press(d, IDOK);
        });
        Press(k, IDC_BBK_BEARBEITEN);
        Press(k, IDOK);
    });
    RowCommand(id, 33050);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_BUCHUNGSTEXT), 3);

    // The same export again, its box looked at.
    const CString shown = ImportierenMitBox(id, csv, "png/import_zuordnung_ergaenzt.png");
    EXPECT_EQ(shown, Message(29122));
    EXPECT_EQ(shown.Find("<h1>Keine neuen Ums\xE4tze vorhanden</h1>"), 0);
    const std::vector<CBankingItem> nachher = Umsaetze(id);
    ASSERT_EQ(nachher.size(), vorher.size());
    for (size_t i = 0; i < nachher.size(); ++i) {
        EXPECT_EQ(nachher[i].m_betrag, vorher[i].m_betrag) << i;
        EXPECT_EQ(nachher[i].m_buchungstext, "") << i;   // as it was stored
    }

    // The next export: its lines of 3 and 5 March again and a new one.
    const CString naechste = m_folders.Path("20250310-12345678-umsatz.CSV");
    const std::string kamt = kSparkasseCamtCsv;
    const size_t ende = kamt.find("\r\n", kamt.find("Stadtwerke Musterstadt")) + 2;
    ASSERT_TRUE(WriteFileAtomic(
        naechste, kamt.substr(0, kamt.find("\r\n") + 2) +
                      "\"DE12500105170000123456\";\"10.03.25\";\"10.03.25\";\"LASTSCHRIFT\";\"Beitrag 2025\";\"\";\"\";\"\";"
                      "\"\";\"\";\"\";\"Sportverein\";\"DE89370400440532013000\";\"COBADEFFXXX\";\"-12,00\";\"EUR\";"
                      "\"Umsatz gebucht\"\r\n" +
                      kamt.substr(kamt.find("\r\n") + 2, ende - kamt.find("\r\n") - 2)));
    EXPECT_FALSE(ImportierenImDialog(id, naechste));
    EXPECT_EQ(m_messages, std::vector<CString>{Message(29123)});
    const std::vector<CBankingItem> mitNeuem = Umsaetze(id);
    ASSERT_EQ(mitNeuem.size(), 5u);
    EXPECT_EQ(mitNeuem.back().m_name, "Sportverein");
    EXPECT_EQ(mitNeuem.back().m_buchungstext, "LASTSCHRIFT");
}

// A new user sets up an account from a savings bank's export whose first
// line the bank has not booked yet ("Umsatz vorgemerkt") and imports it:
// the box says how many new transactions came in and that one is pending
// and left for a later import; the data file holds the booked lines alone.
// Once the bank books it, the next export brings it, once.
TEST_F(BankAccountsPageTest, APendingLineWaitsForALaterImportAndTheBoxSaysSo)
{
    const CString csv = m_folders.Path("20250306-12345678-umsatz.CSV");
    ASSERT_TRUE(WriteFileAtomic(csv, kSparkasseVorgemerktCsv));
    EXPECT_EQ(AddKontoWieVorgeschlagen(csv, "Sparkasse"), "<big>" + Message(29111));
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    EXPECT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_DATUM), 1);

    const CString shown = ImportierenMitBox(id, csv, "png/import_vorgemerkt.png");
    CString vier;
    FormatStringId(vier, 29124, 4);
    EXPECT_EQ(shown, vier + Message(29943));
    EXPECT_NE(shown.Find("1 Umsatz der Datei ist vorgemerkt und von der Bank noch nicht gebucht"), -1);
    const std::vector<CBankingItem> umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 4u);
    for (const CBankingItem& t : umsaetze)
        EXPECT_NE(t.m_name, "SHELL Tankstelle");

    // Booked a day later: stored now, once.
    std::string gebucht = kSparkasseVorgemerktCsv;
    gebucht.replace(gebucht.find("\"06.03.25\""), 10, "\"07.03.25\"");
    gebucht.replace(gebucht.find("Umsatz vorgemerkt"), 17, "Umsatz gebucht");
    const CString naechste = m_folders.Path("20250307-12345678-umsatz.CSV");
    ASSERT_TRUE(WriteFileAtomic(naechste, gebucht));
    EXPECT_FALSE(ImportierenImDialog(id, naechste));
    EXPECT_EQ(m_messages, std::vector<CString>{Message(29123)});
    EXPECT_FALSE(ImportierenImDialog(id, naechste));
    EXPECT_EQ(m_messages, std::vector<CString>{Message(29122)});
    const std::vector<CBankingItem> danach = Umsaetze(id);
    ASSERT_EQ(danach.size(), 5u);
    EXPECT_EQ(danach.back().m_name, "SHELL Tankstelle");
    EXPECT_EQ(danach.back().m_datum, CDatum(7, 3, 2025));
}

namespace {

/// The cooperative banks' classic "Umsatzanzeige": a preamble, unsigned
/// amounts with "S" or "H" in a last column headed by a blank, and two
/// lines of the bank's balances at the end.
std::string VolksbankCsv(const std::vector<std::string>& zeilen, bool mitKennzeichen = true)
{
    std::string s = "Volksbank Musterstadt eG\r\n\r\nUmsatzanzeige\r\n\r\nBLZ:;10090000;;Datum:;17.12.2026\r\n"
                    "Konto:;1234567;;Uhrzeit:;10:15:00\r\nAbfrage von:;Erika Mustermann;;Kontoinhaber:;Erika Mustermann\r\n"
                    "\r\nZeitraum:;;;von:;01.12.2026\r\n;;;bis:;17.12.2026\r\n\r\n"
                    "\"Buchungstag\";\"Valuta\";\"Auftraggeber/Zahlungsempf\xE4nger\";\"Empf\xE4nger/Zahlungspflichtiger\";"
                    "\"Konto-Nr.\";\"IBAN\";\"BLZ\";\"BIC\";\"Vorgang/Verwendungszweck\";\"Kundenreferenz\";"
                    "\"W\xE4hrung\";\"Umsatz\"";
    s += mitKennzeichen ? ";\" \"\r\n" : "\r\n";
    for (const std::string& z : zeilen)
        s += z + "\r\n";
    return s;
}

const std::vector<std::string> kVolksbankUmsaetze = {
    "\"02.12.2026\";\"02.12.2026\";\"Erika Mustermann\";\"Stadtwerke\";\"\";\"DE02100100100006820101\";\"\";"
    "\"PBNKDEFFXXX\";\"Abschlag Dezember\";\"\";\"EUR\";\"84,50\";\"S\"",
    "\"05.12.2026\";\"05.12.2026\";\"Erika Mustermann\";\"Versandhaus\";\"\";\"DE44500105175407324931\";\"\";"
    "\"INGDDEFFXXX\";\"Bestellung 302\";\"\";\"EUR\";\"39,99\";\"S\"",
    "\"10.12.2026\";\"10.12.2026\";\"Erika Mustermann\";\"Saldo GmbH\";\"\";\"DE89370400440532013000\";\"\";"
    "\"COBADEFFXXX\";\"Saldo Rechnung 17\";\"\";\"EUR\";\"119,00\";\"S\"",
    "\"15.12.2026\";\"15.12.2026\";\"Kunde Meier\";\"Erika Mustermann\";\"\";\"DE12500105170000123456\";\"\";"
    "\"BYLADEM1001\";\"Rechnung 42\";\"\";\"EUR\";\"256,18\";\"H\"",
};

const std::vector<std::string> kVolksbankSalden = {
    "\"01.12.2026\";;;;;;;;;\"Anfangssaldo\";\"EUR\";\"1.000,00\";\"H\"",
    "\"17.12.2026\";;;;;;;;;\"Endsaldo\";\"EUR\";\"1.012,19\";\"H\"",
};

}  // namespace

// A user whose account reads the cooperative bank's classic export imports
// it: its four transactions are stored, the bank's two balance
// lines are not, and the box says so. An export of the balance lines alone
// says that it holds nothing booked. The bank's next export without the
// debit marker's column, one line of it ending with a separator, is refused
// naming the column: no debit is stored as a credit.
TEST_F(BankAccountsPageTest, OnlyWhatTheBankBookedBecomesALineAndAMissingMarkerRefusesTheFile)
{
    std::vector<std::string> zeilen = kVolksbankUmsaetze;
    zeilen.insert(zeilen.end(), kVolksbankSalden.begin(), kVolksbankSalden.end());
    const CString csv = m_folders.Path("Umsaetze_1234567_20261217.csv");
    ASSERT_TRUE(WriteFileAtomic(csv, VolksbankCsv(zeilen)));
    // Its columns assigned by hand from this export.
    CBankingKonto konto;
    konto.m_csvImport.m_musterDatei = "Umsaetze_1234567_20261217.def";
    ASSERT_TRUE(WriteFileAtomic(GetDataFile(konto.m_csvImport.m_musterDatei), VolksbankCsv(zeilen)));
    ASSERT_NO_FATAL_FAILURE(AddCsvKontoAndShowPage(konto, 1));
    CsvImportDef& def = konto.m_csvImport;
    def.m_kopfzeilen = 12;
    def.m_spaltenzahl = 13;
    def.m_format.Reset();
    const std::pair<int, int> spalten[] = {
        {CsvFormat::SLOT_DATUM, 0},      {CsvFormat::SLOT_NAME, 3},     {CsvFormat::SLOT_KONTONUMMER, 5},
        {CsvFormat::SLOT_BANK, 7},       {CsvFormat::SLOT_VERWENDUNG, 8}, {CsvFormat::SLOT_WAEHRUNG, 10},
        {CsvFormat::SLOT_BETRAG, 11},    {CsvFormat::SLOT_KENNZEICHEN, 12}};
    for (const auto& [slot, spalte] : spalten)
        def.m_format.m_spalten[slot] = spalte;
    ASSERT_TRUE(GetMainStore().SaveRecord(konto));
    const DWORD id = konto.GetId();

    const CString shown = ImportierenMitBox(id, csv, "png/import_salden.png");
    CString vier, salden;
    FormatStringId(vier, 29124, 4);
    FormatStringId(salden, 29182, 2);
    EXPECT_EQ(shown, vier + salden);
    EXPECT_NE(shown.Find("2 Zeilen der Datei nennen nur einen Kontostand der Bank"), -1);
    std::vector<CBankingItem> umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 4u);
    int32_t summe = 0;
    for (const CBankingItem& t : umsaetze) {
        EXPECT_FALSE(t.m_name.IsEmpty());
        summe += t.m_betrag;
    }
    EXPECT_EQ(summe, -8450 - 3999 - 11900 + 25618);   // the bank's 1.012,19 less its 1.000,00

    // The balance lines alone: nothing booked, nothing stored.
    const CString nurSalden = m_folders.Path("Umsaetze_1234567_20261218.csv");
    ASSERT_TRUE(WriteFileAtomic(nurSalden, VolksbankCsv(kVolksbankSalden)));
    const CString leer = ImportierenMitBox(id, nurSalden, "png/import_nichts_gebucht.png");
    EXPECT_EQ(leer, Message(29185) + salden);
    EXPECT_EQ(Umsaetze(id).size(), 4u);

    // The next export without the marker: refused, the dialog stays open.
    std::vector<std::string> ohne;
    for (const std::string& z : kVolksbankUmsaetze)
        ohne.push_back(z.substr(0, z.rfind(';')));
    ohne.push_back("\"16.12.2026\";\"16.12.2026\";\"Erika Mustermann\";\"Kiosk\";\"\";\"DE02100100100006820101\";\"\";"
                   "\"PBNKDEFFXXX\";\"Zeitung\";\"\";\"EUR\";\"2,80\";");
    const CString ohneKennzeichen = m_folders.Path("Umsaetze_1234567_20261219.csv");
    ASSERT_TRUE(WriteFileAtomic(ohneKennzeichen, VolksbankCsv(ohne, false)));
    EXPECT_TRUE(ImportierenImDialog(id, ohneKennzeichen));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("Die 13. Spalte, aus der das Konto das Feld 'Soll/Haben-Kennzeichen' liest, fehlt in "
                                 "dieser Datei: Ihre Spalten\xFC" "berschrift hat nur 12 Spalten."),
              -1);
    EXPECT_EQ(Umsaetze(id).size(), 4u);
}

// The user takes the empty "Lastschrift Ursprungsbetrag" for the amount in
// the column dialog: the set-up does not say that all fields are assigned
// right, it names the empty column in red; and the import of the very file
// names that column, stores nothing and keeps the import dialog open, never
// saying the file has another format.
TEST_F(BankAccountsPageTest, AnAmountColumnEmptyInTheSampleIsNamedInTheSetUpAndTheImport)
{
    const CString csv = m_folders.Path("20250305-12345678-umsatz.CSV");
    ASSERT_TRUE(WriteFileAtomic(csv, kSparkasseCamtCsv));
    bool spaltenGezeigt = false;
    CString status;
    TestDriver::PushDialogAnswer(TakeTheProposedLedger);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushFileDialogAnswer(csv);
        Press(d, IDC_CSVE_DATEI);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return spaltenGezeigt; }));
        status = Text(d, IDC_CSVE_STATUS);
        const QImage shot = RenderedPng(&d, "csv_import_betrag_leer.png");
        ASSERT_FALSE(shot.isNull());
        const CRect rect = ClientRectOf(&d, d.GetDlgItem(IDC_CSVE_STATUS));
        EXPECT_TRUE(HasColourNear(shot, rect, RGB(255, 0, 0), 90));   // the empty column in red
        TypeInto(d, IDC_CSVE_NAME, "Sparkasse");
        Press(d, IDOK);
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        spaltenGezeigt = true;
        auto& cols = dynamic_cast<CUniCsvColSelectDlg&>(d);
        CColumnListCtrl& list = cols.GetList();
        // A click on "Lastschrift Ursprungsbetrag", the tenth column, and
        // "Betrag" chosen for it in its field dialog.
        CRect cell;
        list.GetSubItemRect(1, 10, LVIR_LABEL, cell);
        TestDriver::ClickAt(&list, cell.CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_CSVC_ZUORDNEN)->IsWindowEnabled(); }));
        ASSERT_EQ(list.m_selectedColumn, 10);
        TestDriver::PushDialogAnswer([](CDialog& f) {
            auto* feld = static_cast<CComboBox*>(f.GetDlgItem(IDC_CSVF_FELD));
            feld->SetCurSel(1 + CsvFormat::SLOT_BETRAG);
            f.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CSVF_FELD, CBN_SELCHANGE), LPARAM(feld->GetSafeHwnd()));
            Press(f, IDOK);
        });
        Press(d, IDC_CSVC_ZUORDNEN);
        EXPECT_EQ(cols.m_format.GetSpalte(CsvFormat::SLOT_BETRAG), 9);
        Press(d, IDOK);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    CString leer;
    FormatStringId(leer, 29144, "Lastschrift Ursprungsbetrag");
    EXPECT_EQ(status, "<big>" + leer);
    EXPECT_EQ(status.Find(Message(29111)), -1);
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    ASSERT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_BETRAG), 9);

    const std::string daten = KopfTestBytes(GetMainStore().GetFileName());
    EXPECT_TRUE(ImportierenImDialog(id, csv));
    CString grund, want;
    FormatStringId(grund, 29135, 10, "Lastschrift Ursprungsbetrag");
    FormatStringId(want, 29962, grund);
    EXPECT_EQ(m_messages, std::vector<CString>{want});
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_TRUE(KopfTestBytes(GetMainStore().GetFileName()) == daten);
}

namespace {

/// A direct bank's export since it names payer and payee apart: UTF-8,
/// quoted, its account and balance before the heading; two debits and two
/// credits of the account holder Erika Mustermann (Windows-1252 here).
const char kZahlerEmpfaengerCsv[] =
    "\"Girokonto\";\"DE12120300000012345678\"\r\n"
    "\"Zeitraum:\";\"01.02.2025 - 05.03.2025\"\r\n"
    "\"Kontostand vom 05.03.2025:\";\"2.048,69 \x80\"\r\n"
    "\r\n"
    "\"Buchungsdatum\";\"Wertstellung\";\"Status\";\"Zahlungspflichtige*r\";\"Zahlungsempf\xE4nger*in\";"
    "\"Verwendungszweck\";\"Umsatztyp\";\"IBAN\";\"Betrag (\x80)\";\"Gl\xE4ubiger-ID\";\"Mandatsreferenz\";\"Kundenreferenz\"\r\n"
    "\"05.03.25\";\"05.03.25\";\"Gebucht\";\"Kunde Meier GmbH\";\"Erika Mustermann\";\"Rechnung 2025-017\";\"Eingang\";"
    "\"DE44500105175407324931\";\"1.190\";\"\";\"\";\"RE-2025-017\"\r\n"
    "\"03.03.25\";\"03.03.25\";\"Gebucht\";\"Erika Mustermann\";\"Stadtwerke Musterstadt\";\"Abschlag Strom M\xE4rz\";"
    "\"Ausgang\";\"DE02100100100006820101\";\"-84,5\";\"DE98ZZZ09999999999\";\"MREF-4711\";\"\"\r\n"
    "\"28.02.25\";\"28.02.25\";\"Gebucht\";\"Erika Mustermann\";\"B\xFCrobedarf Schulz\";\"Toner und Papier\";"
    "\"Ausgang\";\"DE89370400440532013000\";\"-45,9\";\"\";\"\";\"\"\r\n"
    "\"27.02.25\";\"27.02.25\";\"Gebucht\";\"Versandhaus Nord\";\"Erika Mustermann\";\"Erstattung 4711\";\"Eingang\";"
    "\"DE12500105170648489890\";\"19,99\";\"\";\"\";\"\"\r\n";

/// The other party of each line of kZahlerEmpfaengerCsv, as stored.
const std::pair<int32_t, const char*> kGegenparteien[] = {
    {119000, "Kunde Meier GmbH"},
    {-8450, "Stadtwerke Musterstadt"},
    {-4590, "B\xFC" "robedarf Schulz"},
    {1999, "Versandhaus Nord"},
};

}  // namespace

// A new user sets up an account from a direct bank's export that names the
// payer and the payee in two columns, as the set-up proposes: the grid heads
// the one as the payer's, the other as the payee's column, both of the
// name's colour, and the set-up's status says from which the
// name of debits and of credits is read. Imported, every line stores its
// other party, never the account holder. An account whose name the user
// assigned to either column by hand reads the same.
TEST_F(BankAccountsPageTest, APayerAndPayeeExportSetUpAsProposedStoresEachLinesOtherParty)
{
    const CString csv = m_folders.Path("Umsatzliste_Girokonto.csv");
    ASSERT_TRUE(WriteFileAtomic(csv, Cp1252ToUtf8(kZahlerEmpfaengerCsv)));
    // The name's column chosen by hand in the grid: none (as proposed), the
    // payer's (list column 4) or the payee's (5).
    for (const int vonHand : {0, 4, 5}) {
        SCOPED_TRACE(vonHand);
        bool spaltenGezeigt = false;
        CString status, captionZahler, captionEmpfaenger;
        TestDriver::PushDialogAnswer(TakeTheProposedLedger);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::PushFileDialogAnswer(csv);
            Press(d, IDC_CSVE_DATEI);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return spaltenGezeigt; }));
            status = Text(d, IDC_CSVE_STATUS);
            if (vonHand == 0) {
                const QImage shot = RenderedPng(&d, "png/csv_import_zahler_empfaenger.png");
                ASSERT_FALSE(shot.isNull());
                const CRect rect = ClientRectOf(&d, d.GetDlgItem(IDC_CSVE_STATUS));
                EXPECT_GT(InkIn(shot, rect, PixelAt(shot, rect.right - 2, rect.bottom - 2)), 100);
                EXPECT_FALSE(HasColourNear(shot, rect, RGB(255, 0, 0), 90));
            }
            TypeInto(d, IDC_CSVE_NAME, "Direktbank");
            Press(d, IDOK);
        });
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            spaltenGezeigt = true;
            auto& cols = dynamic_cast<CUniCsvColSelectDlg&>(d);
            if (vonHand > 0) {
                CColumnListCtrl& list = cols.GetList();
                CRect cell;
                list.GetSubItemRect(6, vonHand, LVIR_LABEL, cell);
                TestDriver::ClickAt(&list, cell.CenterPoint());
                ASSERT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_CSVC_ZUORDNEN)->IsWindowEnabled(); }));
                TestDriver::PushDialogAnswer([](CDialog& f) {
                    auto* feld = static_cast<CComboBox*>(f.GetDlgItem(IDC_CSVF_FELD));
                    feld->SetCurSel(1 + CsvFormat::SLOT_NAME);
                    f.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CSVF_FELD, CBN_SELCHANGE), LPARAM(feld->GetSafeHwnd()));
                    Press(f, IDOK);
                });
                Press(d, IDC_CSVC_ZUORDNEN);
                EXPECT_EQ(cols.m_format.GetSpalte(CsvFormat::SLOT_NAME), vonHand - 1);
            }
            auto* captions = dynamic_cast<CColumnWnd*>(d.GetDlgItem(IDC_CSVC_CAPTIONS));
            ASSERT_NE(captions, nullptr);
            captionZahler = captions->GetColumnText(4);
            captionEmpfaenger = captions->GetColumnText(5);
            if (vonHand == 0) {
                EXPECT_FALSE(RenderedPng(&d, "png/csv_feld_waehlen_zahler_empfaenger.png").isNull());
            }
            Press(d, IDOK);
        });
        BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        // Each headed by its role, whichever holds the name, and the status
        // names the two: debits from the payee's column, credits from the
        // payer's.
        EXPECT_EQ(captionZahler, "<b>Auftraggeber");
        EXPECT_EQ(captionEmpfaenger, "<b>Empf\xE4nger");
        CString want;
        FormatStringId(want, 29174, "Zahlungsempf\xE4nger*in", "Zahlungspflichtige*r");
        if (vonHand == 0) {
            EXPECT_EQ(status, "<big>" + want);
        }
        EXPECT_EQ(status.Find(Message(29111)), -1);
        const std::vector<CBankingKonto> konten = Konten();
        ASSERT_FALSE(konten.empty());
        const CBankingKonto& konto = konten.back();
        EXPECT_EQ(konto.m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_NAME), vonHand == 0 ? 4 : vonHand - 1);

        EXPECT_FALSE(ImportierenImDialog(konto.GetId(), csv));
        CString vier;
        FormatStringId(vier, 29124, 4);
        EXPECT_EQ(m_messages, std::vector<CString>{vier});
        const std::vector<CBankingItem> umsaetze = Umsaetze(konto.GetId());
        ASSERT_EQ(umsaetze.size(), std::size(kGegenparteien));
        for (size_t i = 0; i < umsaetze.size(); ++i) {
            EXPECT_EQ(umsaetze[i].m_betrag, kGegenparteien[i].first) << i;
            EXPECT_EQ(umsaetze[i].m_name, kGegenparteien[i].second) << i;
        }
        // The next account on a ledger account of its own.
        AddKonto(1220 + vonHand, CKonto::ART_FINANZ, "Weiteres Girokonto");
        GetKontenVerzeichnis().Reload();
    }
}

// A layout of two columns of names that both name payer and payee, one of
// them the account holder's: which is the other party cannot be told, and
// the set-up assigns neither and says so beside the fields it did assign.
TEST_F(BankAccountsPageTest, WhereTheNamesRolesCannotBeToldTheSetUpTakesNoName)
{
    const CString csv = m_folders.Path("umsaetze_genossenschaft.csv");
    ASSERT_TRUE(WriteFileAtomic(
        csv, "Buchungstag;Valuta;Auftraggeber/Zahlungsempf\xE4nger;Empf\xE4nger/Zahlungspflichtiger;IBAN;"
             "Vorgang/Verwendungszweck;W\xE4hrung;Betrag\r\n"
             "03.03.2025;03.03.2025;Erika Mustermann;Stadtwerke;DE02100100100006820101;Abschlag M\xE4rz;EUR;-84,50\r\n"
             "28.02.2025;03.03.2025;Erika Mustermann;Kunde Meier;DE44500105175407324931;Rechnung 17;EUR;1.190,00\r\n"));
    bool spaltenGezeigt = false;
    CString status;
    TestDriver::PushDialogAnswer(TakeTheProposedLedger);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushFileDialogAnswer(csv);
        Press(d, IDC_CSVE_DATEI);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return spaltenGezeigt; }));
        status = Text(d, IDC_CSVE_STATUS);
        EXPECT_FALSE(RenderedPng(&d, "png/csv_import_name_unklar.png").isNull());
        Press(d, IDOK);
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        spaltenGezeigt = true;
        Press(d, IDOK);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    CString note;
    FormatStringId(note, 29175, "'Auftraggeber/Zahlungsempf\xE4nger', 'Empf\xE4nger/Zahlungspflichtiger'");
    EXPECT_EQ(status, "<big>" + Message(29111) + "<br>" + note);
    ASSERT_EQ(Konten().size(), 1u);
    const CsvFormat f = Konten()[0].m_csvImport.m_format;   // a copy: Konten() is gone after this line
    EXPECT_EQ(f.GetSpalte(CsvFormat::SLOT_NAME), -1);
    EXPECT_EQ(f.GetSpalte(CsvFormat::SLOT_VERWENDUNG), 5);
    EXPECT_EQ(f.GetSpalte(CsvFormat::SLOT_BETRAG), 7);
}

namespace {

/// A big bank's export, debit and credit apart, and its next one: a
/// column added in front of the IBAN, "Wert" renamed, the BIC gone.
const char kSollHabenCsv[] =
    "Buchungstag;Wert;Umsatzart;Beg\xFCnstigter / Auftraggeber;Verwendungszweck;IBAN;BIC;Soll;Haben;W\xE4hrung\r\n"
    "03.03.2025;03.03.2025;Lastschrift;Stadtwerke;Abschlag M\xE4rz;DE02100100100006820101;PBNKDEFFXXX;-84,50;;EUR\r\n"
    "28.02.2025;03.03.2025;Gutschrift;Kunde Meier;Rechnung 17;DE44500105175407324931;INGDDEFFXXX;;1.190,00;EUR\r\n";
const char kSollHabenNeuCsv[] =
    "Buchungstag;Wertstellung;Umsatzart;Beg\xFCnstigter / Auftraggeber;Verwendungszweck;Kundenreferenz;IBAN;Soll;"
    "Haben;W\xE4hrung\r\n"
    "05.03.2025;05.03.2025;Lastschrift;Kiosk am Markt;Zeitung;;DE89370400440532013000;-2,80;;EUR\r\n"
    "04.03.2025;04.03.2025;Gutschrift;Versandhaus Nord;Erstattung 4711;RE-4711;DE12500105170648489890;;19,99;EUR\r\n";

}  // namespace

// The user assigned debit, credit, the IBAN and the BIC by hand, which the
// detection does not find. Setting the account up again from the bank's
// next export keeps each of them whose heading the new file still holds,
// over the column it stands over now, and the set-up names the one dropped
// (the BIC) while it stays unassigned. The next export then stores its
// IBANs and amounts.
TEST_F(CsvMusterPageTest, SettingAnAccountUpAgainKeepsWhatTheNewFileStillHeadsAndNamesWhatItDrops)
{
    const CString alt = m_folders.Path("umsaetze_maerz.csv"), neu = m_folders.Path("umsaetze_april.csv");
    ASSERT_TRUE(WriteFileAtomic(alt, kSollHabenCsv));
    ASSERT_TRUE(WriteFileAtomic(neu, kSollHabenNeuCsv));
    // A column of the grid assigned to a field in its field dialog.
    const auto zuordnen = [](CDialog& d, int spalte, int slot) {
        CColumnListCtrl& list = dynamic_cast<CUniCsvColSelectDlg&>(d).GetList();
        CRect cell;
        list.GetSubItemRect(1, spalte + 1, LVIR_LABEL, cell);
        TestDriver::ClickAt(&list, cell.CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            return list.m_selectedColumn == spalte + 1 && d.GetDlgItem(IDC_CSVC_ZUORDNEN)->IsWindowEnabled();
        }));
        TestDriver::PushDialogAnswer([slot](CDialog& f) {
            auto* feld = static_cast<CComboBox*>(f.GetDlgItem(IDC_CSVF_FELD));
            feld->SetCurSel(1 + slot);
            f.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CSVF_FELD, CBN_SELCHANGE), LPARAM(feld->GetSafeHwnd()));
            Press(f, IDOK);
        });
        Press(d, IDC_CSVC_ZUORDNEN);
    };

    bool spalten = false;
    TestDriver::PushDialogAnswer(TakeTheProposedLedger);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushFileDialogAnswer(alt);
        Press(d, IDC_CSVE_DATEI);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return spalten; }));
        Press(d, IDOK);
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        spalten = true;
        zuordnen(d, 7, CsvFormat::SLOT_SOLL);
        zuordnen(d, 8, CsvFormat::SLOT_HABEN);
        zuordnen(d, 5, CsvFormat::SLOT_KONTONUMMER);
        zuordnen(d, 6, CsvFormat::SLOT_BANK);
        Press(d, IDOK);
    });
    BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    const int vorher[CsvFormat::SLOT_COUNT] = {0, -1, 7, 8, -1, -1, 9, -1, 4, 3, 5, 6, -1, -1};
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
        EXPECT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(slot), vorher[slot]) << slot;

    // Set up again from the next export, in the account's settings.
    CString status, captions[11];
    spalten = false;
    TestDriver::PushDialogAnswer([&](CDialog& k) {
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::PushFileDialogAnswer(neu);
            Press(d, IDC_CSVE_DATEI);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return spalten; }));
            status = Text(d, IDC_CSVE_STATUS);
            const QImage shot = RenderedPng(&d, "png/csv_import_neu_eingerichtet.png");
            ASSERT_FALSE(shot.isNull());
            const CRect rect = ClientRectOf(&d, d.GetDlgItem(IDC_CSVE_STATUS));
            EXPECT_TRUE(HasColourNear(shot, rect, RGB(255, 0, 0), 90));   // what is dropped, in red
            Press(d, IDOK);
            if (d.GetSafeHwnd() && d.IsWindowVisible())
                Press(d, IDCANCEL);   // fields missing: the set-up stays open
        });
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            spalten = true;
            auto* bar = dynamic_cast<CColumnWnd*>(d.GetDlgItem(IDC_CSVC_CAPTIONS));
            ASSERT_NE(bar, nullptr);
            for (int c = 0; c < 11; ++c)
                captions[c] = bar->GetColumnText(c);
            Press(d, IDOK);
            if (d.GetSafeHwnd() && d.IsWindowVisible())
                Press(d, IDCANCEL);
        });
        Press(k, IDC_BBK_BEARBEITEN);
        Press(k, IDOK);
    });
    RowCommand(id, 33050);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    CString verloren;
    FormatStringId(verloren, 29178, "Bankleitzahl ('BIC')");
    EXPECT_EQ(status, "<big>" + Message(29111) + "<br>" + verloren);
    EXPECT_EQ(captions[7], "<b>Konto-Nr.");
    EXPECT_EQ(captions[8], "<b>Soll");
    EXPECT_EQ(captions[9], "<b>Haben");
    const int nachher[CsvFormat::SLOT_COUNT] = {0, -1, 7, 8, -1, -1, 9, -1, 4, 3, 6, -1, -1, -1};
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
        EXPECT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(slot), nachher[slot]) << slot;

    Importieren(id, neu);
    EXPECT_EQ(m_messages, std::vector<CString>{Neue(2)});
    const std::vector<CBankingItem> umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 2u);
    EXPECT_EQ(umsaetze[0].m_betrag, -280);
    EXPECT_EQ(umsaetze[0].m_kontonummer, "DE89370400440532013000");
    EXPECT_EQ(umsaetze[1].m_betrag, 1999);
    EXPECT_EQ(umsaetze[1].m_kontonummer, "DE12500105170648489890");
}

namespace {

/// Puts the program back into German when a test in another language ends,
/// also where it stops early.
struct SpracheZurueck {
    ~SpracheZurueck()
    {
        SetSprachIndex(0);
        GetSprachTabelle().Init();
    }
};

/// The next export of the savings bank's account set up from kGiroCsv: the
/// names in two columns whose headings tell no role.
const char kZweiNamenCsv[] =
    "Buchungstag;Valuta;Name 1;Name 2;Verwendungszweck;Betrag;W\xE4hrung\r\n"
    "03.03.2025;03.03.2025;Erika Mustermann;Stadtwerke Musterstadt;Abschlag Strom M\xE4rz;-84,50;EUR\r\n"
    "05.03.2025;05.03.2025;Kunde Meier GmbH;Erika Mustermann;Rechnung 2025-017;1.190,00;EUR\r\n";

}  // namespace

// Set up again from an export whose names stand in two columns of no role,
// the set-up's status says both: which name columns it could not tell, and
// that the name assigned before is no longer assigned. The whole text is
// shown, in German and in English: it fits the status, whose last word is
// drawn inside it, above the buttons.
TEST_F(CsvMusterPageTest, TheSetUpsStatusShowsTheUnclearNamesAndTheDroppedAssignmentWhole)
{
    const CString alt = m_folders.Path("umsaetze_maerz.csv"), neu = m_folders.Path("umsaetze_namen.csv");
    ASSERT_TRUE(WriteFileAtomic(alt, kGiroCsv));
    ASSERT_TRUE(WriteFileAtomic(neu, Cp1252ToUtf8(kZweiNamenCsv)));
    NeuesKonto(alt, true);
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    ASSERT_EQ(Konten()[0].m_csvImport.m_format.GetSpalte(CsvFormat::SLOT_NAME), 2);

    const SpracheZurueck deutsch;
    for (const int sprache : {0, 2}) {
        SCOPED_TRACE(sprache);
        if (sprache == 2) {
            SetSprachIndex(2);
            GetSprachTabelle().Init();
            ASSERT_TRUE(GetSprachTabelle().Load(TV_RESOURCES_DIR "/lang_tarvel10_de.ini"));   // English: "com"
        }
        CString status, letztes, gezeigt;
        CRect rect, buttons, zuletzt;
        int noetig = 0;
        bool spalten = false;
        TestDriver::PushDialogAnswer([&](CDialog& k) {
            TestDriver::PushDialogAnswer([&](CDialog& d) {
                TestDriver::PushFileDialogAnswer(neu);
                Press(d, IDC_CSVE_DATEI);
                ASSERT_TRUE(TestDriver::WaitUntil([&] { return spalten; }));
                auto* text = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_CSVE_STATUS));
                ASSERT_NE(text, nullptr);
                status = text->GetWindowTextString();
                const QImage shot = RenderedPng(&d, sprache == 0 ? "png/csv_import_namen_verloren.png"
                                                                 : "png/csv_import_namen_verloren_en.png");
                ASSERT_FALSE(shot.isNull());
                rect = ClientRectOf(&d, text);
                buttons = ClientRectOf(&d, d.GetDlgItem(IDOK));
                noetig = text->GetNeededHeight();
                ASSERT_FALSE(text->m_runs.empty());
                letztes = text->m_runs.back().text;
                zuletzt = text->m_runs.back().rect;
                gezeigt = GetPlainWindowText(text);
                Press(d, IDCANCEL);
            });
            TestDriver::PushDialogAnswer([&](CDialog& d) {
                spalten = true;
                Press(d, IDOK);
            });
            Press(k, IDC_BBK_BEARBEITEN);
            Press(k, IDCANCEL);
        });
        RowCommand(id, 33050);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        CString namen, verloren;
        FormatStringId(namen, 29175, "'Name 1', 'Name 2'");
        FormatStringId(verloren, 29178, (LoadStringId(29909) + " ('Auftraggeber/Empf\xE4nger')").GetString());
        if (sprache == 2) {
            SetSprachIndex(0);
            GetSprachTabelle().Init();
            EXPECT_EQ(namen.Find("Der Name"), -1) << namen.str();   // translated
        }
        EXPECT_NE(status.Find(namen), -1) << status.str();
        EXPECT_NE(status.Find(verloren), -1) << status.str();
        // The whole text fits, its last word drawn inside the status, which
        // ends above the buttons.
        EXPECT_LE(noetig, rect.Height()) << status.str();
        EXPECT_LE(zuletzt.bottom, rect.Height());
        EXPECT_LE(rect.bottom, buttons.top);
        gezeigt.Trim();
        EXPECT_EQ(letztes.Trim(), gezeigt.Mid(gezeigt.ReverseFind(' ') + 1));
    }
}

// The column grid of an export that names the payer and the payee in two
// columns heads each by its role, in German and in English, whichever of
// them the name is assigned to (the payee's, as proposed, or the payer's by
// hand): never both as the payer.
TEST_F(BankAccountsPageTest, TheColumnGridHeadsThePayersAndThePayeesColumnByTheirRoles)
{
    const CString csv = m_folders.Path("Umsatzliste_Rollen.csv");
    ASSERT_TRUE(WriteFileAtomic(csv, Cp1252ToUtf8(kZahlerEmpfaengerCsv)));
    struct Fall {
        int sprache;
        int vonHand;   // the list column the name is assigned to by hand; 0: as proposed
        const char* zahler;
        const char* empfaenger;
        const char* png;
    };
    const Fall faelle[] = {
        {0, 0, "<b>Auftraggeber", "<b>Empf\xE4nger", "png/csv_feld_waehlen_rollen.png"},
        {2, 0, "<b>Payer", "<b>Payee", "png/csv_feld_waehlen_rollen_en.png"},
        {2, 4, "<b>Payer", "<b>Payee", nullptr},   // the name read over the payer
    };
    const SpracheZurueck deutsch;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.sprache) + " " + std::to_string(f.vonHand));
        SetSprachIndex(f.sprache);
        GetSprachTabelle().Init();
        if (f.sprache == 2) {
            ASSERT_TRUE(GetSprachTabelle().Load(TV_RESOURCES_DIR "/lang_tarvel10_de.ini"));   // English: "com"
        }
        CString zahler, empfaenger;
        int name = -1;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            bool spalten = false;
            TestDriver::PushDialogAnswer([&](CDialog& g) {
                spalten = true;
                auto& cols = dynamic_cast<CUniCsvColSelectDlg&>(g);
                if (f.vonHand > 0) {
                    CColumnListCtrl& list = cols.GetList();
                    CRect cell;
                    list.GetSubItemRect(6, f.vonHand, LVIR_LABEL, cell);
                    TestDriver::ClickAt(&list, cell.CenterPoint());
                    ASSERT_TRUE(
                        TestDriver::WaitUntil([&] { return g.GetDlgItem(IDC_CSVC_ZUORDNEN)->IsWindowEnabled(); }));
                    TestDriver::PushDialogAnswer([](CDialog& fd) {
                        auto* feld = static_cast<CComboBox*>(fd.GetDlgItem(IDC_CSVF_FELD));
                        feld->SetCurSel(1 + CsvFormat::SLOT_NAME);
                        fd.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CSVF_FELD, CBN_SELCHANGE),
                                       LPARAM(feld->GetSafeHwnd()));
                        Press(fd, IDOK);
                    });
                    Press(g, IDC_CSVC_ZUORDNEN);
                }
                name = cols.m_format.GetSpalte(CsvFormat::SLOT_NAME);
                auto* captions = dynamic_cast<CColumnWnd*>(g.GetDlgItem(IDC_CSVC_CAPTIONS));
                ASSERT_NE(captions, nullptr);
                zahler = captions->GetColumnText(4);
                empfaenger = captions->GetColumnText(5);
                if (f.png) {
                    EXPECT_FALSE(RenderedPng(&g, f.png).isNull());
                }
                Press(g, IDOK);
            });
            TestDriver::PushFileDialogAnswer(csv);
            Press(d, IDC_CSVE_DATEI);
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return spalten; }));
            Press(d, IDCANCEL);
        });
        CUniCsvEditDlg dlg(m_mainFrame);
        dlg.DoModal();
        SetSprachIndex(0);
        GetSprachTabelle().Init();
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_EQ(name, f.vonHand > 0 ? f.vonHand - 1 : 4);
        EXPECT_EQ(zahler, f.zahler);
        EXPECT_EQ(empfaenger, f.empfaenger);
    }
}

// A bank's export that lost the last bytes of its UTF-8 mark on the way
// (EF BB, or EF alone, before its heading) would be set up as "Standard
// (Ansi)" and store "M\xC3\xBC" for "\xFC". Chosen as the sample, it is
// refused naming the bytes left: the set-up takes no sample, writes no
// copy, and keeps asking for one. Set up from the same export with its
// whole mark, the account refuses to import the cut one, naming it, and
// stores nothing; the whole one it reads. Both refusals go on alike: the
// file is to be downloaded from the bank again.
TEST_F(CsvMusterPageTest, AnExportWhoseUtf8MarkIsCutIsRefusedInTheSetUpAndTheImport)
{
    const CString erneut = "Bitte laden Sie die Datei erneut bei Ihrer Bank herunter und ";
    const std::string utf8 = kGiroCsv;   // UTF-8 in this file
    const CString ganz = m_folders.Path("umsaetze_ganz.csv");
    ASSERT_TRUE(WriteFileAtomic(ganz, "\xEF\xBB\xBF" + utf8));
    const HtmlMessageHandler recording = SetHtmlMessageHandler(nullptr);
    InstallHtmlMessageBox();
    for (const auto& [rest, bytes] : {std::pair{"EF BB", "\xEF\xBB"}, std::pair{"EF", "\xEF"}}) {
        SCOPED_TRACE(rest);
        const CString gekuerzt = m_folders.Path("umsaetze_gekuerzt.csv");
        ASSERT_TRUE(WriteFileAtomic(gekuerzt, bytes + utf8));
        CString marke, grund, want;
        FormatStringId(marke, 29358, rest);
        FormatStringId(grund, 29957, 1, marke.GetString());

        // The set-up: refused, nothing taken.
        CString shown, musterDatei, status;
        TestDriver::PushDialogAnswer(TakeTheProposedLedger);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::PushMessageBoxAction([&](CDialog& box) {
                shown = dynamic_cast<CUniBoxDlg&>(box).m_text;
                if (std::string(rest) == "EF BB") {
                    const QImage picture = RenderedPng(&box, "png/csv_muster_marke_gekuerzt.png");
                    ASSERT_FALSE(picture.isNull());
                    const CRect view = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
                    EXPECT_TRUE(HasColourNear(picture, view, RGB(255, 0, 0), 90));
                }
                box.EndDialog(IDOK);
            });
            TestDriver::PushFileDialogAnswer(gekuerzt);
            Press(d, IDC_CSVE_DATEI);
            musterDatei = dynamic_cast<CUniCsvEditDlg&>(d).m_musterDatei;
            status = Text(d, IDC_CSVE_STATUS);
            Press(d, IDCANCEL);
        });
        BarMenu(33054, 32891);   // "Neu" > "CSV-Import"
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        FormatStringId(want, 29359, grund.GetString());
        ASSERT_EQ(shown, want);
        EXPECT_NE(shown.Find(erneut), -1) << shown.GetString();
        EXPECT_TRUE(musterDatei.IsEmpty());
        EXPECT_EQ(status, "<big>" + Message(29113));
        EXPECT_TRUE(Konten().empty());
        EXPECT_TRUE(MusterKopien().empty());
        CStringArray wartend;
        FindFiles(GetTempFile("*.def"), wartend);
        EXPECT_EQ(wartend.GetSize(), 0);
    }

    // Set up from the export with its whole mark; the cut one refused in
    // the import dialog, the whole one read.
    NeuesKonto(ganz, true);
    ASSERT_EQ(Konten().size(), 1u);
    const DWORD id = Konten()[0].GetId();
    for (const auto& [rest, bytes] : {std::pair{"EF BB", "\xEF\xBB"}, std::pair{"EF", "\xEF"}}) {
        SCOPED_TRACE(rest);
        const CString gekuerzt = m_folders.Path("umsaetze_gekuerzt.csv");
        ASSERT_TRUE(WriteFileAtomic(gekuerzt, bytes + utf8));
        CString shown;
        bool offen = false;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            TestDriver::PushFileDialogAnswer(gekuerzt);
            Press(d, IDC_CSVI_DATEI);
            TestDriver::PushMessageBoxAction([&](CDialog& box) {
                shown = dynamic_cast<CUniBoxDlg&>(box).m_text;
                if (std::string(rest) == "EF") {
                    EXPECT_FALSE(RenderedPng(&box, "png/import_marke_gekuerzt.png").isNull());
                }
                box.EndDialog(IDOK);
            });
            Press(d, IDOK);
            offen = d.GetSafeHwnd() && d.IsWindowVisible();
            if (offen)
                Press(d, IDCANCEL);
        });
        RowCommand(id, 32879);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(offen);
        CString marke, grund, want;
        FormatStringId(marke, 29358, rest);
        FormatStringId(grund, 29957, 1, marke.GetString());
        FormatStringId(want, 29357, grund.GetString());
        ASSERT_EQ(shown, want);
        EXPECT_NE(shown.Find(erneut), -1) << shown.GetString();
        EXPECT_TRUE(Umsaetze(id).empty());
    }
    SetHtmlMessageHandler(recording);
    Importieren(id, ganz);
    EXPECT_EQ(m_messages, std::vector<CString>{Neue(3)});
    const std::vector<CBankingItem> umsaetze = Umsaetze(id);
    ASSERT_EQ(umsaetze.size(), 3u);
    EXPECT_EQ(umsaetze[2].m_name, "B\xFCrobedarf Schulz");
}
