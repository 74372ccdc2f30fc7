// The search for data files as a user runs it from the main window: the
// home folder chosen in the drive box, the search started, stopped, the
// results shown again and one of them opened as the data file.
#include "AppFixture.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "../store/DataFileTree.h"
#include "controls/NewListCtrl3.h"
#include "platform/Cp1252.h"
#include "shell/DataFileChoice.h"
#include "shell/DateienSuchenDlg.h"
#include "store/DataFileSearch.h"
#include "resources/resource.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT ID_FIND_FILES = 32915;

bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
CComboBox* Combo(CDialog& d, int id) { return static_cast<CComboBox*>(d.GetDlgItem(id)); }
CNewListCtrl3* List(CDialog& d) { return dynamic_cast<CNewListCtrl3*>(d.GetDlgItem(IDC_SUCHEN_LIST)); }

void ClickItem(CDialog& d, int id)
{
    TestDriver::Click(d.GetDlgItem(id));
    EXPECT_TRUE(WaitForPostedMessages());
}

/// Chooses entry \p index of the drop-down list \p id with the keyboard.
void ChooseEntry(CDialog& d, int id, int index)
{
    CComboBox* combo = Combo(d, id);
    d.GotoDlgCtrl(combo);
    while (combo->GetCurSel() < index)
        TestDriver::PressKey(VK_DOWN, false, false, false, combo);
    EXPECT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(combo->GetCurSel(), index);
}

/// The row whose file name column is \p name; -1 when none.
int RowNamed(CDialog& d, const CString& name)
{
    CNewListCtrl3* list = List(d);
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetCellText(row, 0) == name)
            return row;
    return -1;
}

/// Clicks row \p row of the result list.
void ClickRow(CDialog& d, int row)
{
    CNewListCtrl3* list = List(d);
    CRect r;
    ASSERT_TRUE(list->GetItemRect(row, &r, LVIR_BOUNDS));
    TestDriver::ClickAt(list, CPoint(r.left + 20, r.CenterPoint().y));
    EXPECT_TRUE(WaitForPostedMessages());
}

/// The texts of the message boxes shown so far.
std::vector<CString> MessageTexts()
{
    std::vector<CString> out;
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::MessageBox)
            out.push_back(e.text);
    return out;
}

/// Holds the search at the third folder it enters until released (or, with
/// \p releaseOnStop, until the search is asked to stop); releases on
/// leaving scope, so a failed assertion never leaves the worker waiting.
class FolderGate
{
public:
    explicit FolderGate(bool releaseOnStop = false) : m_releaseOnStop(releaseOnStop)
    {
        SetDataFileSearchFolderHook([this](const fs::path&, const std::atomic<bool>* stop) {
            if (++m_folders != 3)
                return;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_held = true;
            // Held until released, or until the dialog asks the search to stop.
            while (!m_released && !(m_releaseOnStop && stop->load()))
                m_wake.wait_for(lock, std::chrono::milliseconds(5));
        });
    }
    ~FolderGate()
    {
        Release();
        SetDataFileSearchFolderHook({});
    }
    bool Held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    const bool m_releaseOnStop;
    std::atomic<int> m_folders{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_held = false;
    bool m_released = false;
};

}  // namespace

class DataFileSearchDlgTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageCash));
        ASSERT_TRUE(Start());
        m_book = DataFolderFile("meinbuch.tvl");
        ASSERT_EQ(GetCurrentDataFile(), m_book);
        if (const char* home = std::getenv("HOME"))
            m_oldHome = home;
        GetFoundDataFiles().RemoveAll();
        GetRefusedDataFiles().clear();
    }
    void TearDown() override
    {
        if (m_oldHome)
            ::setenv("HOME", m_oldHome->c_str(), 1);
        else
            ::unsetenv("HOME");
        GetFoundDataFiles().RemoveAll();
        GetRefusedDataFiles().clear();
        InitDesignTable(false, 5);
        AppTest::TearDown();
    }
    /// The search's home folder: \p name in the test's folder.
    fs::path SetHome(const char* name)
    {
        const fs::path home = fs::path(m_folders.Path(name).GetString());
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        return home;
    }

    CString m_book;
    std::optional<std::string> m_oldHome;
};

