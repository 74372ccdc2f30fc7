#include "RenderedPicture.h"
#include "SaneTestBackend.h"
#include "ShellFixture.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/BuchungOps.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "evaluations/PreviewDlg.h"
#include "platform/Printer.h"
#include "platform/QtBridge.h"
#include "resources/resource.h"
#include "shell/BuchungMultiEditDlg.h"
#include "shell/ScanDlg.h"
#include "shell/BuchungFragenDlg.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "MainFrameFixture.h"

#include <QDir>
#include <QFile>

#include <map>

namespace {

// Several bookings of the cash book edited together in the series dialog,
// inside the real main window: three expenses of May 2024 on 4400 (19 %,
// a document), 4400 (7 %, another document) and 4930 (19 %, marked red).
class SeriesEntryTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        g_Finanzkonto = g_LetztesBankkonto = g_LetztesSonstigesKonto = 0;
        AddKonto(1000, 0, "Kasse", 1900);
        AddKonto(4400, 2, "Wareneingang", 1900);
        AddKonto(4930, 2, "B\xFCrobedarf", 1900);
        AddKonto(8400, 1, "Erl\xF6se 19%", 1900);
        AddKonto(8338, 1, "Fernverkauf EU", 0, true);
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();
        CreateFolder(GetDocumentsPath(""));
        WriteDoc("rechnung_a.pdf");
        WriteDoc("rechnung_b.pdf");
        m_ids[0] = Book(CDatum(2, 5, 2024), 4400, -11900, 1900, "Ware", 0, "rechnung_a.pdf");
        m_ids[1] = Book(CDatum(15, 5, 2024), 4400, -10700, 700, "Buch", 0, "rechnung_b.pdf");
        m_ids[2] = Book(CDatum(9, 5, 2024), 4930, -2380, 1900, "Papier", 1, "");
        m_other = Book(CDatum(20, 5, 2024), 8400, 5000, 1900, "Verkauf", 0, "");
        GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageCash, false));
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && g_Finanzkonto == 1000; }));
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        GetMainStore().SetReadOnly(false);
        qunsetenv("SANE_CONFIG_DIR");
        ShellTest::TearDown();
    }

    void AddKonto(int32_t nummer, int32_t art, const char* name, int32_t satz, bool euAnderesLand = false)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_ustSatz = satz;
        k.m_symbol = art == 0 ? 3 : 12;
        k.m_euUstAnderesLand = euAnderesLand;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    DWORD Book(const CDatum& datum, int32_t gegen, int32_t betrag, int32_t satz, const char* text, int mark,
               const char* dokument)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = gegen;
        b.m_betrag = betrag;
        b.m_ustSatz = satz;
        b.m_text = text;
        b.m_markierung = mark;
        b.m_dokument = dokument;
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }
    static void WriteDoc(const char* name)
    {
        QFile f(ToQt(GetDocumentsPath(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n%%EOF\n");
    }

    CBuchenDlg* Page() { return GetPageHost() ? dynamic_cast<CBuchenDlg*>(GetPageHost()->GetShownPage()) : nullptr; }
    /// Selects the rows of the three bookings, as Ctrl+clicks would.
    void SelectSeries()
    {
        CNewListCtrl6& list = *Page()->GetList();
        for (int row = 0; row < list.m_store.GetRowCount(); ++row) {
            const DWORD id = list.GetRowData(row);
            const bool inSeries = id == m_ids[0] || id == m_ids[1] || id == m_ids[2];
            list.SetItemState(row, inSeries ? UINT(LVIS_SELECTED) : 0u, LVIS_SELECTED);
        }
    }
    /// "Bearbeiten" on the cash book with the series selected.
    void EditSeries()
    {
        SelectSeries();
        Page()->SendMessage(WM_COMMAND, ID_BUCHEN_BEARBEITEN, 0);
    }
    static CBuchung Load(DWORD id)
    {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, id));
        return b;
    }
    static CString Text(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }
    static void TypeOver(CDialog& d, int id, const char* text)
    {
        CWnd* edit = d.GetDlgItem(id);
        d.GotoDlgCtrl(edit);
        edit->SendMessage(EM_SETSEL, 0, -1);
        TestDriver::PressKey(VK_DELETE);
        TestDriver::TypeText(edit, Cp(text));
    }
    static void ClickLink(CDialog& d, int id)
    {
        auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(id));
        ASSERT_NE(link, nullptr);
        TestDriver::Grab(link);
        CRect r;
        ASSERT_TRUE(link->GetLinkRect(0, &r));
        TestDriver::ClickAt(link, r.CenterPoint());
    }

    CMainFrame* m_mainFrame = nullptr;
    DWORD m_ids[3] = {};
    DWORD m_other = 0;
};

