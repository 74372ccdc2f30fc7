// A new bookkeeping through its dialog, and the open dialogs: the recent
// files, a package's target, each driven as a user would.
#include "AppFixture.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"

#include <filesystem>
#include <iterator>
#include <vector>

#include "controls/MultiListCtrl.h"
#include "dialogs/NewHelpCtrl.h"
#include "dialogs/UniBoxDlg.h"
#include "dialogs/NewHtmlCtrl.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"
#include "shell/NeuDlg.h"
#include "shell/OpenDlgs.h"
#include "store/DataFileCreate.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/Package.h"
#include "tests/dialogs/WholeTextChecks.h"
#include "tests/foundation/TestClock.h"

namespace {

/// Selects item \p index of the combo box \p id with the arrow keys.
void ChooseByKeys(CDialog& d, int id, int index)
{
    auto* combo = static_cast<CComboBox*>(d.GetDlgItem(id));
    d.GotoDlgCtrl(combo);
    while (combo->GetCurSel() > index)
        TestDriver::PressKey(VK_UP, false, false, false, combo);
    while (combo->GetCurSel() < index)
        TestDriver::PressKey(VK_DOWN, false, false, false, combo);
    EXPECT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(combo->GetCurSel(), index);
}

/// The rate of the account \p nummer of the open file; -1 without it.
int32_t UstSatz(int32_t nummer)
{
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const int i = dir.FindIndex(nummer);
    return i < 0 ? -1 : dir.GetAt(i).m_ustSatz;
}

}  // namespace

class NeuDlgTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten().WriteGlobalInt("Fullscreen", 0);
        ASSERT_TRUE(Start());
        m_book = DataFolderFile("meinbuch.tvl");
    }
    CString m_book;
};

