// The help panels in the English interface: a dialog's fixed help text (the
// template's "<help>" text) shows in English, every one of them, and so do
// those a dialog adds to, the ledger-account step of the CSV set-up and the
// collective booking. Each word of a panel stands whole, the heading first:
// none is cut at the edge or hidden under the collapse symbol. So does each
// column heading of the bank accounts page. The pictures land in png/ to be
// looked at.
#include "AppFixture.h"
#include "RenderedPicture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "controls/MultiListCtrl.h"
#include "dialogs/NewHelpCtrl.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Today.h"
#include "platform/Cp1252.h"
#include "platform/ResourceData.h"
#include "shell/BankKontoDlgs.h"
#include "shell/BankingKontenDlg.h"
#include "shell/MultiEditDlg.h"

namespace {

/// Letters outside the mark-up tags: a text to translate.
bool HasWordsOutsideTags(const CString& text)
{
    bool inTag = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return true;
    }
    return false;
}

/// The English text of \p german as the installed language file writes it;
/// "" when it has none.
CString EnglishOf(const CString& german)
{
    std::ifstream in(TV_RESOURCES_DIR "/lang_tarvel10_com.ini", std::ios::binary);
    const std::string key = "item=" + Cp1252ToUtf8(german.view()) + "\t";
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, key.size(), key) == 0)
            return CString(Utf8ToCp1252(line.substr(key.size())).c_str());
    }
    return CString();
}

/// The words the help panel of \p dlg drew last stand whole where the user
/// sees them: inside the panel and the dialog, and clear of the collapse
/// symbol in the panel's top corner; the heading ("<h1>") is drawn in full
/// before the rest of the text.
void ExpectDrawnWhole(CDialog& dlg, const std::string& where)
{
    auto* panel = dynamic_cast<CNewHelpCtrl*>(dlg.GetDlgItem(IDC_HELP_PANEL));
    ASSERT_NE(panel, nullptr) << where;
    ASSERT_FALSE(panel->m_collapsed) << where;
    ASSERT_FALSE(panel->m_linkRects.IsEmpty()) << where;
    CRect client, dialog;
    panel->GetClientRect(&client);
    dlg.GetClientRect(&dialog);
    panel->GetParent()->MapWindowPoints(panel, &dialog);
    const CRect visible = client & dialog;
    const CRect symbol = panel->m_linkRects.GetAt(0);
    CString drawn;
    for (const CNewHelpCtrl::Run& run : panel->m_runs) {
        drawn += run.text;
        if (run.rect.IsRectEmpty())
            continue;   // a blank
        EXPECT_TRUE((run.rect & visible) == run.rect)
            << where << ": '" << run.text << "' ends at x " << run.rect.right << ", the panel shows up to x "
            << visible.right;
        EXPECT_TRUE((run.rect & symbol).IsRectEmpty())
            << where << ": '" << run.text << "' runs from x " << run.rect.left << " to " << run.rect.right
            << " under the symbol at x " << symbol.left;
    }
    const CString text = panel->GetWindowTextString();
    const int from = text.Find("<h1>"), to = text.Find("</h1>");
    if (from < 0 || to < from)
        return;
    CString heading;   // its words without the tags of colour
    bool inTag = false;
    for (int i = from + 4; i < to; ++i) {
        if (text[i] == '<')
            inTag = true;
        else if (text[i] == '>')
            inTag = false;
        else if (!inTag)
            heading += text[i];
    }
    EXPECT_EQ(drawn.Find(heading), 0) << where << ": " << drawn.GetString();
}

/// What dialog \p d shows in its help panel once it is up; \p png is
/// rendered, and every word of the panel stands whole in it.
CString HelpPanelText(CNewDialog& d, const std::string& png)
{
    CString text;
    TestDriver::PushDialogAnswer([&text, png](CDialog& dlg) {
        if (CWnd* panel = dlg.GetDlgItem(IDC_HELP_PANEL))
            text = panel->GetWindowTextString();
        EXPECT_FALSE(RenderedPng(&dlg, png.c_str()).isNull()) << png;
        ExpectDrawnWhole(dlg, png);
        dlg.EndDialog(IDCANCEL);
    });
    d.DoModal();
    return text;
}

class HelpPanelEnglishTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        WriteRegistryString(GetUserRegistryPath("Tarvelio10"), "Language", "2");
        // The English file is installed with the program.
        std::error_code ec;
        std::filesystem::copy_file(TV_RESOURCES_DIR "/lang_tarvel10_com.ini",
                                   m_folders.Path("install/lang_tarvel10_com.ini").GetString(), ec);
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_TRUE(Start());
        ASSERT_EQ(GetSprachIndex(), 2);
    }
    void TearDown() override
    {
        AppTest::TearDown();
        SetSprachIndex(0);
        GetSprachTabelle().Init();
    }
};