// The summary shows count, account and period; what differs starts empty.
// OK with the fields left so changes nothing; a typed account and rate go
// to all three bookings, and nothing else of them changes.
TEST_F(SeriesEntryTest, SharedValuesGoToEveryBookingOfTheSeries)
{
    CString anzahl, konto, zeitraum, gegen, satz, vorschau;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        anzahl = Text(d, IDC_MULTI_ANZAHL);
        konto = Text(d, IDC_MULTI_KONTO);
        zeitraum = Text(d, IDC_MULTI_ZEITRAUM);
        gegen = Text(d, IDC_MULTI_GEGENKONTO);
        satz = Text(d, IDC_MULTI_MWST);
        vorschau = Text(d, IDC_MULTI_DOKUMENT_NAME);
        const QImage picture = RenderedPng(&d, "png/buchung_multi.png");
        ASSERT_FALSE(picture.isNull());
        // The header band in the colour of the red mark, at its corners
        // and behind its symbol; below it the dialog's own background.
        CWnd* bandWnd = d.GetDlgItem(IDC_MULTI_BAND);
        CRect band;
        bandWnd->GetClientRect(&band);
        EXPECT_EQ(ColourAt(picture, &d, bandWnd, CPoint(1, 1)), ToQColor(GetMarkColor(1)));
        EXPECT_EQ(ColourAt(picture, &d, bandWnd, CPoint(band.right - 3, band.bottom - 3)), ToQColor(GetMarkColor(1)));
        EXPECT_EQ(ColourAt(picture, &d, d.GetDlgItem(IDC_MULTI_BILD), CPoint(1, 1)), ToQColor(GetMarkColor(1)));
        EXPECT_EQ(ColourAt(picture, &d, bandWnd, CPoint(1, band.bottom + 4)),
                  ToQColor(DialogBackground(static_cast<CNewDialog&>(d))));
        TestDriver::PressKey(VK_RETURN);
    });
    EditSeries();
    EXPECT_EQ(anzahl, "<h1>Sie bearbeiten 3 Buchungen");
    EXPECT_EQ(konto, "<h1>1000 Kasse");
    EXPECT_EQ(zeitraum, Cp("2. - 15. Mai 2024"));
    EXPECT_EQ(gegen, "");
    EXPECT_EQ(satz, "");
    EXPECT_EQ(vorschau, "<gray>Verschiedene Dokumente");
    EXPECT_EQ(Load(m_ids[0]).m_gegenkonto, 4400);
    EXPECT_EQ(Load(m_ids[1]).m_ustSatz, 700);
    EXPECT_EQ(Load(m_ids[2]).m_gegenkonto, 4930);
    EXPECT_EQ(Load(m_ids[0]).m_aenderungsdatum, CDatum());   // not saved

    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TypeOver(d, IDC_MULTI_GEGENKONTO, "4930");
        TestDriver::PressKey(VK_TAB);
        TypeOver(d, IDC_MULTI_MWST, "7");
        TestDriver::PressKey(VK_RETURN);
    });
    EditSeries();
    for (DWORD id : m_ids) {
        const CBuchung b = Load(id);
        EXPECT_EQ(b.m_gegenkonto, 4930) << id;
        EXPECT_EQ(b.m_ustSatz, 700) << id;
        EXPECT_EQ(b.m_finanzkonto, 1000) << id;
    }
    EXPECT_EQ(Load(m_ids[0]).m_betrag, -11900);
    EXPECT_EQ(Load(m_ids[1]).m_datum, CDatum(15, 5, 2024));
    EXPECT_EQ(Load(m_ids[2]).m_text, "Papier");
    EXPECT_EQ(Load(m_ids[2]).m_markierung, 1);   // the marks differ: kept
    EXPECT_EQ(Load(m_other).m_gegenkonto, 8400);
    // The page lists them anew with the series still selected.
    CNewListCtrl6& list = *Page()->GetList();
    int selected = 0;
    for (int row = list.GetNextSelected(nullptr), pos = row; row >= 0; row = list.GetNextSelected(&pos))
        selected += list.GetRowData(row) != m_other ? 1 : 0;
    EXPECT_EQ(selected, 3);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// An account taxed at another EU country's rate needs a country: OK is