// Every shipped chart: the file named after the bookkeeping opens with that
// chart, the typed standard rate on the accounts that take it, VAT on or
// off, and the closing mode chosen in the closing dialog.
TEST_F(NeuDlgTest, EveryChartMakesTheNamedFileWithItsSettings)
{
    struct Case {
        int vorlage;
        const char* name;
        const char* datei;
        int32_t kasse;        // option 4
        int32_t wareneinkauf; // an account with the standard rate; 0: none in the chart
        bool ust;
        int modus;            // 0 none, 1 month closing (the closing dialog's first button)
    };
    const Case kCases[] = {
        {0, "Leer", "Leer.tvl", 1000, 0, true, 0},                        // cash and bank only
        {1, "Kasse 2024.TVL", "Kasse2024.tvl", 1000, 3400, true, 1},       // ending dropped, month closing
        {2, "Müller & Söhne", "MuellerSoehne.tvl", 1600, 5400, true, 0},  // umlauts spelled out
        {3, "NL", "NL.tvl", 1000, 0, false, 0},                            // without VAT
        {4, "GB", "GB.tvl", 1000, 0, true, 0},
        {5, "FR", "FR.tvl", 5310, 0, true, 0},
        {6, "ES", "ES.tvl", 1000, 5050, true, 0},
    };
    for (const Case& c : kCases) {
        TestDriver::Reset();
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());   // no name yet
            TestDriver::TypeText(d.GetDlgItem(IDC_NEU_NAME), CString(Utf8ToCp1252(c.name).c_str()));
            EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
            ChooseByKeys(d, IDC_NEU_KONTEN, c.vorlage);
            if (!c.ust) {
                TestDriver::Click(d.GetDlgItem(IDC_NEU_UST));
                EXPECT_TRUE(WaitForPostedMessages());
            }
            EXPECT_EQ(d.GetDlgItem(IDC_NEU_SATZ)->IsWindowVisible(), c.ust);
            d.SetDlgItemText(IDC_NEU_SATZ, "16");
            if (c.modus == 1) {
                CWnd* link = d.GetDlgItem(IDC_NEU_FESTSCHREIBEN);
                CRect r;
                link->GetClientRect(&r);
                TestDriver::ClickAt(link, CPoint(r.left + 8, r.CenterPoint().y));   // on the link's text
                EXPECT_TRUE(WaitForPostedMessages());
                EXPECT_NE(d.GetDlgItem(IDC_NEU_FESTSCHREIBEN)->GetWindowTextString().Find("<red>"), -1);
            }
            TestDriver::Click(d.GetDlgItem(IDOK));
        });
        if (c.modus == 1) {
            TestDriver::PushDialogAnswer([](CDialog& d) { TestDriver::Click(d.GetDlgItem(IDC_ABSCHLUSS_MONAT)); });
            TestDriver::PushMessageBoxAnswer(IDOK);   // message 367
        }
        TestDriver::PushMessageBoxAnswer(IDOK);       // where the new file went
        Command(32815);
        const CString datei = DataFolderFile(c.datei);
        ASSERT_EQ(GetCurrentDataFile(), datei) << c.name;
        // The data folder was chosen for the user: the confirmation names the whole path.
        ASSERT_FALSE(TestDriver::Shown().empty());
        const TestDriver::ModalEvent& last = TestDriver::Shown().back();
        EXPECT_EQ(last.kind, TestDriver::ModalKind::MessageBox) << c.name;
        EXPECT_EQ(last.type & MB_ICONMASK, UINT(MB_ICONINFORMATION)) << c.name;
        EXPECT_NE(last.text.Find("<b>" + datei + "</b>"), -1) << last.text;
        EXPECT_EQ(GetRecentFiles()[0], datei) << c.name;
        EXPECT_EQ(Frame()->GetWindowTextString(), CString(c.datei)) << c.name;
        const COptionTable& options = GetOptionTable();
        EXPECT_EQ(options.GetInt(OPT_KASSENKONTO, 0), c.kasse) << c.name;
        EXPECT_EQ(options.GetInt(OPT_UMSATZSTEUER, -1), c.ust ? 1 : 0) << c.name;
        EXPECT_EQ(options.GetInt(OPT_FESTSCHREIBEN, 0), c.modus) << c.name;
        if (c.wareneinkauf) {
            EXPECT_EQ(UstSatz(c.wareneinkauf), 1600) << c.name;
        }
        EXPECT_EQ(GetKontenVerzeichnis().GetCount() > 2, c.vorlage != 0) << c.name;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.name;
    }
}

// "Übernehmen aus Buchhaltungsdatei...": the accounts and the cash account
// of the chosen file, which is only read; cancelling the choice returns to
// the chart selected before.
TEST_F(NeuDlgTest, TheAccountsOfAnotherFileAreTakenOver)
{
    const CString quelle = m_folders.Path("quelle.tvl");
    ASSERT_EQ(CreateDataFile(quelle, KP_SKR04, 1, CString(), 1900), 1);
    ASSERT_TRUE(Frame()->OpenFile(m_book));
    std::string before;
    ASSERT_TRUE(ReadWholeFile(quelle, before));

    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::TypeText(d.GetDlgItem(IDC_NEU_NAME), "Kopie");
        // Cancelled: back to the chart before.
        ChooseByKeys(d, IDC_NEU_KONTEN, KP_SPANIEN);
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_NEU_KONTEN));
        TestDriver::PressKey(VK_DOWN, false, false, false, combo);
        EXPECT_TRUE(TestDriver::WaitUntil([combo] { return combo->GetCurSel() == KP_SPANIEN; }));
        EXPECT_FALSE(d.GetDlgItem(IDC_NEU_QUELLE)->IsWindowVisible());
        ChooseByKeys(d, IDC_NEU_KONTEN, KP_UEBERNEHMEN);
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_NEU_QUELLE)->IsWindowVisible(); }));
        EXPECT_NE(d.GetDlgItem(IDC_NEU_QUELLE)->GetWindowTextString().Find("quelle.tvl"), -1);
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    CancelOpenDlgAfterItsFileDialog();         // first no file ...
    TestDriver::PushFileDialogAnswer("");
    ChooseInOpenDlg(quelle);                   // ... then the source
    CString confirmation;
    TestDriver::PushMessageBoxAction([&confirmation](CDialog& d) {   // where the new file went
        confirmation = dynamic_cast<CUniBoxDlg&>(d).m_text;
        EXPECT_FALSE(RenderedPng(&d, "neu_buchhaltung_angelegt.png").isNull());
        d.EndDialog(IDOK);
    });
    Command(32815);
    EXPECT_NE(confirmation.Find(DataFolderFile("Kopie.tvl")), -1) << confirmation;
    ASSERT_EQ(GetCurrentDataFile(), DataFolderFile("Kopie.tvl"));
    EXPECT_EQ(GetOptionTable().GetInt(OPT_KASSENKONTO, 0), 1600);
    EXPECT_GE(GetKontenVerzeichnis().FindIndex(5400), 0);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(quelle, after));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// "Neue Buchhaltung angelegt" names the whole path, however long it is: the