// The home folder holds three data files (one in a hidden folder, one
// behind a link loop) and one whose name Windows-1252 cannot hold: each is
// listed once, the closing message counts them, the list is shown again on
// the next opening, the refused one cannot be picked, and the picked one
// opens. No file found is changed.
TEST_F(DataFileSearchDlgTest, FindsEachDataFileOnceAndOpensThePickedOne)
{
    const fs::path home = SetHome("home");
    const DataFileTree tree(home / "Vereine", false);
    const CString top = CString(Utf8ToCp1252(tree.top.string()).c_str());
    ASSERT_TRUE(CreateDefaultDataFile(top));
    ASSERT_TRUE(Frame()->OpenFile(m_book));
    const auto before = tree.Contents();
    InitDesignTable(false, 6);   // a dark scheme

    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Dateien suchen");
        CComboBox* box = Combo(d, IDC_SUCHEN_LAUFWERK);
        ASSERT_GE(box->GetCount(), 2);
        EXPECT_EQ(box->GetLBText(0), "Alle Festplatten");
        EXPECT_EQ(box->GetLBText(1), CString(home.c_str()));
        EXPECT_FALSE(Enabled(d, IDC_SUCHEN_ABBRECHEN));
        EXPECT_FALSE(Enabled(d, IDOK));
        EXPECT_EQ(List(d)->GetItemCount(), 0);

        ChooseEntry(d, IDC_SUCHEN_LAUFWERK, 1);
        TestDriver::PushMessageBoxAnswer(IDOK);
        ClickItem(d, IDC_SUCHEN_STARTEN);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Enabled(d, IDC_SUCHEN_STARTEN); }));

        ASSERT_EQ(MessageTexts().size(), 1u);
        EXPECT_TRUE(BoxShown(343));
        EXPECT_NE(MessageTexts()[0].Find("Es wurden 4 Datei(en) gefunden."), -1) << MessageTexts()[0].GetString();
        CNewListCtrl3* list = List(d);
        ASSERT_EQ(list->GetItemCount(), 4);
        for (const char* name : {"Verein 2024.tvl", "ALT.TVL", "kasse.wmr", "?????.tvl"})
            EXPECT_GE(RowNamed(d, name), 0) << name;
        const int topRow = RowNamed(d, "Verein 2024.tvl");
        EXPECT_EQ(list->GetCellText(topRow, 3), CString(Utf8ToCp1252(fs::canonical(tree.top).string()).c_str()));
        EXPECT_EQ(list->GetCellText(topRow, 2).Right(3), " KB");
        EXPECT_NE(list->GetCellText(RowNamed(d, "?????.tvl"), 3).Find("Name nicht verwendbar"), -1);
        EXPECT_EQ(d.GetDlgItem(IDC_SUCHEN_ORDNER)->GetWindowTextString(), "");
        EXPECT_FALSE(Enabled(d, IDC_SUCHEN_ABBRECHEN));
        EXPECT_TRUE(Enabled(d, IDCANCEL));

        // The picked row stands out from the others, and OK can be pressed.
        ClickRow(d, topRow);
        EXPECT_TRUE(Enabled(d, IDOK));
        const QImage picture = RenderedPng(&d, "dateien_suchen_dunkel.png");
        ExpectDialogPicture(picture, d);
        CRect picked, other;
        ASSERT_TRUE(list->GetItemRect(topRow, &picked, LVIR_BOUNDS));
        ASSERT_TRUE(list->GetItemRect(topRow == 0 ? 1 : 0, &other, LVIR_BOUNDS));
        const int x = list->GetColumnWidth(0) + list->GetColumnWidth(1) + 3;   // in the size column, left of its text
        EXPECT_NE(ColourAt(picture, &d, list, CPoint(x, picked.top + 2)), ColourAt(picture, &d, list, CPoint(x, other.top + 2)));
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    Command(ID_FIND_FILES);
    EXPECT_EQ(GetCurrentDataFile(), m_book);

    TestDriver::PushDialogAnswer([&](CDialog& d) {
        // The earlier results, before any new search.
        ASSERT_EQ(List(d)->GetItemCount(), 4);
        ClickRow(d, RowNamed(d, "?????.tvl"));
        EXPECT_TRUE(Enabled(d, IDOK));
        TestDriver::PushMessageBoxAnswer(IDOK);
        ClickItem(d, IDOK);
        EXPECT_TRUE(BoxShown(29023));   // refused, and the dialog stays
        ClickRow(d, RowNamed(d, "Verein 2024.tvl"));
        ClickItem(d, IDOK);
    });
    Command(ID_FIND_FILES);
    EXPECT_EQ(GetCurrentDataFile(), CString(Utf8ToCp1252(fs::canonical(tree.top).string()).c_str()));
    EXPECT_EQ(tree.Contents(), before);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Stopping keeps the rows found so far, shows no message and makes the