// refused with message 453 until one is chosen in the popup; then every
// booking takes account, country and the country's rate.
TEST_F(SeriesEntryTest, OtherEuCountryAccountNeedsTheCountry)
{
    GetEuLandArray().Load();
    int at = -1;
    for (int i = 0; i < GetEuLandArray().GetSize(); ++i)
        if (GetEuLandArray().GetAt(i).m_code == "AT")
            at = GetEuLandArray().GetAt(i).m_index;
    ASSERT_GE(at, 0);
    bool linkShown = false;
    bool stayed = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TypeOver(d, IDC_MULTI_GEGENKONTO, "8338");
        TestDriver::PressKey(VK_TAB);
        linkShown = d.GetDlgItem(IDC_MULTI_EULAND)->IsWindowVisible() != FALSE;
        d.SendMessage(WM_COMMAND, IDOK);
        stayed = d.IsWindowVisible() != FALSE;
        TestDriver::PushPopupMenuChoice(Cp("Österreich (AT)"));
        ClickLink(d, IDC_MULTI_EULAND);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_MULTI_EULAND).Find("AT") >= 0; }));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EditSeries();
    EXPECT_TRUE(linkShown);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_GE(m_messages[0].Find(Cp("Wählen Sie ein EU-Land")), 0);
    for (DWORD id : m_ids) {
        const CBuchung b = Load(id);
        EXPECT_EQ(b.m_gegenkonto, 8338) << id;
        EXPECT_EQ(b.m_euLand, at) << id;
        EXPECT_EQ(b.m_ustSatz, 2000) << id;
    }
}

// Documents: "Entfernen" takes every booking's document away (the files
// go); a chosen PDF is copied once into the documents folder, under a new
// name when its name is taken there, and all bookings name the copy.
TEST_F(SeriesEntryTest, CommonDocumentIsRemovedOrCopiedOnce)
{
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushPopupMenuChoice("Entfernen");
        ClickLink(d, IDC_MULTI_DOKUMENT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_MULTI_DOKUMENT_NAME).Find("Kein Dokument") >= 0; }));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EditSeries();
    for (DWORD id : m_ids)
        EXPECT_EQ(Load(id).m_dokument, "") << id;
    EXPECT_FALSE(FileExists(GetDocumentsPath("rechnung_a.pdf")));
    EXPECT_FALSE(FileExists(GetDocumentsPath("rechnung_b.pdf")));

    // A file elsewhere whose name the documents folder already holds.
    WriteDoc("beleg.pdf");
    const CString outside = m_folders.Path("beleg.pdf");
    {
        QFile f(ToQt(outside));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 outside\n%%EOF\n");
    }
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushPopupMenuChoice(Cp("Pdf wählen..."));
        TestDriver::PushFileDialogAnswer(outside);
        ClickLink(d, IDC_MULTI_DOKUMENT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_MULTI_DOKUMENT_NAME) == "<b>beleg.pdf"; }));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EditSeries();
    const CString name = Load(m_ids[0]).m_dokument;
    EXPECT_NE(name, "beleg.pdf");
    EXPECT_TRUE(FileExists(GetDocumentsPath(name)));
    for (DWORD id : m_ids)
        EXPECT_EQ(Load(id).m_dokument, name) << id;
    EXPECT_TRUE(FileExists(GetDocumentsPath("beleg.pdf")));   // the other file stays
}