// box shows it to its ".tvl", every word inside the text, the button below.
// The test folder's random name makes the path's first word wider or
// narrower from run to run; the folders here vary the words on purpose:
// short and long, wide and narrow letters, umlauts, parts longer than the
// widest box, and a word that grows an "i" at a time past the widest box's
// edge, so that its letters end within a blank of it.
TEST_F(NeuDlgTest, TheConfirmationShowsTheWholePath)
{
    int widest = 0;   // the right edge of the text in the widest box
    LOGFONT font{};   // the text's font
    int n = 0;
    const auto confirmed = [&](const CString& teil) {
        SCOPED_TRACE(teil.GetString());
        TestDriver::Reset();
        const CString ordner = m_folders.Path(teil);
        SetProgramFolders(ordner, m_folders.Path("install"));
        TestDriver::PushDialogAnswer([](CDialog& d) {
            TestDriver::TypeText(d.GetDlgItem(IDC_NEU_NAME), "Hauptbuch des Vereins 2027 Entwurf");
            TestDriver::Click(d.GetDlgItem(IDOK));
        });
        CString shown;
        TestDriver::PushMessageBoxAction([&](CDialog& d) {
            shown = dynamic_cast<CUniBoxDlg&>(d).m_text;
            auto* view = dynamic_cast<CNewHtmlCtrl*>(d.GetDlgItem(IDC_UNIBOX_TEXT));
            ASSERT_NE(view, nullptr);
            CString png;
            png.Format("png/neu_buchhaltung_langer_pfad_%d.png", n++);
            const QImage picture = RenderedPng(&d, png);
            ASSERT_FALSE(picture.isNull());
            EXPECT_TRUE(ViewWordsInside(*view));
            EXPECT_EQ(view->m_scrollMax, 0);
            const CRect text = ClientRectOf(&d, view);
            EXPECT_GE(ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_BUTTON1)).top, text.bottom);
            ASSERT_EQ(ViewWordTexts(*view).size(), view->m_wordRects.size());
            const int tvl = ViewWordEndingWith(*view, ".tvl");
            ASSERT_GE(tvl, 0);
            const CRect word = InDialog(&d, view, view->m_wordRects[size_t(tvl)]);
            EXPECT_TRUE(text.PtInRect(word.TopLeft()) && word.right <= text.right && word.bottom <= text.bottom);
            EXPECT_GT(InkIn(picture, word, view->m_background), 0);
            CRect client;
            view->GetClientRect(&client);
            widest = std::max(widest, int(client.right));
            font = view->m_font;
            d.EndDialog(IDOK);
        });
        Command(32815);
        const CString datei = GetCurrentDataFile();
        EXPECT_EQ(datei.Left(ordner.GetLength()), ordner);
        EXPECT_EQ(datei.Right(4), CString(".tvl"));
        EXPECT_NE(shown.Find("<b>" + datei + "</b>"), -1) << shown;
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    };
    const char* const kOrdner[] = {
        "home/kasse/Buchhaltungen/Verein f\xFCr Heimatpflege und Brauchtum 2027/Unterlagen",
        "Kasse",                                                            // the box hardly widens
        "\xC4rztekammer/\xDC""berschu\xDF""rechnung Gr\xF6\xDF""enverh\xE4ltnisse",   // umlauts and sharp s
        "iiii llll/jjjj ffff/tttt",                                         // narrow letters
        "WWWWWWWWWWMMMMMMMMMM/WWWWWWWWWWMMMMMMMMMM/WWWWWWWWWWMMMMMMMMMM",   // broken after a slash
        "Belege Rindfleischetikettierungs\xFC""berwachungsaufgaben\xFC""bertragungsgesetzesbegr\xFC""ndungsentw\xFC""rfe",
    };
    for (const char* teil : kOrdner)
        confirmed(teil);
    ASSERT_GT(widest, 0);

    // Where a word's letters end at the start of a path line, as the box's
    // text lays it out (behind the icon's indent, in bold).
    CNewHtmlCtrl probe;
    probe.m_font = font;
    const auto end = [&probe](const CString& wort) {
        probe.MeasureText("<tab45><b>" + wort + "</b>", CRect(0, 0, 4000, 400));
        return probe.m_unbrokenWidth;
    };
    const int blank = [&] {
        const int one = end("Wort");
        probe.MeasureText("<tab45><b>Wort Wort</b>", CRect(0, 0, 4000, 400));
        return int(probe.m_wordRects.at(0).right) - one;
    }();
    ASSERT_GT(blank, 0);
    // A word that ends at \p at: wide letters up to a few of the narrow
    // ones short of it, those found by trying; empty when none does.
    const auto endingAt = [&end](int at) {
        CString wort = "Heimatpflege";
        while (end(wort + "W") <= at - 12)
            wort += "W";
        const char kLetters[] = "iltrfjeasnokhdmwW";   // and its closing zero: no letter
        for (char a : kLetters)
            for (char b : kLetters)
                for (char c : kLetters) {
                    CString tail;
                    for (char letter : {a, b, c})
                        if (letter)
                            tail += letter;
                    if (end(wort + tail) == at)
                        return wort + tail;
                }
        return CString();
    };
    // From the word whose blank just fits to the one a pixel too wide.
    for (int at = widest - blank; at <= widest + 1; ++at) {
        const CString wort = endingAt(at);
        if (wort.IsEmpty()) {
            ADD_FAILURE() << "no word ends at " << at;
            continue;
        }
        confirmed("Verein f\xFCr " + wort + " und Brauchtum/Unterlagen");
    }
}