// dialog ready for a new search; the folder that was being searched when
// the stop came is not read any further.
TEST_F(DataFileSearchDlgTest, StopKeepsWhatWasFound)
{
    const fs::path home = SetHome("home2");
    fs::create_directories(home / "eins");
    fs::create_directories(home / "zwei");
    DataFileTree::Write(home / "eins" / "eins.tvl", "1");
    DataFileTree::Write(home / "zwei" / "zwei.tvl", "2");

    TestDriver::PushDialogAnswer([&](CDialog& d) {
        FolderGate gate;   // holds the search in the second sub-folder it enters
        ChooseEntry(d, IDC_SUCHEN_LAUFWERK, 1);
        ClickItem(d, IDC_SUCHEN_STARTEN);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return gate.Held() && List(d)->GetItemCount() == 1; }));
        EXPECT_FALSE(Enabled(d, IDC_SUCHEN_STARTEN));
        EXPECT_FALSE(Enabled(d, IDCANCEL));
        EXPECT_FALSE(Enabled(d, IDC_SUCHEN_LAUFWERK));
        EXPECT_TRUE(Enabled(d, IDC_SUCHEN_ABBRECHEN));
        // The folder line shows the end of a sub-folder's long path.
        const CString folder = d.GetDlgItem(IDC_SUCHEN_ORDNER)->GetWindowTextString();
        EXPECT_EQ(folder.Left(3), "...");
        EXPECT_TRUE(folder.Right(5) == "/eins" || folder.Right(5) == "/zwei") << folder.GetString();
        ExpectDialogPicture(RenderedPng(&d, "dateien_suchen_laeuft.png"), d);

        ClickItem(d, IDC_SUCHEN_ABBRECHEN);
        EXPECT_FALSE(Enabled(d, IDC_SUCHEN_ABBRECHEN));
        gate.Release();
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Enabled(d, IDC_SUCHEN_STARTEN); }));
        EXPECT_TRUE(WaitForPostedMessages());
        EXPECT_EQ(List(d)->GetItemCount(), 1);
        EXPECT_TRUE(MessageTexts().empty());
        EXPECT_TRUE(Enabled(d, IDCANCEL));
        EXPECT_TRUE(Enabled(d, IDC_SUCHEN_LAUFWERK));
        EXPECT_FALSE(Enabled(d, IDC_SUCHEN_ABBRECHEN));
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    Command(ID_FIND_FILES);
    EXPECT_EQ(GetFoundDataFiles().GetSize(), 1);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Closing the dialog during a search stops the worker: no closing message,
// and the folder it was in is not read any further.
TEST_F(DataFileSearchDlgTest, ClosingDuringASearchStopsIt)
{
    const fs::path home = SetHome("home3");
    fs::create_directories(home / "eins");
    fs::create_directories(home / "zwei");
    DataFileTree::Write(home / "eins" / "eins.tvl", "1");
    DataFileTree::Write(home / "zwei" / "zwei.tvl", "2");

    FolderGate gate(true);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        ChooseEntry(d, IDC_SUCHEN_LAUFWERK, 1);
        ClickItem(d, IDC_SUCHEN_STARTEN);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return gate.Held() && List(d)->GetItemCount() == 1; }));
        d.PostMessage(WM_CLOSE);   // the close box: "Schliessen" is off while searching
    });
    Command(ID_FIND_FILES);
    EXPECT_TRUE(WaitForPostedMessages());
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_EQ(GetFoundDataFiles().GetSize(), 1);
    EXPECT_EQ(GetCurrentDataFile(), m_book);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}