// A series reaching into a closed period is refused as a whole with
// message 355, before any dialog.
TEST_F(SeriesEntryTest, ClosedPeriodRefusesTheWholeSeries)
{
    ASSERT_TRUE(GetOptionTable().SetInt(26, 1));
    ASSERT_TRUE(GetOptionTable().SetFestschreibDatum(CDatum(5, 5, 2024)));
    EditSeries();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_GE(m_messages[0].Find("bereits abgeschlossen"), 0);
    EXPECT_EQ(TestDriver::Shown().size(), 0u);
    EXPECT_EQ(Load(m_ids[0]).m_gegenkonto, 4400);
    EXPECT_EQ(Load(m_ids[0]).m_dokument, "rechnung_a.pdf");
}

}  // namespace

namespace {

// Refusals keep the dialog open on the field to correct, in the colour of
// a fault, and change nothing: a VAT rate above 100 % (message 155) and the
// finance account as ledger account (157). A typed account proposes its
// rate; the mark chosen in the popup goes to every booking. Drawn in a
// dark scheme too.
TEST_F(SeriesEntryTest, RefusalsFocusTheFieldAndTheMarkGoesToAll)
{
    struct Case { const char* konto; const char* satz; const char* message; int field; };
    const Case kCases[] = {{"", "100,01", "Mehrwertsteuersatz", IDC_MULTI_MWST},
                           {"1000", "19", "identisch", IDC_MULTI_GEGENKONTO}};
    for (const Case& c : kCases) {
        m_messages.clear();
        int focus = 0, errorField = 0;
        bool open = false;
        QColor colour;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            if (*c.konto) {
                TypeOver(d, IDC_MULTI_GEGENKONTO, c.konto);
                TestDriver::PressKey(VK_TAB);
            }
            TypeOver(d, IDC_MULTI_MWST, c.satz);
            TestDriver::PressKey(VK_RETURN);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return !m_messages.empty(); }));
            open = d.IsWindowVisible() != FALSE;
            CWnd* f = CWnd::GetFocus();
            while (f && f->GetParent() != &d)
                f = f->GetParent();
            focus = f ? f->GetDlgCtrlID() : 0;
            errorField = static_cast<CNewDialog&>(d).m_errorCtrlId;
            if (c.field == IDC_MULTI_MWST) {
                const QImage picture = RenderedPng(&d, "png/buchung_multi_refused.png");
                CRect inside;
                d.GetDlgItem(c.field)->GetClientRect(&inside);
                colour = ColourAt(picture, &d, d.GetDlgItem(c.field), CPoint(inside.right - 4, inside.Height() / 2));
            }
            TestDriver::PressKey(VK_ESCAPE);
        });
        EditSeries();
        ASSERT_EQ(m_messages.size(), 1u) << c.satz;
        EXPECT_GE(m_messages[0].Find(c.message), 0) << c.satz;
        EXPECT_TRUE(open);
        EXPECT_EQ(focus, c.field) << c.satz;
        EXPECT_EQ(errorField, c.field) << c.satz;
        if (c.field == IDC_MULTI_MWST) {
            EXPECT_EQ(colour, QColor(255, 214, 214));
        }
        EXPECT_EQ(Load(m_ids[1]).m_ustSatz, 700);
        EXPECT_EQ(Load(m_ids[2]).m_gegenkonto, 4930);
    }

    // The dark scheme: the band keeps the mark's colour, the rest is dark.
    SetDarkDesign();
    for (int i : {3, 0, 53, 56, 61})
        SetDesignColor(i, RGB(45, 45, 48));
    for (int i : {4, 7, 10, 69, 50})
        SetDesignColor(i, RGB(30, 30, 30));
    for (int i : {5, 60, 1, 57, 59, 40})
        SetDesignColor(i, RGB(230, 230, 230));
    CString satz;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TypeOver(d, IDC_MULTI_GEGENKONTO, "4400");
        TestDriver::PressKey(VK_TAB);
        satz = Text(d, IDC_MULTI_MWST);
        const QImage picture = RenderedPng(&d, "png/buchung_multi_dark.png");
        CWnd* bandWnd = d.GetDlgItem(IDC_MULTI_BAND);
        CRect band;
        bandWnd->GetClientRect(&band);
        EXPECT_EQ(ColourAt(picture, &d, bandWnd, CPoint(1, 1)), ToQColor(GetMarkColor(1)));
        EXPECT_LT(qGray(ColourAt(picture, &d, bandWnd, CPoint(1, band.bottom + 4)).rgb()), 96);
        TestDriver::PushPopupMenuChoice(Cp("Grün"));
        TestDriver::Click(d.GetDlgItem(IDC_MULTI_MARKIERUNG));
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            auto* b = dynamic_cast<CNewButtonCtrl2*>(d.GetDlgItem(IDC_MULTI_MARKIERUNG));
            return b && b->m_fillColor == GetMarkColor(3);
        }));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EditSeries();
    InitDesignTable(false, 5);
    EXPECT_EQ(satz.Left(5), "19,00");   // the typed account's rate
    for (DWORD id : m_ids) {
        EXPECT_EQ(Load(id).m_markierung, 3) << id;
        EXPECT_EQ(Load(id).m_gegenkonto, 4400) << id;
        EXPECT_EQ(Load(id).m_ustSatz, 1900) << id;
    }
}

}  // namespace