// The name of the open file gives a free name beside it; a rate above
// 100 % is refused with message 354 and the dialog stays; the daily cash
// lock asks first and then writes option 46; the chosen logo is stored.
TEST_F(NeuDlgTest, ANewFileNeverTakesAnExistingNameAndChecksTheRate)
{
    const PinnedClock clock(2024, 3, 15, 10, 0);
    InitDesignTable(false, 6);   // the dark purple scheme
    const std::vector<uint8_t> before = [this] {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(m_book, bytes));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }();
    QImage bild(400, 200, QImage::Format_RGB32);
    bild.fill(QColor(200, 30, 30));
    const CString logo = m_folders.Path("logo.jpg");
    ASSERT_TRUE(bild.save(QString::fromUtf8(ToFsPath(logo).string().c_str()), "JPG"));
    TestDriver::PushFileDialogAnswer(logo);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::TypeText(d.GetDlgItem(IDC_NEU_NAME), "meinbuch");
        CWnd* link = d.GetDlgItem(IDC_NEU_LOGO_LINK);
        CRect r;
        link->GetClientRect(&r);
        TestDriver::ClickAt(link, CPoint(r.left + 8, r.CenterPoint().y));   // "Logo wählen..."
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_NEU_LOGO)->IsWindowVisible(); }));
        EXPECT_FALSE(link->IsWindowVisible());
        d.SetDlgItemText(IDC_NEU_SATZ, "100,01");
        TestDriver::Click(d.GetDlgItem(IDOK));
        EXPECT_TRUE(WaitForPostedMessages());
        EXPECT_TRUE(BoxShown(354));
        EXPECT_TRUE(d.IsWindowVisible());
        d.SetDlgItemText(IDC_NEU_SATZ, "100");
        TestDriver::Click(d.GetDlgItem(IDC_NEU_KASSE));
        EXPECT_TRUE(WaitForPostedMessages());
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_NEU_KASSE), 1u);
        auto* nd = dynamic_cast<CNewDialog*>(&d);
        const QImage picture = RenderedPng(&d, "neu_buchhaltung_dunkel.png");
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), ClientSize(&d));
        EXPECT_EQ(ColourAt(picture, &d, &d, CPoint(1, 1)), ToQColor(DialogBackground(*nd)));
        CRect preview;
        d.GetDlgItem(IDC_NEU_LOGO)->GetClientRect(&preview);
        const QColor mitte = ColourAt(picture, &d, d.GetDlgItem(IDC_NEU_LOGO), preview.CenterPoint());
        EXPECT_GT(mitte.red(), 150);   // the red logo is shown
        EXPECT_LT(mitte.green(), 90);
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PushMessageBoxAnswer(IDOK);    // message 354
    TestDriver::PushMessageBoxAnswer(1);       // "Aktivieren"
    TestDriver::PushMessageBoxAnswer(IDOK);    // where the new file went
    Command(32815);
    const CString fresh = DataFolderFile("meinbuch2.tvl");
    ASSERT_EQ(GetCurrentDataFile(), fresh);
    EXPECT_EQ(UstSatz(3400), 10000);
    // No time service answers here: the lock starts on the local clock's day.
    EXPECT_EQ(GetOptionTable().GetInt(OPT_KASSE_FESTSCHREIB_AB, -1), 20240315);
    EXPECT_EQ(GetOptionTable().GetKasseFestschreibAb(), CDatum(15, 3, 2024));
    EXPECT_FALSE(GetOptionTable().GetLogo().IsEmpty());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(m_book, after));
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.end()), before);
    InitDesignTable(false, 5);
}