// Every dialog whose template writes a help text of words shows it in
// English, without its "<help>" mark, and not the German text.
TEST_F(HelpPanelEnglishTest, EveryFixedHelpTextIsEnglish)
{
    int checked = 0;
    const ResourceTable& t = g_tarvelioResources;
    for (int i = 0; i < t.dialogCount; ++i) {
        const DialogResource& d = t.dialogs[i];
        for (int j = 0; j < d.itemCount; ++j) {
            const DialogItemResource& item = d.items[j];
            if (UINT(item.id) != IDC_HELP_PANEL || !item.text || !HasWordsOutsideTags(item.text))
                continue;
            CString english = EnglishOf(item.text);
            ASSERT_FALSE(english.IsEmpty()) << d.id << ": the language file has no " << item.text;
            english.Replace("<help>", "");
            CNewDialog dlg(d.id, Frame());
            const CString shown = HelpPanelText(dlg, "png/help_english_" + std::to_string(d.id) + ".png");
            EXPECT_EQ(shown, english) << d.id;
            ++checked;
        }
    }
    EXPECT_GE(checked, 17);   // the dialogs with a help text of their own
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The two a user met in German: the ledger-account step of a new CSV
// account, and the collective booking of two bank transactions.
TEST_F(HelpPanelEnglishTest, TheCsvSetUpAndTheCollectiveBookingSpeakEnglish)
{
    CBankingKonto neu;
    neu.m_art = CBankingKonto::ART_CSV;
    CBankBuchungskontoDlg schritt(neu, Frame());
    const CString ledger = HelpPanelText(schritt, "png/help_english_csv_ledger_account.png");
    EXPECT_EQ(ledger.Find("<h1>Ledger account</h1><br><br>Every bank account needs a ledger account of its own."), 0)
        << ledger.GetString();
    EXPECT_EQ(ledger.Find("Buchungskonto"), -1) << ledger.GetString();

    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_CSV;
    konto.SetBezeichnung("Girokonto");
    konto.m_buchungskonto = 1200;
    ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
    CMultiEditDlg sammel(Frame());
    sammel.m_finanzkonto = 1200;
    sammel.m_kontoId = konto.GetId();
    for (int32_t betrag : {-2380, 5000}) {
        CBankingItem t;
        t.m_kontoId = int32_t(konto.GetId());
        t.m_quelle = CBankingItem::QUELLE_CSV;
        t.m_datum = GetToday();
        t.m_betrag = betrag;
        t.SetName("Papierladen");
        t.SetNeu(true);
        ASSERT_TRUE(GetMainStore().InsertRecord(t, true));
        sammel.m_ids.push_back(t.GetId());
    }
    const CString collective = HelpPanelText(sammel, "png/help_english_collective_booking.png");
    EXPECT_EQ(collective.Find("<h1>Collective booking</h1>"), 0) << collective.GetString();
    EXPECT_EQ(collective.Find("Sammelbuchen"), -1) << collective.GetString();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace

namespace {

// The bank accounts page in English: every column heading stands whole in
// the header's font as the header draws it ("New transactions" is longer
// than "Neue Umsätze"), in the window as it opens and in the smallest one,
// where the list scrolls rather than cut a heading.
TEST_F(HelpPanelEnglishTest, EveryHeadingOfTheBankAccountsPageStandsWhole)
{
    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_CSV;
    konto.SetBezeichnung("Business account");
    konto.m_buchungskonto = 1200;
    ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
    Command(33047);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() == UINT(kPageBankAccounts); }));
    auto* page = dynamic_cast<BankingKontenDlg*>(Frame()->GetShownPage());
    ASSERT_NE(page, nullptr);
    CMultiListCtrl* list = page->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColumnTitle(4), "New transactions");
    struct Fenster {
        const char* png;
        bool klein;
    };
    for (const Fenster f : {Fenster{"png/english_bank_accounts.png", false},
                            Fenster{"png/english_bank_accounts_small.png", true}}) {
        const char* png = f.png;
        if (f.klein)
            Frame()->SetWindowPos(nullptr, 0, 0, kMinFrameWidth, kMinFrameHeight, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_FALSE(RenderedPng(Frame(), png).isNull());
        CHeaderCtrl* header = list->GetHeaderCtrl();
        ASSERT_NE(header, nullptr);
        CClientDC dc(header);
        CFont* old = dc.SelectObject(header->GetFont());
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            CString title = list->GetColumnTitle(c);
            if (title.Trim().IsEmpty())
                continue;
            // The header draws a title 6 pixels inside either edge of its column.
            EXPECT_GE(list->GetColumnWidth(c), int(dc.GetTextExtent(title).cx) + 2 * 6) << png << " " << title.GetString();
        }
        dc.SelectObject(old);
    }
}

}  // namespace