namespace {

// An account typed that is not in the chart asks whether to create it
// (message 153), opens the account dialog on it and gives the series the
// new account; the account stays.
TEST_F(SeriesEntryTest, NewAccountTypedIsCreatedForTheSeries)
{
    std::vector<CKonto> edited;
    SetKontoEditor([&edited](CKonto& k, CWnd*) {
        edited.push_back(k);
        return true;
    });
    m_answer = IDOK;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TypeOver(d, IDC_MULTI_GEGENKONTO, "4990 Sammelkonto");
        TestDriver::PressKey(VK_TAB);   // out of the account's list
        TestDriver::PressKey(VK_RETURN);
    });
    EditSeries();
    SetKontoEditor(nullptr);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_GE(m_messages[0].Find("Konto wurde nicht gefunden"), 0);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].m_nummer, 4990);
    EXPECT_EQ(edited[0].m_bezeichnung, "Sammelkonto");
    EXPECT_GE(GetKontenVerzeichnis().FindIndex(4990), 0);
    for (DWORD id : m_ids)
        EXPECT_EQ(Load(id).m_gegenkonto, 4990) << id;
}

}  // namespace

// The common document taken away from a series on a data file opened
// read-only: the first save is refused and shown, and no booking loses its
// document, which stays byte for byte.
TEST_F(SeriesEntryTest, ARefusedSaveKeepsTheSeriesDocuments)
{
    std::string a, b;
    ASSERT_TRUE(ReadWholeFile(GetDocumentsPath("rechnung_a.pdf"), a));
    ASSERT_TRUE(ReadWholeFile(GetDocumentsPath("rechnung_b.pdf"), b));
    GetMainStore().SetReadOnly(true);
    m_messages.clear();
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushPopupMenuChoice("Entfernen");
        ClickLink(d, IDC_MULTI_DOKUMENT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_MULTI_DOKUMENT_NAME).Find("Kein Dokument") >= 0; }));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EditSeries();
    GetMainStore().SetReadOnly(false);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_GE(m_messages[0].Find(GetFileNamePart(GetMainStore().GetFileName())), 0);
    EXPECT_EQ(Load(m_ids[0]).m_dokument, "rechnung_a.pdf");
    EXPECT_EQ(Load(m_ids[1]).m_dokument, "rechnung_b.pdf");
    std::string a2, b2;
    EXPECT_TRUE(ReadWholeFile(GetDocumentsPath("rechnung_a.pdf"), a2));
    EXPECT_TRUE(ReadWholeFile(GetDocumentsPath("rechnung_b.pdf"), b2));
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
}

namespace {

/// Strongly coloured pixels of \p control in \p picture of \p wnd, every
/// second one in each direction.
int ColouredPixels(const QImage& picture, CWnd* wnd, CWnd* control)
{
    CRect r;
    control->GetClientRect(&r);
    int bunt = 0;
    for (int y = 0; y < r.Height(); y += 2)
        for (int x = 0; x < r.Width(); x += 2)
            if (const QColor c = ColourAt(picture, wnd, control, CPoint(x, y)); c.isValid())
                bunt += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 120;
    return bunt;
}

}  // namespace