namespace {

/// \p text without its mark-up tags.
CString HelpTextWithoutTags(const CString& text)
{
    CString plain;
    bool inTag = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == '<')
            inTag = true;
        else if (text[i] == '>' && inTag)
            inTag = false;
        else if (!inTag)
            plain += text[i];
    }
    return plain;
}

/// Where the help panel's last layout ran out of its width; "" when every
/// piece fits and together they are the whole text.
CString HelpLayoutFault(CNewHelpCtrl& help, const CString& text)
{
    CRect client;
    help.GetClientRect(&client);
    CString joined;
    for (const CNewHelpCtrl::Run& run : help.m_runs) {
        if (run.rect.right > client.right)
            return "'" + run.text + "' cut off";
        joined += run.text;
    }
    return joined == HelpTextWithoutTags(text) ? CString() : "laid out '" + joined + "'";
}

}  // namespace

// The help panel wraps every text into its width: "Standard-Mehrwertsteuersatz",
// longer than the panel's line, is broken after its hyphen, not cut; the
// same holds for the help text of every field (strings 1000 to 1999).
TEST_F(NeuDlgTest, TheHelpPanelBreaksAWordLongerThanItsLine)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* help = dynamic_cast<CNewHelpCtrl*>(d.GetDlgItem(IDC_HELP_PANEL));
        ASSERT_NE(help, nullptr);
        d.GotoDlgCtrl(d.GetDlgItem(IDC_NEU_SATZ));
        const CString text = LoadStringId(IDC_NEU_SATZ);
        ASSERT_NE(text.Find("Standard-Mehrwertsteuersatz"), -1);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return help->GetWindowTextString() == text; }));
        EXPECT_FALSE(RenderedPng(&d, "neu_hilfe_mwst.png").isNull());
        EXPECT_EQ(HelpLayoutFault(*help, text), "");
        for (UINT id = 1000; id < 2000; ++id) {
            const CString other = LoadStringId(id);
            if (other.IsEmpty())
                continue;
            help->SetWindowText(other);
            TestDriver::Grab(help);   // painted now
            EXPECT_EQ(HelpLayoutFault(*help, other), "") << id;
        }
        d.EndDialog(IDCANCEL);
    });
    CNeuDlg dlg(Frame());
    dlg.DoModal();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// "Festplatten durchsuchen..." in the open dialog runs the data-file search;
// closing the search leaves the open dialog as it was.
TEST_F(NeuDlgTest, TheOpenDialogSearchesTheDisks)
{
    ASSERT_TRUE(Frame()->OpenFile(m_book));
    TestDriver::PushFileDialogAnswer("");   // the file dialog at once: cancelled
    TestDriver::PushDialogAnswer([](CDialog& d) {
        ASSERT_TRUE(TestDriver::WaitUntil([] { return Count(TestDriver::ModalKind::FileDialog) == 1; }));
        ASSERT_TRUE(d.GetDlgItem(IDC_OPEN_SUCHEN)->IsWindowEnabled());
        TestDriver::PushDialogResult(IDCANCEL);   // the search: closed
        TestDriver::Click(d.GetDlgItem(IDC_OPEN_SUCHEN));
        EXPECT_TRUE(TestDriver::WaitUntil([] { return TestDriver::Shown().back().id == UINT(IDD_DATEIEN_SUCHEN); }));
        EXPECT_TRUE(d.IsWindowVisible());
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    Command(32804);
    EXPECT_EQ(GetCurrentDataFile(), m_book);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The open dialog lists the recent files (a missing one in grey with "-"),
// its file dialog opens at once and may be cancelled; a double click on a
// row opens that file; Delete removes a row from the list only.
TEST_F(NeuDlgTest, TheOpenDialogOpensARecentFile)
{
    const CString verein = m_folders.Path("verein.tvl");
    const CString weg = m_folders.Path("weg.tvl");
    ASSERT_TRUE(CreateDefaultDataFile(weg));
    ASSERT_TRUE(CreateDefaultDataFile(verein));
    ASSERT_TRUE(Frame()->OpenFile(m_book));
    ASSERT_EQ(::remove(ToFsPath(weg).c_str()), 0);
    // Recent: meinbuch, verein, weg.
    TestDriver::PushFileDialogAnswer("");   // the file dialog at once: cancelled
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        ASSERT_TRUE(TestDriver::WaitUntil([] { return Count(TestDriver::ModalKind::FileDialog) == 1; }));
        auto* list = dynamic_cast<CMultiListCtrl*>(d.GetDlgItem(IDC_OPEN_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 3);
        // Two lines a row: the name (blue, grey when missing) over the path.
        EXPECT_EQ(list->GetCellText(1, 0), "<blue>verein.tvl\n" + verein);
        EXPECT_EQ(list->GetItemText(1, 0), "verein.tvl\n" + verein);
        EXPECT_EQ(list->GetCellText(2, 0), "<gray>weg.tvl\n<gray>" + weg);
        EXPECT_EQ(list->GetItemText(2, 1), "-");
        EXPECT_NE(list->GetItemText(1, 1).Find("\n(") , -1);
        EXPECT_NE(list->GetItemText(1, 1).Find("KB)"), -1);
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        const QImage picture = RenderedPng(&d, "oeffnen.png");
        EXPECT_EQ(picture.size(), ClientSize(&d));
        EXPECT_EQ(ColourAt(picture, &d, &d, CPoint(1, 1)), ToQColor(DialogBackground(dynamic_cast<CNewDialog&>(d))));
        CRect first, second, third;
        list->GetItemRect(0, &first, LVIR_BOUNDS);
        list->GetItemRect(1, &second, LVIR_BOUNDS);
        list->GetItemRect(2, &third, LVIR_BOUNDS);
        EXPECT_EQ(first.Height(), CMultiListCtrl::GetListItemHeight());
        // The names: blue text in an existing file's row, none in the missing one's.
        const auto blueIn = [&](const CRect& r) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.left + r.Width() / 2; ++x) {
                    const QColor c = ColourAt(picture, &d, list, CPoint(x, y));
                    n += c.isValid() && c.blue() > 120 && c.red() < 110 && c.green() < 110;
                }
            return n;
        };
        EXPECT_GT(blueIn(first), 5);
        EXPECT_EQ(blueIn(third), 0);
        // A dotted rule runs along the top of every row but the first.
        int rule = 0;
        for (int x = second.left; x < second.right; ++x)
            rule += ColourAt(picture, &d, list, CPoint(x, second.top)) == QColor(0xA0, 0xA0, 0xA0);
        EXPECT_GT(rule, second.Width() / 4);
        CRect row;
        list->GetItemRect(2, &row, LVIR_BOUNDS);
        TestDriver::ClickAt(list, row.CenterPoint());
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDOK)->IsWindowEnabled(); }));
        TestDriver::PressKey(VK_DELETE, false, false, false, list);
        EXPECT_TRUE(TestDriver::WaitUntil([list] { return list->GetItemCount() == 2; }));
        list->GetItemRect(1, &row, LVIR_BOUNDS);
        TestDriver::DoubleClickAt(list, row.CenterPoint());
    });
    Command(32804);
    EXPECT_EQ(GetCurrentDataFile(), verein);
    EXPECT_EQ(GetRecentFiles().GetSize(), 2);
    EXPECT_EQ(CStammdaten().GetLastFiles().GetSize(), 2);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(COpenDlg::SizeInKb(1), 1ul);
    EXPECT_EQ(COpenDlg::SizeInKb(1024), 1ul);
    EXPECT_EQ(COpenDlg::SizeInKb(1025), 2ul);
}