// The document menu of the series dialog on the three bookings. Run 1: a
// page scanned from SANE's test backend becomes the common document and
// shows in the preview; "Kopieren" puts it on the clipboard, "Drucken"
// prints it, a double click on the preview shows it in the program's PDF
// preview; OK gives all three bookings one copy of it. Run 2: another PDF
// pasted from the clipboard and shown through "Anzeigen" replaces it; the
// scan, named by no booking any more, goes.
TEST_F(SeriesEntryTest, TheDocumentMenuScansPastesCopiesPrintsAndShows)
{
    UseSaneTest(1);
    const CString gedruckt = m_folders.Path("serie_gedruckt.pdf");
    CString gescannt, kopiert, gezeigt, doppelt;
    int bunt = -1;
    auto preview = [](CString& path) {
        return [&path](CDialog& p) {
            if (auto* dlg = dynamic_cast<CPreviewDlg*>(&p))
                path = dlg->m_path;
            p.EndDialog(IDCANCEL);
        };
    };
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& dlg = dynamic_cast<BuchungMultiEditDlg&>(d);
        TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_SCANNEN);
        ClickLink(d, IDC_MULTI_DOKUMENT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !dlg.m_vorschau.m_fileName.IsEmpty(); }, 30000));
        gescannt = dlg.m_dokument;
        const QImage picture = RenderedPng(&d, "png/series_scanned_document.png");
        bunt = ColouredPixels(picture, &d, &dlg.m_vorschau);

        TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_KOPIEREN);
        ClickLink(d, IDC_MULTI_DOKUMENT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !(kopiert = GetClipboardFileName(&d)).IsEmpty(); }));

        TestDriver::PushPrintDialogAnswer({true, gedruckt});
        TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_DRUCKEN);
        ClickLink(d, IDC_MULTI_DOKUMENT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return FileExists(gedruckt); }));

        TestDriver::PushDialogAnswer(preview(doppelt));
        CRect r;
        dlg.m_vorschau.GetClientRect(&r);
        TestDriver::DoubleClickAt(&dlg.m_vorschau, r.CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !doppelt.IsEmpty(); }));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {   // the scan dialog: OK once the page is in
        auto& scan = dynamic_cast<CUniScanDlg&>(d);
        const HWND h = d.m_hWnd;
        WhenReady([&scan, h] { return !IsWindow(h) || (!scan.IsScanning() && scan.GetPageCount() == 1); },
                  [&scan, h] {
                      if (IsWindow(h))
                          TestDriver::Click(scan.GetDlgItem(IDOK));
                  });
    });
    TestDriver::PushDialogAnswer([](CDialog&) {});   // the page's progress: runs to its end
    TestDriver::PushMessageBoxAnswer(IDNO);          // "Weitere Seite scannen?"
    EditSeries();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_FALSE(gescannt.IsEmpty());
    EXPECT_GT(bunt, 100) << "the scan's colour pattern in the preview";
    EXPECT_EQ(kopiert, gescannt);
    EXPECT_EQ(doppelt, gescannt);
    EXPECT_EQ(CountPdfPages(gedruckt), 1);
    const CString name = Load(m_ids[0]).m_dokument;
    ASSERT_FALSE(name.IsEmpty());
    for (DWORD id : m_ids)
        EXPECT_EQ(Load(id).m_dokument, name) << id;
    EXPECT_TRUE(FileExists(GetDocumentsPath(name)));
    EXPECT_FALSE(FileExists(GetDocumentsPath("rechnung_a.pdf")));   // named by no booking any more

    const CString andere = m_folders.Path("lieferschein.pdf");
    {
        QFile f(ToQt(andere));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 Lieferschein\n%%EOF\n");
    }
    ASSERT_TRUE(PutFilesOnClipboard(andere, Page()));
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_EINFUEGEN);
        ClickLink(d, IDC_MULTI_DOKUMENT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Text(d, IDC_MULTI_DOKUMENT_NAME) == "<b>lieferschein.pdf"; }));
        TestDriver::PushDialogAnswer(preview(gezeigt));
        TestDriver::PushPopupMenuAnswer(ID_MULTI_DOKUMENT_ANZEIGEN);
        ClickLink(d, IDC_MULTI_DOKUMENT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !gezeigt.IsEmpty(); }));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EditSeries();
    EXPECT_EQ(gezeigt, andere);
    for (DWORD id : m_ids)
        EXPECT_EQ(Load(id).m_dokument, "lieferschein.pdf") << id;
    EXPECT_FALSE(FileExists(GetDocumentsPath(name)));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}