// A recent file's name and path are shown as they are: none of a name like
// "<b>Kasse &amp; Co.tvl" is taken for a mark, "&" and blanks in its
// folders stay, and a path too long for the list loses its middle, never
// its file name. A double click opens that file.
TEST_F(NeuDlgTest, TheOpenDialogShowsNamesAndPathsAsTheyAre)
{
    struct Case {
        const char* folder;   // below the test's folder
        const char* name;
    };
    const Case kCases[] = {
        {"B\xFC" "cher & Belege/Verein <Nord> &amp; S\xFC" "d/daten/", "<b>Kasse &amp; Co.tvl"},
        {"Kasse & Bank/", "<red>Nord <gray>& Co.tvl"},
    };
    std::vector<CString> paths;
    for (const Case& c : kCases) {
        const CString folder = m_folders.Path(c.folder);
        ASSERT_TRUE(std::filesystem::create_directories(ToFsPath(folder)));
        paths.push_back(folder + c.name);
        ASSERT_TRUE(CreateDefaultDataFile(paths.back()));
        ASSERT_TRUE(Frame()->OpenFile(paths.back()));
    }
    ASSERT_TRUE(Frame()->OpenFile(m_book));
    // Recent: meinbuch, then the cases from the last one back.
    TestDriver::PushFileDialogAnswer("");   // the file dialog at once: cancelled
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        ASSERT_TRUE(TestDriver::WaitUntil([] { return Count(TestDriver::ModalKind::FileDialog) == 1; }));
        auto* list = dynamic_cast<CMultiListCtrl*>(d.GetDlgItem(IDC_OPEN_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 1 + int(std::size(kCases)));
        const QImage picture = RenderedPng(&d, "oeffnen_namen.png");
        ASSERT_FALSE(picture.isNull());
        for (size_t i = 0; i < std::size(kCases); ++i) {
            SCOPED_TRACE(kCases[i].name);
            const int row = int(std::size(kCases) - i);
            const CString name = kCases[i].name, path = paths[i];
            EXPECT_EQ(list->GetItemText(row, 0), name + "\n" + path);
            const std::vector<CMultiListLine> lines = list->ShownCellLines(row, 0);
            ASSERT_EQ(lines.size(), 2u);
            // The name in full, blue and in the list's weight.
            EXPECT_EQ(lines[0].text, name);
            EXPECT_EQ(lines[0].color, list->m_blue);
            EXPECT_FALSE(lines[0].bold);
            // The path: its start, its file name at the end, its middle left
            // out where it is too long.
            EXPECT_EQ(lines[1].color, list->m_textColor);
            EXPECT_EQ(lines[1].text.Left(6), path.Left(6)) << lines[1].text;
            EXPECT_EQ(lines[1].text.Right(name.GetLength() + 1), "/" + name) << lines[1].text;
            if (lines[1].text != path) {
                EXPECT_GE(lines[1].text.Find("..."), 0) << lines[1].text;
            }
        }
        // The long one is shortened to fit its cell.
        EXPECT_NE(list->ShownCellLines(int(std::size(kCases)), 0)[1].text, paths[0]);
        CRect row;
        list->GetItemRect(int(std::size(kCases)), &row, LVIR_BOUNDS);
        TestDriver::DoubleClickAt(list, row.CenterPoint());
    });
    Command(32804);
    EXPECT_EQ(GetCurrentDataFile(), paths[0]);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A package: its dialog names it and proposes a free target beside the
// recent file of the same name; the open file is never a target; a typed
// free target is unpacked and opened.
TEST_F(NeuDlgTest, APackageIsUnpackedWhereTheDialogSays)
{
    const CString book = m_folders.Path("buch.tvl");
    ASSERT_TRUE(CreateDefaultDataFile(book));
    const CString package = m_folders.Path("Buch.tvlx");
    ASSERT_TRUE(PackTvlx(book, package));
    ASSERT_TRUE(Frame()->OpenFile(m_book));
    const CString target = m_folders.Path("entpackt.tvl");
    ChooseInOpenDlg(package);
    CString proposed, head;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        proposed = d.GetDlgItem(IDC_TVLX_ZIEL)->GetWindowTextString();
        head = d.GetDlgItem(IDC_TVLX_HEAD)->GetWindowTextString();
        const QImage picture = RenderedPng(&d, "tvlx_entpacken.png");
        EXPECT_EQ(picture.size(), ClientSize(&d));
        EXPECT_EQ(ColourAt(picture, &d, &d, CPoint(1, 1)), ToQColor(DialogBackground(dynamic_cast<CNewDialog&>(d))));
        d.SetDlgItemText(IDC_TVLX_ZIEL, m_book);   // the open file: refused, asked again
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PushMessageBoxAnswer(IDOK);   // message 30467
    TypeUnpackTarget(target);
    std::string open;
    ASSERT_TRUE(ReadWholeFile(m_book, open));
    Command(32804);
    EXPECT_TRUE(BoxShown(30467));
    std::string after;
    ASSERT_TRUE(ReadWholeFile(m_book, after));
    EXPECT_TRUE(after == open);
    EXPECT_EQ(proposed, m_folders.Path("buch2.tvl"));
    EXPECT_NE(head.Find("Buch.tvlx"), -1) << head;
    EXPECT_EQ(GetCurrentDataFile(), target);
    EXPECT_TRUE(FolderExists(target + ".files"));
}
